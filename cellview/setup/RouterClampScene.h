#pragma once
// RouterClampScene: the router's stock-and-clamps set-up scene: the stock and spacer on the table top (part 150)
// and the 49 mounting places (blue marks tagged 101 to 149) with a step clamp or a grip clamp on each place in
// use. The table is the preview control's "PELROUTERTABLE" object, or the table's shape read into a table of the
// scene's own when there is no preview, so that the clamps are placed, picked and checked the same way.
//
// Units: the stock, its X and Y and the step clamps' shift and stud in inches, angles in degrees, the scene in
// metres with y up; the table lies across, so the stock's X runs along the scene's z.
#include "cellview/setup/ClampSetupScene.h"

#include <array>
#include <cstdint>
#include <string>

namespace routerclamps {

inline constexpr int kPlaces = 49;
inline constexpr int kTableTop = 150;
inline constexpr int kFirstMark = 101;
inline constexpr double kMarkLift = 0.00635;

struct StepPlace {
    bool inUse = false;
    int clampSize = 0, blockSize = 0;
    double angle = 0;
    double shift = 0;                // inches beyond the slot start, 0 to r - t
    double stud = 0;                 // inches; 0 when none fits
    double slotStart = 0, slotEnd = 0;  // t and r, inches
    double h = 0, v = 0, u = 0, tilt = 0, clamped = 0;
    bool closed = false;
};

struct GripPlace {
    bool inUse = false;
    double angle = 0;
    bool closed = false;
};

// What a pick in the preview does: select a place, or show a message.
struct PickResult {
    int place = -1;            // the place picked, -1 for none
    std::string message;       // the note shown instead
};

// The table's marks (the preview's or a table read from the shape) are replaced by the scene's own blue ones.
class RouterClampScene : public clampsetup::FixtureTableScene {
public:
    RouterClampScene();
    ~RouterClampScene() override;

    int kind = 0;  // 0 step clamps, 1 grip clamps
    double x = 0, y = 0, angle = 0;  // the stock's corner (inches) and turn
    std::array<StepPlace, kPlaces> steps;
    std::array<GripPlace, kPlaces> grips;

    double ClampedHeight() const { return stock[2] + spacer[2]; }  // inches
    clampsetup::PartRange Range() const;  // inches
    bool LimitStock();

    void BuildStock();
    // The clamp of place b made again for the current kind (nothing when not in use), and taken away.
    void BuildPlace(int b);
    void RemovePlace(int b);
    void RebuildAll();
    void TurnPlace(int b);
    void ShiftStepClamp(int b);
    // Grip places: 0 when the place may take a clamp, else the number (1..49) of the grip clamp too near.
    int GripTooNear(int b) const;

    // A pick in the preview on a part with this tag (and the part itself when one was hit).
    PickResult Pick(int tag, gfx::Clump* hit) const;

    // The checks of an OK; the closed flags are found again by every run.
    clampsetup::CheckResult Check(const ProfileVector& stockMax, const ProfileVector& spacerMax, bool metric);

    gfx::Clump* Mark(int b) const { return gfx::Clump::fromHandle(marks_[std::size_t(b)]); }
    gfx::Clump* PlaceModel(int b) const;  // the stud or the grip clamp
    // The place's origin on the table (metres, y the mark's lift), as OK writes it.
    gfx::Vec3 PlacePosition(int b) const;

protected:
    void DropFixtureModels() override;
    void TableTaken() override { MakeMarks(); }

private:
    void MakeMarks();

    std::array<std::uint32_t, kPlaces> marks_{};
};

}  // namespace routerclamps
