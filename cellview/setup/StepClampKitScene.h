#pragma once
// StepClampKitScene: the Kavmill's stock-and-step-clamps set-up scene, what its preview shows and what the checks
// of an OK look at: the stock and its spacer with up to six step-clamp sets (stud, step clamp, step block, tee nut
// and clamping nut) on the 495 mm table, all children of the table (the preview control's "KAVMILLTABLE"
// object, or the table's shape read into one of the scene's own).
//
// Units: the stock in inches as the settings hold it, the part corner and the set positions in mm, angles in
// degrees, a set's shift in metres; the scene in metres with y up.
#include "cellview/setup/ClampSetupScene.h"

#include <array>
#include <cstdint>
#include <string>

namespace clampkit {

inline constexpr double kTableLength = 495;    // mm of table the part and the sets use
inline constexpr double kHalfSlot = 79;        // mm the part's edge may stand off the table's middle line
inline constexpr double kTableStart = 0.24765; // m from the table's origin to position 0
inline constexpr double kTableTop = 0.03175;   // m from the table's origin up to its top
inline constexpr int kPlaces = 6;

// "left rear", "right rear", "left middle", "right middle", "left front", "right front".
const char* PlaceName(int index);
// The places' rows across the table (m): rear, middle, front.
double RowOffset(int index);

// Where the part's corner may stand (mm); empty when the turned stock is longer or wider than the table leaves.
clampsetup::PartRange KitPartRange(double lengthM, double widthM, double degrees);

struct StepClampSet {
    std::uint32_t model = 0;    // the stud in the scene; 0 when the set is not built
    bool inUse = false;
    int clampSize = 0;          // 0 small, 1 medium, 2 large
    int blockSize = 1;
    double position = 0;        // mm along the table, 0 to 495
    double angle = 0;           // degrees, -90 to 90
    double shift = 0;           // m the stud stands in the clamp's slot beyond its start
    double slotStart = 0, slotEnd = 0;
    double lastPosition = 0;    // mm: where the set stood when the slot last followed it
    double stud = 0;            // mm; 0 when no stud of the kit is long enough
    bool closed = false;        // the clamp rests on the stock (found by the check on OK)
};

// An empty range of the part's corner leaves the corner as it is.
class StepClampKitScene : public clampsetup::MillTableScene {
public:
    StepClampKitScene();
    ~StepClampKitScene() override;

    std::array<StepClampSet, kPlaces> sets;
    bool lockStud = true;

    void BuildSet(int i);
    void PlaceSet(int i);
    void BuildAll() override;

    // The closed flags are found again by every run.
    clampsetup::CheckResult Check(const ProfileVector& stockMax, const ProfileVector& spacerMax, bool metric) override;

    double& PositionAt(int i) override { return sets[std::size_t(i)].position; }
    double& AngleAt(int i) override { return sets[std::size_t(i)].angle; }
    void PlaceAt(int i) override { PlaceSet(i); }

    gfx::Clump* SetModel(int i) const { return gfx::Clump::fromHandle(sets[std::size_t(i)].model); }

protected:
    void DropFixtureModels() override;

private:
    void SlideStud(int i);
};

}  // namespace clampkit
