#pragma once
// The process-control displays of mode 5: a tank with level and flow control ("LEVELFLOW"), a heated
// and stirred tank ("TEMPER") and a pressure vessel ("PRESSURE"), posed from a gauge record that the
// host fills itself or that "PROCESSCTRL" builds from its values.
#include <cstdint>
#include <string>
#include <string_view>

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;
struct WyObjectData;

// The host's record; its order and widths are fixed by the interface.
struct ProcessGaugeRecord {
    std::uint32_t clump;    // the gauge clump's handle, or 0 to find it by internal identifier
    char name[32];
    char typeName[32];      // "LEVELFLOW", "TEMPER" or "PRESSURE"
    std::int32_t intId, extId, spare;
    double r1to9[9];        // R1 to R9
    char text[24];          // four digit fields of five characters ("*" blank) and four spare bytes
    double r10to20[11];     // R10 to R20
    std::int32_t initial;   // 1 while the gauge has had no real values
    std::int32_t alarm;

    double& R(int i) { return i <= 9 ? r1to9[i - 1] : r10to20[i - 10]; }
    double R(int i) const { return i <= 9 ? r1to9[i - 1] : r10to20[i - 10]; }
};

void InitProcessGauge(ProcessGaugeRecord& record);
// Poses the gauge from the record and redraws; 0 (nothing drawn) when a part it needs is missing.
int DrawProcessGauge(SimContext& ctx, const ProcessGaugeRecord& record);
// The builder's first drawing of a new gauge clump (the process line is static: always true).
bool InitAndDrawGauge(SimContext& ctx, gfx::Clump& gauge, const WyObjectData& record);
// "PROCESSCTRL id kind layout CURRENTINFO,values...".
int HandleProcessCtrlCommand(SimContext& ctx, std::string_view line);

// The float arm's angle for a level, degrees.
double FloatArmAngle(double level);
// The shared stirrer phase of the "TEMPER" gauges, degrees 0 to 359.
int StirrerPhase();

}  // namespace sim3d
