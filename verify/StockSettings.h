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

// The 3D cell's workpiece as the 3D verifier's set-up keeps it in "Verify": whether it is the stock the tool cuts
// ("Verify3D" 1: the mills' mesh, the lathes' rings) or a plain solid, the cut's cell size or ring thickness
// ("PolygonSize", inches), the colour ("Color", a colour value, red in the low byte) and the material it was
// chosen by ("Material", 0 to 4, Plastic the one whose colour the user picks). Every reader of these keys, the
// set-up dialog and the cells' scenes, reads them here, with one default each per kind of machine, so that the
// dialog shows what the cell builds also where the keys are missing.
struct Verify3DSettings {
    bool cut = false;
    double polygonSize = 0.02;
    int color = 255;
    int material = 4;
};
// The mills and the router start with the cuttable mesh of aluminium, whose grey shows the dark cut faces; the
// lathes with what a missing key means to them, a plain red stock of plastic (their first start writes "Verify3D"
// 1, the rings the cell turns).
enum class StockMachine { Mill, Lathe };
inline constexpr Verify3DSettings kMillVerify3D{true, 0.02, kNewMachineStockColor, 0};
inline constexpr Verify3DSettings kLatheVerify3D{false, 0.02, 255, 4};
Verify3DSettings ReadVerify3DSettings(const plat::Profile& settings, StockMachine machine);

// Stock (default kNewMachineStockSize) and spacer (default 0, 0, 0); the stock colour (the mills' of
// ReadVerify3DSettings).
int ReadStockSettings(const plat::Profile& settings, ProfileVector& stock, ProfileVector& spacer, bool sceneUnits);

// The largest stock and spacer of a fixture type (-1: "Graphic"/"ViseType"), 20 x 20 x 20 inches where none is
// set and always with the edition without the 3D cell (edition 0). The spacer colour "Verify"/"SpacerColor"
// (default 255) in scene units, else 0.
int ReadStockLimits(const plat::Profile& settings, int edition, ProfileVector& stockMax, ProfileVector& spacerMax,
                    int viseType, bool sceneUnits);

// Inches to scene metres, negative sizes 0.
ProfileVector ToSceneUnits(const ProfileVector& inches);
