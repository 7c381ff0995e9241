// The machine context: the one record that holds the whole state of the machine and of the program
// run, reached from everywhere through GetMachineContext. At its head lies the controller hook table in
// force (core/context/ControllerHooks.h); the routines below wrap the hooks with the bookkeeping that belongs to
// every controller.
//
// Threads: the user-interface thread, the run thread, the poll thread, the jog monitor and the stepper
// service thread share the context. The flag words, the stop code, the counters, the marks and the axis
// positions they share are atomics; the input and output sets change under ioLock; the position server
// and the controllers' card records have their own locks.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/BitSet256.h"
#include "core/base/BlockList.h"
#include "core/context/ControllerHooks.h"

class PositionServer;
class SimulatedTime;
struct AxisVector;
class MachineSettingsReader;
struct ProgramText;
struct QueueNode;
struct InterpreterState;
struct AtcState;
struct TurretState;

namespace plat {
class Clock;
}

// Flag word bits.
enum MachineFlag : uint32_t {
    kFlagPauseRequested = 0x1,
    kFlagSingleStep = 0x2,
    kFlagSoftLimits = 0x4,
    kFlagOptionalSkip = 0x8,
    kFlagOptionalStop = 0x10,
    kFlagNoSpindle = 0x80,
    kFlagDraining = 0x100,
    kFlagFeedOverride = 0x200,
    kFlagSubPrograms = 0x400,
    kFlagVerifyWhileRunning = 0x800,
    kFlagContinuousJog = 0x2000,
    kFlagRunning = 0x4000,
    kFlagAtPausePoint = 0x8000,
    kFlagFeedhold = 0x20000,
    kFlagSplitRapids = 0x40000,
    kFlagRestoreUnits = 0x80000,
    kFlagWarningsAreErrors = 0x100000,
    kFlagEstimate = 0x400000,
    kFlagHomed = 0x800000,
    kFlagRunState = 0x1000000,
    kFlagVerify = 0x2000000,
    kFlagPaused = 0x4000000,
    kFlagWaiting = 0x8000000,
    kFlagMessageShown = 0x10000000,
    kFlagArcCentersAbsolute = 0x20000000,
    kFlagSetupHold = 0x40000000,
};
// The flag bits kept in "Settings"/"Flags"; the others are run state.
inline constexpr uint32_t kSavedFlagsMask = 0x203d0c04;
inline constexpr uint32_t kDefaultFlags = 23;
// The run options a program line may change with G10 L5 H2 (the arc expansion sets and clears
// 0x1000000 through the same check). Homed, running, verifying, the soft-limit test and the
// other machine-state bits are never a program's.
inline constexpr uint32_t kProgramSettableFlags = kFlagSingleStep | kFlagOptionalSkip | kFlagOptionalStop |
                                                  kFlagFeedOverride | kFlagSplitRapids | kFlagRestoreUnits |
                                                  kFlagWarningsAreErrors | kFlagRunState;

enum ExtraFlag : uint32_t {
    kExtraNewBlock = 0x2,
    kExtraReadAhead = 0x4,
    kExtraRunMetric = 0x8,
    kExtraRunCapability4 = 0x20,
    kExtraRunArcMode = 0x40,
    kExtraSpindleWithInput1 = 0x200,
};

enum Capability : uint32_t {
    kCapOperatorPrompts = 0x2,
    kCapModeBit = 0x4,
    kCapSpindleDirOutput8 = 0x8,
    kCapFeedholdFlag = 0x10,
    kCapToolChanger = 0x40,
    kCapFaultsWhilePaused = 0x200,
};

// Bits of MachineContext::stopMarks.
inline constexpr uint8_t kStopMarkStopRequested = 0x1;
inline constexpr uint8_t kStopMarkDrivesEnabled = 0x2;

// Stop codes the context itself sets or reads.
inline constexpr uint8_t kStopCommError = 22;
inline constexpr uint8_t kStopSubProgramsDisabled = 21;

inline constexpr int kSpindleOutput = 0;
inline constexpr int kJogOutput = 208;

struct AxisRecord {
    uint8_t letter = 'X';                  // "Axis%d"/"ID"
    uint8_t index = 0;
    uint8_t bit = 1;                       // 1 << index
    std::atomic<double> position{0.0};     // machine position ("Pos")
    std::atomic<uint8_t> changed{0};       // cleared when set
    double stroke = 6.0;                   // "Stroke"
    // The soft limits are set from the dialog while the poll thread tests the simulated switches against them.
    std::atomic<double> softLimitNeg{-6.0};  // "SoftLimNeg"
    std::atomic<double> softLimitPos{0.0};   // "SoftLimPos"
    std::atomic<int32_t> positionChanged{0};  // 1 = to be published
    std::atomic<int32_t> homeSwitchActive{0};
    int32_t homeNegDir = 0;                // "HomeNegDir"
    std::array<double, 8> controllerValues{};  // the controller's own per-axis values
};

struct InputEntry {
    int32_t number = 0;    // "INPUT%d"/"MapTo"
    int16_t button = -1;   // "TBBtn"; negative = none
};

struct OutputEntry {
    int32_t number = 0;        // "OUTPUT%d"/"MapTo"
    int16_t button = -1;       // "TBBtn"
    int32_t controlInput = 0;  // "ControlInput"
};

// The state set followed by the valid set: extension modules read these 64 bytes.
struct IoSetRecord {
    BitSet256 state;
    BitSet256 valid;
};
static_assert(sizeof(IoSetRecord) == 64, "extension modules read the I/O records as 64 bytes");

// Texts of the configured inputs or outputs by number.
struct IoTexts {
    std::map<int, std::string> desc;
    std::map<int, std::string> onDesc;
    std::map<int, std::string> offDesc;
};

using Vector4 = std::array<double, 4>;

// A layer's take-over of an M code or the T word (the tool changer's M6 and T): called by the
// interpreter with a phase 0 to 4; returns 0 (go on), 2049 (done for this line) or an engine error.
using CodeHookFunction = int (*)(int phase, InterpreterState* state, BlockList* output);
struct CodeHook {
    int32_t type = 0;
    int32_t code = 0;
    CodeHookFunction function = nullptr;
};

// The run's cycle timing in seconds: written by the run thread, read by the displays and the run log.
struct RunTiming {
    RunTiming() = default;
    RunTiming(const RunTiming&) = delete;
    RunTiming& operator=(const RunTiming&) = delete;
    RunTiming& operator=(std::initializer_list<int32_t> values)
    {
        std::size_t i = 0;
        for (auto& v : values_) v.store(i < values.size() ? values.begin()[i] : 0), ++i;
        return *this;
    }
    std::atomic<int32_t>& operator[](std::size_t i) { return values_[i]; }
    int32_t operator[](std::size_t i) const { return values_[i].load(); }

private:
    std::array<std::atomic<int32_t>, 4> values_{};
};

struct MachineContext {
    MachineContext();
    ~MachineContext();
    MachineContext(const MachineContext&) = delete;
    MachineContext& operator=(const MachineContext&) = delete;

    // Back to the state of a new context, keeping only the axis count (the start of a set-up).
    void Reset();

    const ControllerHooks* hooks = nullptr;
    ProgramText* program = nullptr;
    std::string description;                  // "Settings"/"Desc"
    std::string spindleSection = "Spindle";   // "Settings"/"SpindleType"
    uint8_t controllerType = 0;               // 1 stepper card, 3 test controller
    uint8_t axisCount = 3;                    // "Settings"/"NumAxes"
    std::array<AxisRecord, 4> axes;
    char axisLetters[5] = {0, 0, 0, 0, 0};
    uint8_t jogMode = 0;                      // nonzero: fixed jog step
    std::atomic<uint32_t> capabilities{3};    // "Settings"/"Capabilities"
    // The controller in force runs whole arcs (kinds 5 and 6) itself. Neither the simulated nor the stepper
    // controller does: with them M50 keeps arcs broken into straight segments.
    bool runsWholeArcs = false;
    std::atomic<uint32_t> flags{0};
    std::atomic<uint8_t> units{0};            // 0 inch, 1 millimetre
    uint8_t ioCapabilities = 255;             // bit 0: the spindle speed can be set
    std::vector<InputEntry> inputEntries;
    std::vector<OutputEntry> outputEntries;
    double linearFeed = 10;
    double rapidFeed = 80;
    double maxFeed = 50;
    double minFeed = 0.1;
    double minDist = 0.0001;
    std::array<uint8_t, 32> quadrantAxes{};
    std::array<uint8_t, 32> quadrantNeg{};
    std::atomic<uint8_t> limitAxes{0};        // axes whose limit switch is active
    std::atomic<uint8_t> limitAux{0};
    std::atomic<uint8_t> limitDirections{0};  // direction of each active limit
    std::string blockDelimiters;
    std::atomic<uint8_t> stopCode{0};
    int32_t errorColumn = 0;
    int32_t motionCapacity = 1;               // "MaxMovesBuffered"
    std::atomic<int32_t> motionsInFlight{0};
    std::atomic<int32_t> blocksInFlight{0};
    BlockList readyQueue{};                   // queue nodes prepared, waiting for dispatch
    BlockList pendingQueue{};                 // queue nodes dispatched to the controller, in order
    QueueNode* lastNode = nullptr;            // the node the interpreter made last
    QueueNode* currentNode = nullptr;         // the node being executed (run thread only)
    std::atomic<int32_t> currentLine{0};
    // The line of the block the machine is carrying out (0-based): the interpreter reads ahead of it, and cutter
    // compensation holds a move until the next line is read, so currentLine can stand a line further on. The
    // pause texts and the editor follow this one.
    std::atomic<int32_t> runningLine{0};
    int32_t pass = 0;
    std::atomic<int32_t> currentTool{0};      // "Current Tool"
    int32_t startLine = 0;
    void* engine = nullptr;
    std::string codeFile;
    std::vector<Vector4> coordSystems;        // "NumCoordSys" + 1 rows; row 0 machine coordinates
    Vector4 activeOffset{};
    Vector4 g92Offset{};
    void* runLog = nullptr;
    double spindleSpeed = 0;                  // "Speed"
    double maxSpindleSpeed = 5400;
    double minSpindleSpeed = 0;
    std::atomic<double> spindleOverride{1.0};
    void* card = nullptr;
    std::atomic<uint32_t> switchState{0};     // bit 0 input 0 on (jog lock), bit 1 input 1 on
    double defaultRunFeed = 10;
    std::array<double, 6> homingValues{25, 20, 0.5, 20, 0.035, 0.05};
    std::vector<uint8_t> homingOrder{2, 0, 1, 3};
    ProgramText* spareProgram = nullptr;
    Vector4 refPointPos{};
    double refPointTol = 0.001;
    std::array<double, 3> resumePosition{};
    std::atomic<uint8_t> stopMarks{0};
    Vector4 scaleFactors{1, 1, 1, 1};
    void* errorRecord = nullptr;
    BlockHandlerTable handlerTable{};         // the engine's copy (SetBlockHandler); the built-in one at set-up
    std::vector<CodeHook> codeHooks;
    std::vector<double> lengthOffsets;        // 200 registers; register 0 is always 0
    std::atomic<int32_t> pausePending{0};
    std::atomic<int32_t> positionsChanged{0};
    std::atomic<int32_t> outputsChanged{0};
    std::atomic<int32_t> limitOverride{0};
    int32_t blockCapacity = 1;
    int32_t tableOverride = 0;
    BlockFilterTable filterTable{};           // the engine's copy (SetBlockFilter); the built-in one at set-up
    RunTiming runTiming;                      // end of last cycle, part count, last cycle time, start
    int32_t noStopAtEnd = 0;
    int32_t keepOutputs = 0;
    std::atomic<int32_t> motionDoneByHook{0};
    double degreesPerUnit = 50;               // "DPI"
    int32_t cycleDelayMs = 0;                 // "CycleDelay"
    std::atomic<int64_t> spindleReadyNs{0};   // monotonic clock time from which the spindle may start
    int32_t spinUpTimeMs = 0;                 // "SpinUpTime"
    double maxArcRadiiDif = 0.002;
    std::atomic<double> feedOverride{1.0};
    std::array<double, 2> m6Retract{6, 20};   // "M6RetractDist", "M6RetractFeed"
    Vector4 backlash{};
    double backlashFeed = 10;
    double defaultLFactor = -1;
    std::atomic<int32_t> currentCoordSystem{0};  // 0 machine, 1..6 G54..G59, 7 and up user systems
    std::atomic<int32_t> inSubProgram{0};
    AtcState* toolChanger = nullptr;
    TurretState* turret = nullptr;            // the lathes' tool turret in the mills' tool-changer place
    std::atomic<uint8_t> referenceErrors{0};  // the mask bits of the axes whose reference check failed
    std::unique_ptr<PositionServer> positionServer;
    double jogStep = 0;
    void* estimate = nullptr;
    std::atomic<uint32_t> extraFlags{0};
    std::atomic<int32_t> activeLengthRegister{-1};  // -1 none; bit 8: negated
    int32_t refDelayMs = 3000;                // "RefptDelay"
    IoSetRecord inputs;                       // state and valid sets of inputs 0..255
    IoSetRecord outputs;                      // state and valid sets of outputs 0..255
    IoTexts inputTexts;
    IoTexts outputTexts;
    // The end of the block last completed, for extension modules on any thread. The engine's thread writes it at
    // the end of every block: a sequence count (odd while a write is under way) replaces a lock, so that the run
    // costs no locked instruction for it; a reader retries when the count moved under it.
    std::atomic<uint32_t> motionTargetSequence{0};
    std::array<std::atomic<double>, 4> motionTargetPosition{};
    std::atomic<int32_t> motionTargetKind{0};
    std::atomic<int32_t> motionTargetMask{0};
    int32_t coordSystemCount = 6;             // "NumCoordSys"
    std::atomic<uint32_t> flags2{0};          // "Settings"/"Flags2"
    std::atomic<int32_t> toolChangeMark{0};   // 1 from the start of a tool change to its end

    // Not part of the machine state: what the context works with.
    double softLimitTol = 0.001;              // "SoftLimitTol"
    int32_t maxSubs = 20;                     // "FlowCtl"/"MaxSubs"
    int32_t maxSubDepth = 20;                 // "FlowCtl"/"MaxSubDepth"
    InterpreterState* interpreter = nullptr;  // created and freed through the set-up extension points
    std::mutex ioLock;                        // guards inputs, outputs and their valid sets
    // Held while the hook table in force (and the axis count with it) is swapped for a verification, and by
    // each pass of the machine poll, which calls the hooks from its own thread. Taken before any other lock.
    std::mutex hooksLock;
    plat::Clock* clock = nullptr;             // time of the spindle delay; the system clock by default
    // Set on a virtual clock whose time the run thread moves (core/context/SimulatedTime.h): periodic work joins
    // it instead of running threads of its own. Null in real time.
    SimulatedTime* simulatedTime = nullptr;
    MachineSettingsReader* settings = nullptr;  // where every setting is read (null: defaults)
    std::array<std::string, 4> defaultTexts;  // "Output", "Input", "ON", "OFF"
};

// The global context.
MachineContext* GetMachineContext();
// Called as a context goes (destroyed, or rebuilt by Reset) while an engine is attached to it, so that the engine
// never reaches a context that is gone. The engine installs it when it attaches.
void SetContextGoneHook(void (*hook)(MachineContext* context));
void SetMachineContext(MachineContext* context);
uint8_t GetControllerType();

// Flag words. A change is shown to slot 58 (66 for flags 2) first; a 0 result refuses it.
int SetMachineFlags(MachineContext* context, uint32_t bits, int on);
uint32_t SetExtraFlags(MachineContext* context, uint32_t bits, int on);
int SetFlags2(MachineContext* context, uint32_t bits, int on);

// Machine state through the hooks.
int UpdateMachinePosition(MachineContext* context);
int AbortMotion(MachineContext* context);
int HaltMachine(MachineContext* context);
int StopMotionAtRunEnd(MachineContext* context);
int ResumeAfterStop(MachineContext* context);
int EnableMotors(MachineContext* context, int on);
int ResetOutputs(MachineContext* context);
int SwitchOutputsOff(MachineContext* context);
void RestartSpindleDelay(MachineContext* context);
uint32_t AllowedJogAxes(MachineContext* context, uint32_t mask, uint32_t directions);
int JogAxes(MachineContext* context, uint32_t mask, uint32_t directions);
int GetMovingAxes(MachineContext* context, uint32_t mask);
int NotifyJogModeChanged(MachineContext* context);
int SetMachinePosition(MachineContext* context, const double* values);
void ClearLimitState(MachineContext* context);
int PollSwitches(MachineContext* context);
int ResetLimitState(MachineContext* context);
void PublishChangedPositions(MachineContext* context);
// Publishes the context's current coordinate system to its position server when the server's differs, then the
// positions of the axes of the mask whose position-changed mark is set (each mark is cleared as it is taken). One
// publication at a time: the readout always ends on the position stored last.
void PublishAxisPositions(MachineContext* context, uint32_t mask);
// Publishes the context's units (1 = inch) to its position server.
void PublishUnits(MachineContext* context);
int ControllerErrorText(MachineContext* context, char* buffer, size_t size);
// The position of one axis as the controller reads it now (slot 49); without the slot the axis record's.
// 0 for an axis outside the count.
double ReadAxisPosition(MachineContext* context, int axis);
int SyncInterpreterPosition(MachineContext* context);
int SetSpindleSpeed(MachineContext* context, double speed);
int IsConnectionCheckDue(MachineContext* context);
int CheckControllerConnection(MachineContext* context);
int PositionsWithin(MachineContext* context, const double* a, const double* b, double tolerance);
int EnableFeedOverride(MachineContext* context, int on);
int SetHomed(MachineContext* context, int on);
int RefreshHomedState(MachineContext* context);
// The homed state as the flag word holds it (flag 0x800000): a stock hook of the controllers' tables (isHomed).
int HookHomedFromFlag(MachineContext* context);
int RunReferenceCommand(MachineContext* context, int home, int check);
int AddCodeHook(MachineContext* context, int32_t type, int32_t code, CodeHookFunction function);
// Replace the entry of a block kind in the context's handler or filter table, which its engine reads; the
// entry that was there before comes back (null for a kind outside 0..66, nothing changed).
BlockHandler SetBlockHandler(MachineContext* context, int kind, BlockHandler handler);
BlockFilter SetBlockFilter(MachineContext* context, int kind, BlockFilter filter);
int IsSpindleAllowed(MachineContext* context);
int RunStartHook(MachineContext* context, int line, int* result);
int SetBacklash(MachineContext* context, const double* distances, double feed);
int SetFeedOverride(MachineContext* context, double factor);
int SetSpindleOverride(MachineContext* context, double factor);
int StoreMachineSettings(MachineContext* context, int atExit);
int CheckStopCode(MachineContext* context);
int SetUnits(MachineContext* context, int metric);
int SetOutputBit(MachineContext* context, int output, int on);
int SetOutputBits(MachineContext* context, const BitSet256& set);
int TestOutputBit(MachineContext* context, int output);
// The state of input 0..255 as last read (0 outside).
int TestInputBit(MachineContext* context, int input);
int BeginJogSession(MachineContext* context);
int EndJogSession(MachineContext* context);
// Makes the values the program position of the axes where the machine stands (Set Position): the change goes into
// the G92 offset. An axis given back as it reads keeps its offset; the others' offsets are kept to a trillionth.
int SetAxisPositions(MachineContext* context, const double* values);
void PublishOffsets(MachineContext* context, const double* offsets);
void ApplyActiveOffsets(MachineContext* context);
int WaitSpindleStart(MachineContext* context);
void ShowProgramPaused(MachineContext* context);

// Tools (read through the tool-data extension point until the tool library is in place).
int IsToolDefined(int n);
int GetToolStation(int n);
double GetToolLengthOffset(int n);
double GetToolDiameter(int n);
double GetToolDiameterOffset(int n);
int GetToolType(int n);
int GetMaxToolNumber();
void GetToolOffsetVector(int n, double* out);

// Axes, units, I/O and texts.
char GetAxisLetter(int i);
// The letter of an axis whose "Axis%d"/"ID" names none: 'X' + axis on the mills, Z and X on the lathes.
char DefaultAxisLetter(int axis);
void MarkAxesChanged(MachineContext* context, uint32_t mask);
int MaxAxes();
int IsInchUnits();
// n is the zero-based name index: 0..5 give "G54".."G59", 6 and above "U01", "U02", ...
void WorkOffsetName(int n, char* buffer, size_t size);
int GetInputBit(int i);
int GetOutputBit(int i);
int CountInputButtons();
int CountOutputButtons();
std::string GetInputDesc(int n);
std::string GetOutputDesc(int n);
std::string GetInputStateText(int n, int on);
std::string GetOutputStateText(int n, int on);
// A copy of a string resource (empty when there is none).
std::string DupResourceString(uint32_t id);

// The end point of the last completed motion block: the run thread stores it, extension modules read it
// from their own threads; a reader never sees half of one store. One thread stores at a time (the run thread, or
// the thread that starts and ends a run while the run thread stands). A block without an end point only
// changes the kind. Copy gives the axis mask (0 when no end point is stored; nothing is copied then).
void StoreMotionTarget(MachineContext* context, const AxisVector* end, int32_t kind);
void ClearMotionTarget(MachineContext* context);
int CopyMotionTarget(MachineContext* context, double out[4]);

// The machine position of every axis (out holds four values; axes beyond the count give 0).
void GetMachinePosition(MachineContext* context, double* out);
// "in" or "mm" by the context's units.
const char* UnitAbbrevText(MachineContext* context);

// The block handlers' view of their untyped context argument.
inline MachineContext* AsContext(void* context) { return static_cast<MachineContext*>(context); }
// A verification or a runtime estimate is running: nothing may reach the machine.
inline bool IsVerifyOrEstimate(const MachineContext* context)
{
    return (context->flags.load() & (kFlagVerify | kFlagEstimate)) != 0;
}
// The context's clock (the system clock when none is set) and its time since the clock's epoch.
plat::Clock& ContextClock(MachineContext* context);
int64_t ContextNowNs(MachineContext* context);
int64_t ContextNowMs(MachineContext* context);

// Set-up and shut-down (core/context/MachineContextSetup.cpp).
int InitMachineContext(MachineContext* context, int type);
int ShutdownMachineContext(MachineContext* context);
