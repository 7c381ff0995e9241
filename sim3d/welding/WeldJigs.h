#pragma once
// Weld plates in their jigs: a "WELDJIG1" takes one plate under its part tagged 3 (slot 13) and up to
// three under its part tagged 2 (slot 12), turned 45 degrees either way so that their edges meet in a
// seam; a "WELDJIGA" takes one plate in each of its holders tagged 11 and 12. Plates the jig's record
// names are put in at layout load; a plate let go over a jig is fitted into the slot under it.
namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;

// The plates each "WELDJIG1" names by internal identifier in its sizes 1 to 3, into their slots.
void PlacePlatesNamedByJigs(SimContext& ctx);
// A plate let go: -1 when no jig lies under it (it falls as any part), 1 fitted, 0 not fitted (it is
// then placed at height 0.8 with "ErrorPutPartOnJig").
int FitWeldPlate(SimContext& ctx, gfx::Clump& plate);
int FitPlateOnWeldJig1(SimContext& ctx, gfx::Clump& jig, gfx::Clump& plate);
int FitPlateOnWeldJigA(SimContext& ctx, gfx::Clump& jig, gfx::Clump& plate);

// The plate's centre and corner vertices (the plate builder's markers).
inline constexpr int kPlateCentreVertex = 6;
inline constexpr int kPlateFirstCorner = 2;

}  // namespace sim3d
