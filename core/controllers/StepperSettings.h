#pragma once
// The machine settings the step generator and the card object work with, with the defaults of the
// program INI. The machine configuration reader fills one; tests set the fields they need.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct StepperSettings {
    std::int32_t clockDivisor = 16;             // "ClockDivisor": 16, 32, 64 or 128
    bool oldController = false;                 // "OldController"
    double spu = 4000;                          // "SPU"
    std::array<double, 3> axisSpu{4000, 4000, 4000};   // "AxisSPU" (negative: reversed axis)
    double lowResFeed = 4;                      // "LowResFeed"
    double highResFeed = 5;                     // "HighResFeed"
    double spindleMapSlope = 24.27;             // "SpindleMapSlope"
    double spindleMapOffset = 445;              // "SpindleMapOffset"
    std::int32_t cardAddress = 928;             // "CardAddress" (read, not used)
    std::int32_t rampUpdateRate = 50;           // "RampUpdateRate", ms
    std::int32_t rampSteps = 0;                 // "RampSteps"
    std::string rampTable;                      // "RampTable"
    double rampLatencyFactor = 1;               // "RampLatencyFactor"
    double maxArcSegmentFeed = 15;              // "MaxArcSegmentFeed"
    double maxFeed = 50;                        // "MaxFeed"
    std::uint32_t options = 0;                  // "Options"
    // The spindle map: ("MaxSpindleSpeed", "MinSpindleSpeedCmd", "MaxSpindleSpeedCmd") and the
    // "MapEntry%d" texts in order; no entries means no map.
    std::int32_t maxSpindleSpeed = 5000;
    std::int32_t minSpindleSpeedCmd = 0;
    std::int32_t maxSpindleSpeedCmd = 255;
    std::vector<std::string> spindleMapEntries;
};

// The ramp a program INI starts with when it holds none (the settings' own default has none, and the stepper
// controller refuses to start without one): up to the default rapid feed of 80 inches per minute, built for the
// service thread's own period of 25 ms, so that a segment decelerates over the distance the table planned for
// (built for a longer period it would reach its lowest level early and crawl the rest of the way).
inline constexpr std::int32_t kStartingRampUpdateRate = 25;
inline constexpr std::int32_t kStartingRampSteps = 10;
inline constexpr const char* kStartingRampTable = "1 2 4 7 11 16 24 35 50 80";

struct MachineContext;

// The card and step generator keys of "Settings" and the spindle map of the spindle section, read through
// the context's settings (the defaults of the machine description where a key is missing).
StepperSettings ReadStepperSettings(MachineContext* context);
