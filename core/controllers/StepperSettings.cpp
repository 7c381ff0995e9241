/*
 * Fills a StepperSettings from the context's settings: first the "Settings" section, then the
 * spindle map from the section of the spindle in use. Numbers pass through parsing, and two of
 * them through a further limiting step, before they are stored.
 */
#include "core/controllers/StepperSettings.h"

#include "core/context/MachineContext.h"
#include "core/context/MachineSettingsReader.h"
#include "core/machine/MachineConfig.h"

#include <cstdio>

namespace D = MachineDefaults;

StepperSettings ReadStepperSettings(MachineContext* c)
{
    const char* s = "Settings";
    // An absent key comes back as empty text, and callers that need a number hand that to the
    // parser together with their default.
    auto text = [c](const char* section, const char* key) { return ReadSettingString(c, section, key, ""); };
    StepperSettings out;
    out.clockDivisor = static_cast<std::int32_t>(NormalizeClockDivisor(ParseSettingLong(text(s, "ClockDivisor"), D::kClockDivisor)));
    out.oldController = ReadSettingInt(c, s, "OldController", D::kOldController) != 0;
    out.spu = ReadSettingInt(c, s, "SPU", D::kSpu);
    // The loop below reads three elements unchecked, so it relies on the count of 3 passed here.
    const std::vector<double> axisSpu = ParseSettingDoubles(ReadSettingString(c, s, "AxisSPU", D::kAxisSpu), 3);
    for (std::size_t i = 0; i < 3; ++i) out.axisSpu[i] = axisSpu[i];
    out.lowResFeed = ReadSettingDouble(c, s, "LowResFeed", D::kLowResFeed);
    out.highResFeed = ReadSettingDouble(c, s, "HighResFeed", D::kHighResFeed);
    out.spindleMapSlope = ReadSettingDouble(c, s, "SpindleMapSlope", D::kSpindleMapSlope);
    out.spindleMapOffset = ReadSettingDouble(c, s, "SpindleMapOffset", D::kSpindleMapOffset);
    out.cardAddress = ReadSettingInt(c, s, "CardAddress", D::kCardAddress);
    out.rampUpdateRate = ClampRampUpdateRate(ReadSettingInt(c, s, "RampUpdateRate", D::kRampUpdateRate));
    out.rampSteps = ReadSettingInt(c, s, "RampSteps", D::kRampSteps);
    out.rampTable = text(s, "RampTable");
    out.rampLatencyFactor = ReadSettingDouble(c, s, "RampLatencyFactor", D::kRampLatencyFactor);
    out.maxArcSegmentFeed = ReadSettingDouble(c, s, "MaxArcSegmentFeed", D::kMaxArcSegmentFeed);
    out.maxFeed = ReadSettingDouble(c, s, "MaxFeed", D::kMaxFeed);
    out.options = static_cast<std::uint32_t>(ParseSettingLong(text(s, "Options"), D::kOptions));

    // A null context or an empty section name selects the default spindle section.
    const std::string spindle = c && !c->spindleSection.empty() ? c->spindleSection : D::kSpindleType;
    const char* sp = spindle.c_str();
    out.maxSpindleSpeed = ReadSettingInt(c, sp, "MaxSpindleSpeed", D::kMaxSpindleSpeedMap);
    out.minSpindleSpeedCmd = static_cast<std::int32_t>(ParseSettingLong(text(sp, "MinSpindleSpeedCmd"), D::kMinSpindleSpeedCmd));
    out.maxSpindleSpeedCmd = static_cast<std::int32_t>(ParseSettingLong(text(sp, "MaxSpindleSpeedCmd"), D::kMaxSpindleSpeedCmd));
    // The map's points up to the first empty entry; a damaged file cannot make the list grow without end.
    for (int i = 0; i < 256; ++i) {
        char key[24];
        std::snprintf(key, sizeof key, "MapEntry%d", i);
        std::string entry = text(sp, key);
        // Numbering must have no gaps: with MapEntry0, MapEntry1 and MapEntry3 present, the list
        // gets two entries.
        if (entry.empty()) break;
        out.spindleMapEntries.push_back(std::move(entry));
    }
    return out;
}
