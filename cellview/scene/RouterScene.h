#pragma once
// The Pelrouter's fixtures and stock in its 3D cell, added under the machine model object "PELROUTER1" after each
// load of the cell: step clamps or grip clamps on the 49 mounting places of the router table (tag 4), or the jig
// for the model cars, and the stock (400) and spacer (401) on the fixture (200). The cell file gets only the
// stock offsets.
//
//   WriteCellConfig(programIni, cellFile);  ... load ...
//   RouterScene router(scene); router.BuildRouterViseScene(); router.SetupRouterStockScene(1);
//
// The stock's X offset runs along the scene's z and its Y offset along the scene's x: the table lies across.
#include "cellview/scene/CellScene.h"

#include <filesystem>

namespace routertag {
inline constexpr int kTable = 4;
inline constexpr int kFixture = 200;
inline constexpr int kJigTurn = 201;
inline constexpr int kStepClamp = 251, kStepBlock = 252, kClampNut = 253;
inline constexpr int kGripBody = 252, kGripArm = 253, kGripArmLeft = 254, kGripArmRight = 255, kGripPad = 258;
inline constexpr int kFirstGripMount = 200;   // + place 1..49
inline constexpr int kPlaces = 49;
}  // namespace routertag

// "General"/"ViseX" and "ViseY" of the cell file from "Graphic" (empty when missing there).
bool WriteCellConfig(const std::filesystem::path& programIni, const std::filesystem::path& cellFile);

// The grip clamp's opening for a stock (and spacer) this high, metres; 0 for an open clamp or one too high.
double GripOpening(double stockTop, bool closed);
// Its arms' turn in degrees for that opening.
double GripArmAngle(double opening);

class RouterScene {
public:
    explicit RouterScene(::CellScene& scene) : scene_(scene) {}

    // 1 when a fixture (200) was built and placed; 0 without the table, the jig's shape or for the types 3, 4 and
    // any other.
    int BuildRouterViseScene();
    // kind 0 step clamps of "StepClamps", 1 grip clamps of "GripClamps".
    void BuildRouterClampScene(gfx::Clump& table, int kind);
    // The stock and spacer on the fixture (at start and on Reset Part); the argument goes to the verify-reset
    // program, which is ended on every way out.
    void SetupRouterStockScene(int reset);

private:
    ::CellScene& scene_;
};
