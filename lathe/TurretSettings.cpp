/*
 * Reads and writes the turret's entries in the program INI; switching the turret gathers all its
 * values in one batch and applies them together.
 */
#include "lathe/TurretSettings.h"

#include "platform/Profile.h"

#include <cstdio>
#include <cstdlib>

bool WriteTurretEnable(plat::Profile& ini, bool enable, TurretInputSign inputSign)
{
    plat::ProfileBatch batch;
    batch.WriteInt("Settings", "EnableATC", enable ? 1 : 0);
    if (enable) batch.WriteInt("Settings", "ShowATC", 1);
    const char* source = enable ? "Config.ATC" : "Config.NoATC";
    batch.WriteString("Settings", "AxisSPU",
                      ini.GetString(source, "AxisSPU", enable ? kTurretAxisSpu : kToolPostAxisSpu));
    batch.WriteString("Settings", "QuadrantNeg",
                      ini.GetString(source, "QuadrantNeg", enable ? kTurretQuadrantNeg : kToolPostQuadrantNeg));
    if (inputSign == TurretInputSign::Written) {
        // Taking the absolute value first makes the sign depend only on enable: 2 becomes -2 with
        // the turret, stays -2 if enabled again, and returns to 2 without it.
        const long button = std::labs(static_cast<long>(ini.GetInt("INPUT2", "TBBtn", 2)));
        batch.WriteInt("INPUT2", "TBBtn", enable ? -button : button);
    }
    return ini.Apply(batch);
}

ToolPair ReadToolPair(const plat::Profile& ini, std::string_view key)
{
    const std::string text = ini.GetString("Graphic", key, "");
    ToolPair pair;
    // Both numbers must be read: "1.5" alone gives (0, 0), not a pair with only z filled in.
    if (std::sscanf(text.c_str(), "%lf,%lf", &pair.z, &pair.x) != 2) return {};
    return pair;
}

bool WriteToolPair(plat::Profile& ini, std::string_view key, const ToolPair& pair)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.8g,%.8g", pair.z, pair.x);
    return ini.WriteString("Graphic", key, text);
}

std::string StationPositionKey(int station)
{
    return "ToolPosSt" + std::to_string(station);
}
