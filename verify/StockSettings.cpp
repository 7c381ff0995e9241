/*
 * Reads stock, spacer and verification settings from the program's profile, supplying a default
 * for each key. Sizes are stored in inches and pass through ToSceneUnits when the caller asks for
 * scene units; the colour of the stock comes from ReadVerify3DSettings, so both readers share one
 * default.
 */
#include "verify/StockSettings.h"

#include <algorithm>
#include <string>

ProfileVector ToSceneUnits(const ProfileVector& inches)
{
    ProfileVector metres;
    // 2 inches give 0.0508, and -1 gives 0.
    for (std::size_t i = 0; i < 3; ++i) metres[i] = std::max(0.0, inches[i] * 0.0254);
    return metres;
}

Verify3DSettings ReadVerify3DSettings(const plat::Profile& settings, StockMachine machine)
{
    const Verify3DSettings fallback = machine == StockMachine::Lathe ? kLatheVerify3D : kMillVerify3D;
    Verify3DSettings read;
    // Only the value 1 means cut; any other number reads as false.
    read.cut = settings.GetInt("Verify", "Verify3D", fallback.cut ? 1 : 0) == 1;
    read.polygonSize = settings.GetDouble("Verify", "PolygonSize", fallback.polygonSize);
    read.color = settings.GetInt("Verify", "Color", fallback.color);
    read.material = settings.GetInt("Verify", "Material", fallback.material);
    return read;
}

int ReadStockSettings(const plat::Profile& settings, ProfileVector& stock, ProfileVector& spacer, bool sceneUnits)
{
    static constexpr ProfileVector kSpacer = {0, 0, 0};
    GetProfileVector(settings, "Verify", "StockDim", stock, &kNewMachineStockSize);
    GetProfileVector(settings, "Verify", "SpacerDim", spacer, &kSpacer);
    if (sceneUnits) {
        stock = ToSceneUnits(stock);
        spacer = ToSceneUnits(spacer);
    }
    // The mill defaults apply here whatever the machine, so a missing colour key gives
    // kNewMachineStockColor.
    return ReadVerify3DSettings(settings, StockMachine::Mill).color;
}

int ReadStockLimits(const plat::Profile& settings, int edition, ProfileVector& stockMax, ProfileVector& spacerMax,
                    int viseType, bool sceneUnits)
{
    static constexpr ProfileVector kLimit = {20, 20, 20};
    stockMax = kLimit;
    spacerMax = kLimit;
    if (edition == 0) return 0;
    // If this key is missing too, the type stays -1 and the names below end in "-1".
    if (viseType == -1) viseType = settings.GetInt("Graphic", "ViseType", -1);
    GetProfileVector(settings, "Graphic", "StockDimMax" + std::to_string(viseType), stockMax, &kLimit);
    GetProfileVector(settings, "Graphic", "SpacerDimMax" + std::to_string(viseType), spacerMax, &kLimit);
    if (!sceneUnits) return 0;
    stockMax = ToSceneUnits(stockMax);
    spacerMax = ToSceneUnits(spacerMax);
    return settings.GetInt("Verify", "SpacerColor", 255);
}
