/*
 * Turns the jog pad's settings into text and back, and limits them on the way in. Reading goes
 * through ParseTriple, which accepts or refuses a whole triple, and then through HeldTo or
 * IndexOr, so a default replaces unusable text before the limits apply. Writing stores the values
 * as they stand, without limiting them again.
 */
#include "dialogs/operating/JogSettings.h"

#include <charconv>
#include <cmath>

#include "core/context/MachineContext.h"
#include "core/context/MachineSettingsReader.h"

namespace {

constexpr const char* kJogSection = "JogSettings";

// Within lo .. hi; a range turned round by a damaged setting keeps the lower end.
double HeldTo(double value, double lo, double hi)
{
    if (hi < lo) hi = lo;
    // A NaN fails both comparisons and would come out unchanged, so callers have to turn
    // non-finite numbers away first.
    return value < lo ? lo : value > hi ? hi : value;
}

int IndexOr(int value, int count, int fallback)
{
    return value >= 0 && value < count ? value : fallback;
}

}  // namespace

std::string FormatTriple(const std::array<double, 3>& values)
{
    std::string text;
    for (double v : values) {
        char number[32];
        // Six significant digits are kept: 12 gives "12" and 0.00001 gives "1e-05", both of which
        // ParseTriple reads.
        const auto end = std::to_chars(number, number + sizeof number, v, std::chars_format::general, 6).ptr;
        if (!text.empty()) text += ' ';
        text.append(number, end);
    }
    return text;
}

bool ParseTriple(const std::string& text, std::array<double, 3>& values)
{
    // Numbers are collected here first, so a failure at the third one leaves the caller's triple
    // untouched.
    std::array<double, 3> read{};
    const char* p = text.c_str();
    const char* end = p + text.size();
    for (double& v : read) {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        // std::from_chars takes neither leading blanks nor a plus sign, so both are stepped over
        // by hand.
        if (p < end && *p == '+') ++p;
        const auto result = std::from_chars(p, end, v);
        if (result.ec != std::errc() || !std::isfinite(v)) return false;
        p = result.ptr;
    }
    values = read;
    return true;
}

void ReadJogTriples(MachineContext* context, JogValues& values)
{
    const double minDist = context ? context->minDist : 0.0001;
    const double minFeed = context ? context->minFeed : 0.1;
    const double maxFeed = context ? context->maxFeed : 50;
    double largest = ReadSettingDouble(context, kJogSection, "MaxJogDist", 0.5);
    if (!std::isfinite(largest)) largest = 0.5;
    // This must come before the steps, which use it as their upper limit. With 0.5 here, a stored
    // step of 2 becomes 0.5.
    values.maxJogDist = HeldTo(largest, minDist, 1.0);

    if (!ParseTriple(ReadSettingString(context, kJogSection, "JogSpeeds", FormatTriple(JogValues::kDefaultSpeeds)),
                     values.speeds))
        values.speeds = JogValues::kDefaultSpeeds;
    for (double& speed : values.speeds) speed = HeldTo(speed, minFeed, maxFeed);
    if (!ParseTriple(ReadSettingString(context, kJogSection, "JogSteps", FormatTriple(JogValues::kDefaultSteps)),
                     values.steps))
        values.steps = JogValues::kDefaultSteps;
    for (double& step : values.steps) step = HeldTo(step, minDist, values.maxJogDist);
}

JogValues ReadJogValues(MachineContext* context)
{
    JogValues values;
    ReadJogTriples(context, values);
    values.stepMode = IndexOr(ReadSettingInt(context, kJogSection, "StepMode", JogValues::kContinuous), 4,
                              JogValues::kContinuous);
    // The stored style is not consulted; WriteJogValues therefore writes 0 back for values read
    // here.
    values.style = 0;
    values.speedIndex = IndexOr(ReadSettingInt(context, kJogSection, "JogSpeed", 1), 3, 1);
    return values;
}

void WriteJogTriples(MachineContext* context, const JogValues& values)
{
    WriteSettingString(context, kJogSection, "JogSteps", FormatTriple(values.steps));
    WriteSettingString(context, kJogSection, "JogSpeeds", FormatTriple(values.speeds));
}

void WriteJogValues(MachineContext* context, const JogValues& values)
{
    WriteSettingInt(context, kJogSection, "StepMode", values.stepMode);
    WriteSettingInt(context, kJogSection, "JogStyle", values.style);
    WriteSettingInt(context, kJogSection, "JogSpeed", values.speedIndex);
    WriteJogTriples(context, values);
}
