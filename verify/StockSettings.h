#pragma once
// The stock and spacer of the verifications and the 3D cell, as the set-up dialogs store them in the program
// INI: "Verify"/"StockDim" and "SpacerDim" (length, width, height in inches, "%g,%g,%g"), the stock colour
// "Verify"/"Color" (a colour value, red in the low byte), and the largest stock and spacer each fixture type
// takes, "Graphic"/"StockDimMax<type>" and "SpacerDimMax<type>".
//
// Scene units are the 3D cell's metres: every component times 0.0254, negative ones 0.
#include "core/base/ProfileRoutines.h"

// The stock of a new machine, where nothing was set up by hand: 3 x 2 x 1.5 inches lying on the table of the 3D
// cell in the middle of the X travel, its front left corner at X 1.5, Y -3 and its top at Z -4.1 in the
// machine's coordinates (program zero is machine zero on a new machine, Z 0 the top of the travel with the
// reference tool in the spindle). The verification's stock origin is that corner, the 3D cell's part placement
// puts the stock there, and the installed samples are written for it.
inline constexpr ProfileVector kNewMachineStockOrigin = {1.5, -3, -4.1};
inline constexpr ProfileVector kNewMachineStockSize = {3, 2, 1.5};
// Its colour ("Verify"/"Color", red in the low byte): aluminium grey, on which the 3D cell's dark red cut faces
// stand out (on a red stock they hardly show).
inline constexpr int kNewMachineStockColor = 0xC0C0C0;

// Stock (default kNewMachineStockSize) and spacer (default 0, 0, 0); the stock colour (default
// kNewMachineStockColor).
int ReadStockSettings(const plat::Profile& settings, ProfileVector& stock, ProfileVector& spacer, bool sceneUnits);

// The largest stock and spacer of a fixture type (-1: "Graphic"/"ViseType"), 20 x 20 x 20 inches where none is
// set and always with the edition without the 3D cell (edition 0). The spacer colour "Verify"/"SpacerColor"
// (default 255) in scene units, else 0.
int ReadStockLimits(const plat::Profile& settings, int edition, ProfileVector& stockMax, ProfileVector& spacerMax,
                    int viseType, bool sceneUnits);

// Inches to scene metres, negative sizes 0.
ProfileVector ToSceneUnits(const ProfileVector& inches);
