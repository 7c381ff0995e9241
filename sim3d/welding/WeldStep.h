#pragma once
// One welding step, taken after every robot motion while the welder is on: the wire must point at a
// weldable part within the distance window on four probes around the nozzle and one through it; then a
// bead is laid where the wire meets the work, its size and shape by the bead table, and the parts the
// beads touch are joined into welded assemblies (each part's assembly link: 0 not welded, -1 the root of
// an assembly, else the internal identifier of the part it was welded to).
#include "gfx/Vec3.h"

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;

// 1 when the step is good (a bead laid, or the gun has not moved on); 0 ends the process.
int WeldStep(SimContext& ctx);
// Looks from `from` towards `to` with the weld camera; 1 when the wire meets a weldable part within the
// distance window, `to` then being the point met.
int WeldProbe(SimContext& ctx, gfx::Vec3 from, gfx::Vec3& to);
// The root of the welded assembly the part belongs to, following the links; null (the part being welded
// forgotten, "ErrorWeldingPart") when a link is broken.
gfx::Clump* FindWeldAssemblyRoot(SimContext& ctx, gfx::Clump* part);

}  // namespace sim3d
