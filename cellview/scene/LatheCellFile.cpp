/*
 * Turns settings text of the program INI into numbers and back, and carries the shield and chuck
 * choices over to the cell file. The pair reader serves the stock size, which is kept in inches
 * and handed out in metres. The cell file's entries are gathered in one batch and applied by a
 * single call, whose result is the caller's answer.
 */
#include "cellview/scene/LatheCellFile.h"

#include "platform/Profile.h"
#include "verify/StockSettings.h"

#include <cstdio>

bool GetProfileVectorXZ(const plat::Profile& settings, const char* section, const char* key, PairXZ& out,
                        const PairXZ* fallback)
{
    const std::string text = settings.GetString(section, key, "");
    double z = 0, x = 0;
    // Both numbers must parse before `out` is set, so a text such as "2.5" gives the whole default
    // and not a mix of read and default values.
    if (!text.empty() && std::sscanf(text.c_str(), "%lf,%lf", &z, &x) == 2) {
        out = {z, x};
        return true;
    }
    out = fallback ? *fallback : PairXZ{};
    return false;
}

bool WriteProfileVectorXZ(const std::filesystem::path& programIni, const char* section, const char* key, PairXZ pair)
{
    char text[256];
    std::snprintf(text, sizeof text, "%g,%g", pair.z, pair.x);
    return plat::Profile(programIni).WriteString(section, key, text);
}

int GetVerifyStockDim(const plat::Profile& settings, PairXZ& metres)
{
    const PairXZ fallback{2.0, 1.0};
    PairXZ inches;
    GetProfileVectorXZ(settings, "Verify", "StockDim", inches, &fallback);
    // The default pair 2.0, 1.0 becomes 0.0508 m long and 0.0254 m across.
    metres = {inches.z * 25.4 / 1000, inches.x * 25.4 / 1000};
    return ReadVerify3DSettings(settings, StockMachine::Lathe).color;
}

bool WriteLatheCellFile(const std::filesystem::path& programIni, const std::filesystem::path& cellFile,
                        const std::string& machineObject)
{
    const plat::Profile settings(programIni);
    const std::string shield = settings.GetString("Graphic", "ShieldType", "");
    const std::string shieldOutput = settings.GetString("Graphic", "ShieldACC", "");
    const std::string chuck = settings.GetString("Graphic", "ChuckType", "");
    const std::string chuckOutput = settings.GetString("Graphic", "ChuckACC", "");
    std::string out2, out3;
    // Only the exact texts "1" and "2" bind an output. An output left unbound is still written, as
    // an empty string, which replaces an earlier binding.
    auto bind = [&](const std::string& output, const std::string& binding) {
        if (output == "1") out2 = binding;
        if (output == "2") out3 = binding;
    };
    if (shield == "1") bind(shieldOutput, machineObject + " 2 ;SHIELD");
    if (chuck == "1") bind(chuckOutput, machineObject + " 3 ;CHUCK");
    plat::ProfileBatch batch;
    batch.WriteString("General", "ShieldType", shield);
    batch.WriteString("General", "ShieldACC", shieldOutput);
    batch.WriteString("General", "ChuckType", chuck);
    batch.WriteString("General", "ChuckACC", chuckOutput);
    batch.WriteString("DigitalI/O1", "OUT2", out2);
    batch.WriteString("DigitalI/O1", "OUT3", out3);
    return plat::Profile(cellFile).Apply(batch);
}
