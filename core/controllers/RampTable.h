#pragma once
// The acceleration ramp: one level per service update, each with the feed it runs at and the
// reference-axis steps needed to reach it (so deceleration starts by comparing two integers).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct RampLevel {
    double feed = 0;            // reference units per minute
    std::int32_t steps = 0;     // steps covered while accelerating to this level
};

// Builds the table from the "RampTable" text (n numbers), the update period it is planned for (ms),
// the latency factor and the reference steps per unit. Nothing when n <= 0 or the text holds fewer
// than n numbers. A feed not above the one before keeps the previous step count.
std::optional<std::vector<RampLevel>> LoadRampTable(std::string_view text, int n, int periodMs,
                                                    double latencyFactor, double spu);
