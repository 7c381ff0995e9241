#pragma once
// The interpreter state: the modal and geometric state of a program run that
// the block parser, the block executor, the coordinate transforms, the cutter
// compensation and the motion expansion work on. One zeroed heap record per
// interpreter; InterpReset clears it for a run and keeps what outlives runs.
//
// Records that belong to later layers (program flow, transforms, cutter
// compensation) are kept here as their owners define them.
#include <array>
#include <cstdint>
#include <vector>

#include "core/base/AxisVector.h"
#include "core/base/BitSet256.h"
#include "core/base/TransformRecords.h"
#include "core/language/CompState.h"

struct ParseState;
struct CodeTable;
struct CodeHook;
struct BlockList;

// Option flag bits.
inline constexpr std::uint32_t kInterpVerifying = 0x1;
inline constexpr std::uint32_t kInterpReferenceSet = 0x2;
inline constexpr std::uint32_t kInterpOptionalSkip = 0x4;
inline constexpr std::uint32_t kInterpOptionalStop = 0x8;
inline constexpr std::uint32_t kInterpFourthAxisWarned = 0x40;

// Canned-cycle parameter bits (InterpreterState::cycleFlags).
inline constexpr std::uint32_t kCycleDwellSet = 0x2;
inline constexpr std::uint32_t kCyclePeckSet = 0x4;
inline constexpr std::uint32_t kCycleRSet = 0x8;
inline constexpr std::uint32_t kCycleInitialSet = 0x10;
inline constexpr std::uint32_t kCycleDepthSet = 0x20;

// Transform flag bits.
inline constexpr std::uint32_t kTransformPolar = 0x1;
inline constexpr std::uint32_t kTransformScaling = 0x2;
inline constexpr std::uint32_t kTransformRotation = 0x4;

// Tool-length offset modes.
inline constexpr std::int32_t kLengthOffsetNone = 0;
inline constexpr std::int32_t kLengthOffsetMinus = 1;
inline constexpr std::int32_t kLengthOffsetPlus = 2;
inline constexpr std::int32_t kLengthOffsetByTool = 3;

// Tools 0 .. 20 have table entries.
inline constexpr int kInterpToolEntries = 21;
inline constexpr int kInterpTextSize = 128;

// The program-flow record: which line is read next and the repeat pass of the
// running program or sub-program. The label table and sub-program stack join it.
struct ProgramFlowRecord {
  std::int32_t depth = 0;         // sub-program stack entries in use
  std::int32_t currentLine = 0;   // the line being read
  std::int32_t nextLine = 0;      // the line read next
  std::int32_t pass = 1;          // repeat pass of the current level, from 1
  std::int32_t inSubProgram = 0;  // nonzero while a sub-program runs
  void* tables = nullptr;         // label table and sub-program stack; outlive a run
};

// Cutter compensation as the executor sees it; the mode comes first. The pipeline's own state is
// InterpreterState::compensation (core/language/CompState.h).
struct CutterCompState {
  std::int32_t mode = 0;   // 0 off, 1 left, 2 right
  std::int32_t plane = 0;  // plane compensation was started in
};

// Polar, scaling and rotation records.
struct TransformState {
  std::array<double, kMaxAxes> scaleFactors{1, 1, 1, 1};
  std::array<double, kMaxAxes> defaultScaleFactors{1, 1, 1, 1};
  PolarRecord polar;
  ScalingRecord scaling;
  RotationRecord rotation;
};

struct InterpreterState {
  ParseState* parseState = nullptr;
  CodeTable* codeTable = nullptr;
  std::array<char, kInterpTextSize> lineText{};  // the current line, at most 127 characters

  // Canned cycle.
  std::int32_t cycleCode = 0;
  double cycleDwell = 0, cyclePeck = 0, cycleR = 0, cycleInitial = 0, cycleDepth = 0;
  std::uint32_t cycleFlags = 0;

  std::int32_t arcModeFlag = 0;  // 1: arcs to the controller whole; 0: broken into segments
  std::int32_t wholeArcsAllowed = 0;  // 1: the controller runs whole arcs, so M50 may send them so
  double arcResolution = 1;      // never 0
  std::array<double, kMaxAxes> arcCentre{};

  CutterCompState comp;
  CompState compensation;       // the offset path in the block pipeline (core/engine/CutterCompensation.h)
  std::int32_t dGiven = 0;      // a D word was given in this run
  std::int32_t rotaryMode = 0;  // G group 5
  std::int32_t units = 0;       // 0 inch, 1 millimetre
  ProgramFlowRecord flow;

  std::int32_t coordSystem = 0;
  std::vector<std::array<double, kMaxAxes>> coordSystems;  // outlives a run
  std::int32_t coordSystemCount = 0;
  std::array<double, kMaxAxes> g92Offset{};
  std::array<double, kMaxAxes> totalOffset{};  // coordinate system + G92 + tool length
  std::uint8_t toolOffsetAxes = 0x4;           // Z on the mills; X and Z on the lathes
  std::array<double, kMaxAxes> lengthOffset{};
  std::int32_t lengthOffsetMode = 0;
  double feed = 0;                             // inch per minute, always positive
  std::array<double, kMaxAxes> position{};     // machine coordinates
  std::uint32_t transformFlags = 0;
  TransformState transforms;
  BitSet256 outputs{};
  std::int32_t spindleState = 0;               // 0 off, 1 clockwise, 2 counter-clockwise
  double spindleSpeed = 0;
  std::int32_t highestTool = 0;
  double partRadius = 0;
  std::int32_t dNumber = 0, hNumber = 0;
  std::int32_t currentTool = 0;
  std::int32_t axisCount = 0;
  std::uint8_t axisMask = 0;
  std::array<double, kMaxAxes> blockStart{};
  const std::vector<double>* offsetRegisters = nullptr;  // the machine's; outlive a run
  // Tool tables: entry t for tool t; outlive a run.
  std::array<std::array<double, kMaxAxes>, kInterpToolEntries>* toolOffsets = nullptr;
  std::array<double, kInterpToolEntries>* toolDiameters = nullptr;
  const std::vector<CodeHook>* codeHooks = nullptr;
  std::uint32_t optionFlags = 0;
  AxisVector intermediatePoint{};
  double refTolerance = 0;
  std::int32_t compBufferWarned = 0;
  std::int32_t toolChangeField1 = 0, toolChangeField2 = 0;
};

InterpreterState* NewInterpreterState();  // null when memory runs out
void FreeInterpreterState(InterpreterState* state);  // with its tool tables

// Merges the default modal codes into the parse state, clears the whole state
// and restores what outlives a run (parse state, code table, tool tables, flow
// tables, coordinate-system table, allocated here when missing, and its count).
void InterpReset(InterpreterState& state);

ParseState* InterpGetParseState(InterpreterState& state);
void InterpSetLineText(InterpreterState& state, const char* text);
const char* InterpGetLineText(const InterpreterState& state);
void InterpGetPosition(const InterpreterState& state, double out[kMaxAxes]);
void InterpSetPosition(InterpreterState& state, const double values[kMaxAxes]);
void InterpUpdatePosition(InterpreterState& state, const AxisVector& vector);
void InterpGetBlockStart(const InterpreterState& state, double out[kMaxAxes]);
void InterpSetBlockStart(InterpreterState& state, const double values[kMaxAxes]);
void InterpSetAxisCount(InterpreterState& state, int count);
int InterpGetAxisCount(const InterpreterState& state);
unsigned InterpGetAxisMask(const InterpreterState& state);
int InterpSetFeed(InterpreterState& state, double feed);            // 1035 when feed <= 0
double InterpGetFeed(const InterpreterState& state);
int InterpSetArcResolution(InterpreterState& state, double value);  // 1036 when 0
double InterpGetArcResolution(const InterpreterState& state);
void InterpSetD(InterpreterState& state, int d);
int InterpGetD(const InterpreterState& state);
void InterpSetH(InterpreterState& state, int h);
int InterpGetH(const InterpreterState& state);
void InterpSetArcCenter(InterpreterState& state, const double values[kMaxAxes]);
void InterpGetArcCenter(const InterpreterState& state, double out[kMaxAxes]);
void InterpSetArcModeFlag(InterpreterState& state, int flag);
int InterpGetArcModeFlag(const InterpreterState& state);
ProgramFlowRecord& InterpGetFlowRecord(InterpreterState& state);
int InterpGetCurrentLine(const InterpreterState& state);
// n >= 0: offset register n; n < 0: diameter offset of tool -n. 0 outside the tables.
double InterpOffsetValue(const InterpreterState& state, int n);
double InterpToolOffsetZ(const InterpreterState& state, int tool);
// n >= 0: offset register n; n < 0: InterpToolOffsetZ of tool -n - 1.
double InterpLengthOffsetValue(const InterpreterState& state, int n);
// True when n names an offset register, or (negative) a tool of the tables.
bool InterpOffsetNumberValid(const InterpreterState& state, int n);
void InterpCancelCycle(InterpreterState& state);
void InterpSetCycleDwell(InterpreterState& state, double value);
void InterpSetCyclePeck(InterpreterState& state, double value);
void InterpSetCycleR(InterpreterState& state, double value);
void InterpSetCycleInitial(InterpreterState& state, double value);
void InterpSetCycleDepth(InterpreterState& state, double value);
double InterpGetCycleR(const InterpreterState& state);
double InterpGetCycleInitial(const InterpreterState& state);
void InterpSetCodeHooks(InterpreterState& state, const std::vector<CodeHook>* hooks);
// The function of the first hook {group index, bit} in the list; null when none.
using InterpCodeHookFunction = int (*)(int phase, InterpreterState* state, BlockList* output);
InterpCodeHookFunction InterpFindCodeHook(const InterpreterState& state, int groupIndex, int bit);
// Stores the vector's axes into the intermediate point; the vector receives the whole stored point.
void InterpSetIntermediatePoint(InterpreterState& state, AxisVector& vector);
void InterpGetIntermediatePoint(const InterpreterState& state, AxisVector& out);
void InterpSetRefTolerance(InterpreterState& state, double value);
double InterpGetRefTolerance(const InterpreterState& state);
void InterpSetOutputBit(InterpreterState& state, int n, bool on);
