#pragma once
// ClampSetupScene: the stock-and-clamps set-up's own scene, what its preview shows and what its checks look at:
// the stock and its spacer with up to four step clamps on the mill's cross-slide, all children of the table
// (the preview control's "<BASE>TABLE" object, or the table's shape read into one of the scene's own).
//
// Units: the stock in inches as the settings hold it, the part position and the clamp positions in mm, angles
// in degrees, the jaw shift in metres; the scene itself is in metres with y up, the table's x running along
// its 330 mm of travel from -0.1651 m.
#include "cellview/setup/MillTableScene.h"

#include <array>
#include <cstdint>
#include <string>

namespace clampsetup {

inline constexpr double kTableLength = 330;      // mm of the cross-slide the part and the clamps use
inline constexpr double kHalfTravel = 35;        // mm the part may stand off the table's middle line
inline constexpr double kMaxShift = 0.014;       // m a clamp's jaw slides along its bar
inline constexpr double kTableStart = 0.1651;    // m from the table's origin to position 0
inline constexpr double kTableTop = 0.02148;     // m from the table's origin up to its top
inline constexpr double kClampRow = 0.0188942;   // m from the table's middle line to each row of clamps

// The range the half extents of the cross-slide's stock leave its corner (mm).
PartRange PartPositionRange(double lengthM, double widthM, double degrees);

// Clamps 1 to 4 by index 0 to 3, as the messages name them.
const char* ClampName(int index);

struct ClampRecord {
    std::uint32_t model = 0;    // the clamp's clump in the scene; 0 when it is not built
    bool inUse = false;
    double position = 0;        // mm along the table, 0 to 330
    double angle = 0;           // degrees, -90 to 90
    double shift = 0;           // m the jaw has slid out along the bar, 0 to 0.014
    double lastPosition = 0;    // mm: where the clamp stood when the jaw last followed it
    gfx::Vec3 stepRest{};       // the step block's place on the clamp with no shift: the jaw's slide is measured from it
    bool closed = false;        // its toe rests on the stock (found by the check on OK)
};

class ClampSetupScene : public MillTableScene {
public:
    ClampSetupScene();
    ~ClampSetupScene() override;

    std::array<ClampRecord, 4> clamps;
    // Checked: the clamp is locked on its stud and its jaw does not slide when the clamp moves.
    bool lockStud = true;

    // Clamp k made again (only when in use) and placed; PlaceClamp moves a built one to its record.
    void BuildClamp(int k);
    void PlaceClamp(int k);
    void BuildAll() override;

    // The closed flags are found again by every run.
    CheckResult Check(const ProfileVector& stockMax, const ProfileVector& spacerMax, bool metric) override;

    double& PositionAt(int k) override { return clamps[std::size_t(k)].position; }
    double& AngleAt(int k) override { return clamps[std::size_t(k)].angle; }
    void PlaceAt(int k) override { PlaceClamp(k); }

    gfx::Clump* ClampModel(int k) const { return gfx::Clump::fromHandle(clamps[std::size_t(k)].model); }

protected:
    void DropFixtureModels() override;

private:
    void SlideJaw(int k);
};

}  // namespace clampsetup
