// The machine description in the program INI: every machine key with its default, the reader that
// fills the machine context from it and the writer of the settings that change while the program runs.
//
// The card object, the step generator, the stepper controller and the accessory board read their keys
// with the defaults below, so that the whole key set is kept in one place.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct MachineContext;
struct BitSet256;

namespace MachineDefaults {

// [Settings]
inline constexpr int kVersionWritten = 103;
inline constexpr const char* kDescOnLine = "On-Line Mode";
inline constexpr const char* kDescSimulation = "Simulation Mode";
inline constexpr int kNumAxes = 3;
inline constexpr int kNumInputs = 5;
inline constexpr int kNumOutputs = 5;
inline constexpr double kMinFeed = 0.1;
inline constexpr double kMaxFeed = 50;
inline constexpr double kMinDist = 0.0001;
inline constexpr const char* kSpindleType = "Spindle";
inline constexpr const char* kQuadrantAxes = "3 2 3 1 0 1 3 2 3 4 4";
inline constexpr const char* kQuadrantNeg = "3 2 2 1 0 0 1 0 0 4 0";
inline constexpr const char* kQuadrantAxes4 = "3 2 8 1 0 1 3 2 8 4 4";
inline constexpr const char* kQuadrantNeg4 = "3 2 0 1 0 0 1 0 8 4 0";
inline constexpr int kMaxMovesBuffered = 1;
inline constexpr int kStepperMovesBuffered = 64;
inline constexpr double kMaxArcRadiiDif = 0.002;
inline constexpr double kBacklashFeed = 10;
inline constexpr int kDpi = 50;
inline constexpr double kDefaultLFactor = -1;
inline constexpr double kM6RetractDist = 6;
inline constexpr double kM6RetractFeed = 20;
inline constexpr int kUnits = 0;
inline constexpr double kRapidFeed = 80;
inline constexpr double kLinearFeed = 10;
inline constexpr double kDefaultRunFeed = 10;
inline constexpr long kFlags = 23;
inline constexpr uint32_t kFlagsKept = 0x203d0c04;
inline constexpr long kFlags2 = 0;
inline constexpr long kCapabilities = 3;
inline constexpr int kEnableAtc = 0;
inline constexpr long kIoCapabilities = 255;
inline constexpr long kExtraFlags = 0;
inline constexpr double kSoftLimitTol = 0.001;
inline constexpr int kAtcPort = 0;

// Card object and step generator keys, also in [Settings].
inline constexpr long kClockDivisor = 16;
inline constexpr int kOldController = 0;
inline constexpr int kSpu = 4000;
inline constexpr const char* kAxisSpu = "4000 4000 4000";
inline constexpr double kLowResFeed = 4;
inline constexpr double kHighResFeed = 5;
inline constexpr double kSpindleMapSlope = 24.27;
inline constexpr double kSpindleMapOffset = 445;
inline constexpr int kCardAddress = 928;
inline constexpr int kRampUpdateRate = 50;
inline constexpr int kRampUpdateRateMin = 10;
inline constexpr int kRampUpdateRateMax = 500;
inline constexpr int kRampSteps = 0;
inline constexpr double kRampLatencyFactor = 1;
inline constexpr double kMaxArcSegmentFeed = 15;
inline constexpr long kOptions = 0;
inline constexpr double kThreadFeedMultiplier = 1;

// [Axis%d]
inline constexpr double kStroke = 6;
inline constexpr double kAxisPos = 0;

// [Homing]
inline constexpr std::array<double, 6> kHomingValues{25, 20, 0.5, 20, 0.035, 0.05};  // FeedIn1 .. Retract2
inline constexpr const char* kHomingOrder = "2 0 1 3";
inline constexpr double kRefPtTol = 0.001;
inline constexpr int kRefptDelay = 3000;

// [CoordSys]
inline constexpr int kCurrentCoordSys = 0;
inline constexpr int kNumCoordSys = 6;

// The spindle section. The context and the step generator's spindle map read "MaxSpindleSpeed" with
// different defaults; both are kept as they are, for a machine whose INI has no such key.
inline constexpr double kSpindleSpeed = 0;
inline constexpr int kMaxSpindleSpeedContext = 5400;
inline constexpr int kMaxSpindleSpeedMap = 5000;
inline constexpr int kMinSpindleSpeed = 0;
inline constexpr int kCycleDelay = 0;
inline constexpr int kSpinUpTime = 0;
inline constexpr long kMaxSpindleSpeedCmd = 255;
inline constexpr long kMinSpindleSpeedCmd = 0;

// [Offsets]
inline constexpr int kLengthRegisters = 200;

// [IOMap] (stepper controller)
inline constexpr const char* kInSel = "8 2 4 128 64 32";
inline constexpr const char* kInMap = "0 1 2 3 4 5";
inline constexpr const char* kOutSel = "8 4 1 32 16";
inline constexpr const char* kOutMap = "0 1 2 3 4";

// [INPUT%d], [OUTPUT%d]: the longest description text kept.
inline constexpr std::size_t kIoTextLength = 17;

}  // namespace MachineDefaults

// "ExtraFlags" bit: the length offset registers changed since they were saved.
inline constexpr uint32_t kExtraOffsetsChanged = 0x10;

// Reads the machine description into the context through its settings reader (defaults without one).
// mode: 1 the machine, 0 simulation. Returns 1 when the whole description was read, 0 when the input
// or output count is 0 (only [Settings] is read then). An axis count outside 1 .. MaxAxes() is held
// to that range and the correction traced.
int ReadMachineConfig(MachineContext* context, int mode);

// Writes back positions, soft limits, offsets, units, flags, coordinate systems and spindle speed as
// one update of the file. 1 when written; 0 when the file could not be written (nothing changes on
// disk then, and "ExtraFlags" bit 0x10 stays set so that a later save writes the offsets again).
// The controller's settings hook is called by StoreMachineSettings, not here.
int SaveMachineSettings(MachineContext* context);

// Fills the configuration points of the context's set-up with the two routines above.
void RegisterMachineConfig();

// Value helpers of the settings keys.
// "%li" style: "0x" hexadecimal, leading 0 octal; the fallback when empty or not a number.
long ParseSettingLong(const std::string& text, long fallback);
// Numbers separated by blanks; missing numbers give 0.
std::vector<double> ParseSettingDoubles(const std::string& text, std::size_t count);
// Numbers (decimal, hexadecimal or octal) separated by anything that is not part of a number.
std::vector<long> ParseSettingNumbers(const std::string& text);
// count small numbers as bytes; missing ones give 0.
std::vector<uint8_t> ParseSettingBytes(const std::string& text, std::size_t count);
// "%g" values joined by single blanks.
std::string FormatSettingDoubles(const double* values, std::size_t count);
// Reads the keys prefix0, prefix1, ... of "Settings" up to the first empty one into the set.
void ReadBitList(MachineContext* context, const char* prefix, BitSet256& set);
// "ClockDivisor": 16, 32, 64 or 128; anything else is 16.
long NormalizeClockDivisor(long value);
// "RampUpdateRate" held to 10 .. 500.
int ClampRampUpdateRate(int value);
