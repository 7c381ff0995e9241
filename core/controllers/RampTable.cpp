/*
 * Turns a list of feeds into ramp levels by summing the distance run at the lower feeds before
 * each one.
 */
#include "core/controllers/RampTable.h"

#include "core/controllers/StepPlanning.h"

#include <cstdlib>
#include <string>

std::optional<std::vector<RampLevel>> LoadRampTable(std::string_view text, int n, int periodMs,
                                                    double latencyFactor, double spu)
{
    if (n <= 0) return std::nullopt;
    const double t = periodMs / 60000.0;
    const double latency = latencyFactor * t;
    std::string buffer(text);
    const char* p = buffer.c_str();
    std::vector<RampLevel> table;
    table.reserve(static_cast<std::size_t>(n));
    double distance = 0;
    double previous = 0;
    std::int32_t lastSteps = 0;
    for (int i = 0; i < n; ++i) {
        char* end = nullptr;
        const double f = std::strtod(p, &end);
        if (end == p) return std::nullopt;
        p = end;
        RampLevel level{f, lastSteps};
        if (f > previous) {
            distance += previous * t;
            // With feeds 600 and 1200, a 100 ms period, latency factor 0.5 and 100 steps per unit,
            // the first level gets 0 steps; the second gets one unit travelled plus one of
            // latency, so 200.
            level.steps = static_cast<std::int32_t>(RoundHalfAway(spu * (distance + (i > 0 ? f * latency : 0))));
            previous = f;
        }
        lastSteps = level.steps;
        table.push_back(level);
    }
    return table;
}
