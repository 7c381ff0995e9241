#pragma once
// The stock and spacer of the verifications and the 3D cell, as the set-up dialogs store them in the program
// INI: "Verify"/"StockDim" and "SpacerDim" (length, width, height in inches, "%g,%g,%g"), the stock colour
// "Verify"/"Color" (a colour value, red in the low byte), and the largest stock and spacer each fixture type
// takes, "Graphic"/"StockDimMax<type>" and "SpacerDimMax<type>".
//
// Scene units are the 3D cell's metres: every component times 0.0254, negative ones 0.
#include "core/base/ProfileRoutines.h"

// Stock (default 3, 2, 1.5) and spacer (default 0, 0, 0); the stock colour (default 255).
int ReadStockSettings(const plat::Profile& settings, ProfileVector& stock, ProfileVector& spacer, bool sceneUnits);

// The largest stock and spacer of a fixture type (-1: "Graphic"/"ViseType"), 20 x 20 x 20 inches where none is
// set and always with the edition without the 3D cell (edition 0). The spacer colour "Verify"/"SpacerColor"
// (default 255) in scene units, else 0.
int ReadStockLimits(const plat::Profile& settings, int edition, ProfileVector& stockMax, ProfileVector& spacerMax,
                    int viseType, bool sceneUnits);

// Inches to scene metres, negative sizes 0.
ProfileVector ToSceneUnits(const ProfileVector& inches);
