/*
 * Creates, resets and frees the record of a program run and gives access to its members. The
 * functions keep no state of their own. Beyond plain reads and writes they guard rules such as a
 * feed above zero, an axis mask that fits the axis count, and a flag bit for each cycle parameter
 * given. Offset lookups take one signed number: zero and up means a register, below zero a tool.
 */
#include "core/language/InterpreterState.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/base/EngineErrors.h"
#include "core/base/GeomLib.h"
#include "core/context/MachineContext.h"
#include "core/language/ParseState.h"

InterpreterState* NewInterpreterState()
{
  // The tool tables are separate heap blocks that start at zero. If either allocation fails,
  // FreeInterpreterState releases whatever was obtained, since deleting null does nothing.
  auto* state = new (std::nothrow) InterpreterState();
  if (!state) return nullptr;
  state->toolOffsets = new (std::nothrow) std::array<std::array<double, kMaxAxes>, kInterpToolEntries>{};
  state->toolDiameters = new (std::nothrow) std::array<double, kInterpToolEntries>{};
  if (!state->toolOffsets || !state->toolDiameters) {
    FreeInterpreterState(state);
    return nullptr;
  }
  return state;
}

// Deletes just the record and its two tool tables; parseState, codeTable, flow.tables,
// offsetRegisters and codeHooks are left alone.
void FreeInterpreterState(InterpreterState* state)
{
  if (!state) return;
  delete state->toolOffsets;
  delete state->toolDiameters;
  delete state;
}

// Builds a fresh record and moves it over the old one, so a member not copied below falls back to
// its initialiser in the header. A new member that must outlive a run needs its own line here.
void InterpReset(InterpreterState& state)
{
  if (state.parseState) {
    ModalSettings defaults;
    GetDefaultModalSettings(&defaults);
    MergeModalSettings(*state.parseState, defaults);
  }
  InterpreterState kept;
  kept.parseState = state.parseState;
  kept.codeTable = state.codeTable;
  kept.toolOffsets = state.toolOffsets;
  kept.toolDiameters = state.toolDiameters;
  kept.flow.tables = state.flow.tables;
  kept.coordSystems = std::move(state.coordSystems);
  kept.coordSystemCount = state.coordSystemCount;
  // One row is kept even for a count of 0, so that coordSystem, which is 0 after a reset, names an
  // existing row. The table only grows, and added rows are zero.
  const int rows = kept.coordSystemCount > 0 ? kept.coordSystemCount : 1;
  if (kept.coordSystems.size() < static_cast<size_t>(rows)) kept.coordSystems.resize(rows);
  state = std::move(kept);
}

ParseState* InterpGetParseState(InterpreterState& state) { return state.parseState; }

void InterpSetLineText(InterpreterState& state, const char* text)
{
  // Null gives an empty line, and longer text is cut at 127 characters to leave room for the
  // terminator.
  const size_t n = text ? strnlen(text, kInterpTextSize - 1) : 0;
  if (n) std::memcpy(state.lineText.data(), text, n);
  state.lineText[n] = '\0';
}

const char* InterpGetLineText(const InterpreterState& state) { return state.lineText.data(); }

void InterpGetPosition(const InterpreterState& state, double out[kMaxAxes])
{
  for (int i = 0; i < kMaxAxes; ++i) out[i] = state.position[i];
}

void InterpSetPosition(InterpreterState& state, const double values[kMaxAxes])
{
  for (int i = 0; i < kMaxAxes; ++i) state.position[i] = values[i];
}

void InterpUpdatePosition(InterpreterState& state, const AxisVector& vector)
{
  for (int i = 0; i < kMaxAxes; ++i)
    if (vector.mask & (1u << i)) state.position[i] = vector.values[i];
}

void InterpGetBlockStart(const InterpreterState& state, double out[kMaxAxes])
{
  for (int i = 0; i < kMaxAxes; ++i) out[i] = state.blockStart[i];
}

void InterpSetBlockStart(InterpreterState& state, const double values[kMaxAxes])
{
  for (int i = 0; i < kMaxAxes; ++i) state.blockStart[i] = values[i];
}

void InterpSetAxisCount(InterpreterState& state, int count)
{
  if (count < 0) count = 0;
  if (count > kMaxAxes) count = kMaxAxes;
  state.axisCount = count;
  // One low bit per axis: a count of 3 gives mask 0x7.
  state.axisMask = static_cast<std::uint8_t>((1u << count) - 1);
}

int InterpGetAxisCount(const InterpreterState& state) { return state.axisCount; }
unsigned InterpGetAxisMask(const InterpreterState& state) { return state.axisMask; }

// A refused feed leaves the old one in place; after InterpReset that is 0 until a feed is
// accepted.
int InterpSetFeed(InterpreterState& state, double feed)
{
  // A NaN feed is as invalid as a negative one.
  if (!(feed > 0)) return ErrInvalidFeed;
  state.feed = feed;
  return 0;
}

double InterpGetFeed(const InterpreterState& state) { return state.feed; }

int InterpSetArcResolution(InterpreterState& state, double value)
{
  if (value == 0 || std::isnan(value)) return ErrArcResolution;
  state.arcResolution = value;
  return 0;
}

double InterpGetArcResolution(const InterpreterState& state) { return state.arcResolution; }
void InterpSetD(InterpreterState& state, int d) { state.dNumber = d; }
int InterpGetD(const InterpreterState& state) { return state.dNumber; }
void InterpSetH(InterpreterState& state, int h) { state.hNumber = h; }
int InterpGetH(const InterpreterState& state) { return state.hNumber; }

void InterpSetArcCenter(InterpreterState& state, const double values[kMaxAxes])
{
  for (int i = 0; i < kMaxAxes; ++i) state.arcCentre[i] = values[i];
}

void InterpGetArcCenter(const InterpreterState& state, double out[kMaxAxes])
{
  for (int i = 0; i < kMaxAxes; ++i) out[i] = state.arcCentre[i];
}

void InterpSetArcModeFlag(InterpreterState& state, int flag) { state.arcModeFlag = flag; }
int InterpGetArcModeFlag(const InterpreterState& state) { return state.arcModeFlag; }
ProgramFlowRecord& InterpGetFlowRecord(InterpreterState& state) { return state.flow; }
int InterpGetCurrentLine(const InterpreterState& state) { return state.flow.currentLine; }

// A tool must lie within the table and not exceed highestTool: with highestTool 3, -3 is valid and
// -5 is not. InterpOffsetValue checks the table alone.
bool InterpOffsetNumberValid(const InterpreterState& state, int n)
{
  if (n >= 0) return state.offsetRegisters && static_cast<size_t>(n) < state.offsetRegisters->size();
  return -n < kInterpToolEntries && -n <= state.highestTool;
}

double InterpOffsetValue(const InterpreterState& state, int n)
{
  if (n >= 0) {
    if (!state.offsetRegisters || static_cast<size_t>(n) >= state.offsetRegisters->size()) return 0;
    return (*state.offsetRegisters)[n];
  }
  // The bound is tested before n is negated, so the index runs from 1 to 20; -5 reads entry 5.
  if (!state.toolDiameters || n <= -kInterpToolEntries) return 0;
  return (*state.toolDiameters)[-n];
}

double InterpToolOffsetZ(const InterpreterState& state, int tool)
{
  if (!state.toolOffsets || tool < 0 || tool >= kInterpToolEntries) return 0;
  return (*state.toolOffsets)[tool][2];
}

// Tools are shifted by one here so that a negative n can name tool 0: -1 reads tool 0 and -5 reads
// tool 4, whereas InterpOffsetValue reads entry 5 for -5.
double InterpLengthOffsetValue(const InterpreterState& state, int n)
{
  if (n >= 0) return InterpOffsetValue(state, n);
  return InterpToolOffsetZ(state, -n - 1);
}

// Also clears the code and mask bit of group 9 in the parse state, so the group no longer counts
// as given. The parameter values stay in the record, but with cycleFlags at 0 they count as not
// set.
void InterpCancelCycle(InterpreterState& state)
{
  if (state.parseState) {
    state.parseState->gCodes[9] = 0;
    state.parseState->gGroupMask &= ~(1u << 9);
  }
  state.cycleFlags = 0;
  state.cycleCode = 0;
}

// The flag bit tells a given value of 0 from one that was never set; the setters below work alike.
void InterpSetCycleDwell(InterpreterState& state, double value) { state.cycleDwell = value; state.cycleFlags |= kCycleDwellSet; }
void InterpSetCyclePeck(InterpreterState& state, double value) { state.cyclePeck = value; state.cycleFlags |= kCyclePeckSet; }
void InterpSetCycleR(InterpreterState& state, double value) { state.cycleR = value; state.cycleFlags |= kCycleRSet; }
void InterpSetCycleInitial(InterpreterState& state, double value) { state.cycleInitial = value; state.cycleFlags |= kCycleInitialSet; }
void InterpSetCycleDepth(InterpreterState& state, double value) { state.cycleDepth = value; state.cycleFlags |= kCycleDepthSet; }
double InterpGetCycleR(const InterpreterState& state) { return state.cycleR; }
double InterpGetCycleInitial(const InterpreterState& state) { return state.cycleInitial; }

// Keeps only the pointer, so the list must live as long as it is installed.
void InterpSetCodeHooks(InterpreterState& state, const std::vector<CodeHook>* hooks) { state.codeHooks = hooks; }

InterpCodeHookFunction InterpFindCodeHook(const InterpreterState& state, int groupIndex, int bit)
{
  if (!state.codeHooks) return nullptr;
  for (const CodeHook& hook : *state.codeHooks)
    if (hook.type == groupIndex && hook.code == bit) return hook.function;
  return nullptr;
}

// Adds the new axes to those already stored: with axis 0 stored and axis 1 coming in, both end up
// with mask 0x3. The new vector's kind then applies to all stored axes, and its mask bits above
// the low four are dropped.
void InterpSetIntermediatePoint(InterpreterState& state, AxisVector& vector)
{
  for (int i = 0; i < kMaxAxes; ++i)
    if (vector.mask & (1u << i)) state.intermediatePoint.values[i] = vector.values[i];
  state.intermediatePoint.mask = static_cast<std::uint8_t>(state.intermediatePoint.mask | (vector.mask & 0xF));
  state.intermediatePoint.kind = vector.kind;
  vector = state.intermediatePoint;
}

void InterpGetIntermediatePoint(const InterpreterState& state, AxisVector& out) { out = state.intermediatePoint; }
void InterpSetRefTolerance(InterpreterState& state, double value) { state.refTolerance = std::fabs(value); }
double InterpGetRefTolerance(const InterpreterState& state) { return state.refTolerance; }

void InterpSetOutputBit(InterpreterState& state, int n, bool on)
{
  // Numbers outside 0 to 255 are ignored without an error.
  if (n >= 0 && n < 256) state.outputs.SetBit(n, on);
}
