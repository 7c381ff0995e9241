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

class RouterClampScene {
public:
    RouterClampScene();
    ~RouterClampScene();
    RouterClampScene(const RouterClampScene&) = delete;
    RouterClampScene& operator=(const RouterClampScene&) = delete;

    // The preview's table (or a table read from the shape): its marks are replaced by the scene's own blue ones.
    void SetTable(gfx::Clump* table);
    bool LoadTableShape(const std::string& shapeName);
    gfx::Clump* Table() const { return gfx::Clump::fromHandle(table_); }

    int kind = 0;  // 0 step clamps, 1 grip clamps
    ProfileVector stock{3, 2, 0.75};
    ProfileVector spacer{0, 0, 0};
    int stockColor = 255;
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
    gfx::Clump* StockModel() const { return gfx::Clump::fromHandle(stock_); }
    gfx::Clump* SpacerModel() const { return gfx::Clump::fromHandle(spacerModel_); }
    // The place's origin on the table (metres, y the mark's lift), as OK writes it.
    gfx::Vec3 PlacePosition(int b) const;

private:
    void MakeMarks();
    void DropModels();

    gfx::ClumpPtr ownTable_;
    std::uint32_t table_ = 0;
    std::uint32_t stock_ = 0, spacerModel_ = 0;  // by handle: the places' models carry small tags of their own
    std::array<std::uint32_t, kPlaces> marks_{};
};

}  // namespace routerclamps
