/*
 * Turns one parsed program line into command blocks, appended to a list in the order they are to
 * run, and keeps the interpreter state in step. ExecuteBlock drives it in a fixed sequence: texts
 * and settings, feed and speed, outputs on, program flow, G groups, motion, outputs off, with code
 * hooks between. The steps share the parse state, where a word taken by one step is gone for later
 * ones, and the interpreter's position, compensation and cycle data. Coordinate conversion and
 * some groups go through a table of service functions. An error normally ends the line at once;
 * feed and transform errors wait until its end.
 */
#include "core/engine/BlockExecutor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/base/CommandBlock.h"
#include "core/base/EngineErrors.h"
#include "core/base/GeomLib.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"

namespace {

// Outputs and inputs are numbered 0 to 255 from here on; H words in the program count from 1.
constexpr int kOutputCount = 256;

// Shared by all lines and filled through GetExecutorServices. Entries are tested before they are
// called: a missing conversion gives ErrUnknown, while a missing tool length, cycle or arc centre
// entry falls back to the function in this file.
ExecutorServices g_services;

// What the steps of one line hand to each other. State and parse state are references, so a word
// taken or a position moved in one step is seen by the next.
struct Line {
  InterpreterState& state;
  ParseState& ps;
  BlockList* out;
  double unit;  // inch per program length unit
};

bool Given(const ParseState& ps, char letter) { return LetterGiven(ps, letter); }
// Does not test whether the letter was given; callers ask Given first. The letter must be a
// capital, since it is used as an index from 'A'.
double Value(const ParseState& ps, char letter) { return ps.letters[letter - 'A']; }
// Reads a letter's value and clears it, so later steps of the line do not act on it again.
double Take(ParseState& ps, char letter) { return TakeWordValue(ps, letter - 'A'); }
bool GGiven(const ParseState& ps, int group) { return (ps.gGroupMask >> group) & 1u; }
bool MGiven(const ParseState& ps, int group) { return (ps.mGroupMask >> group) & 1u; }
// Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. The clamp comes first because converting a
// double outside the range of int is undefined.
int Whole(double v) { return static_cast<int>(std::trunc(std::clamp(v, -2.0e9, 2.0e9))); }
bool NearlyEqual(double a, double b) { return std::fabs(a - b) <= GetTolerance(); }
bool CompActive(const InterpreterState& s) { return s.comp.mode != 0; }

// Takes over the block: if the list cannot hold it, it is freed here, so a caller must not touch
// it after a failure. A null block counts as a failed allocation, which lets callers pass the
// result of a New...Block call straight in.
int Append(BlockList* out, CommandBlock* block)
{
  if (!block) return ErrOutOfMemory;
  if (!AddBlockToList(out, block)) {
    FreeBlock(block);
    return ErrOutOfMemory;
  }
  return 0;
}

int AppendKind(BlockList* out, int kind) { return Append(out, AllocBlock(kind)); }

// Lengths are taken in inches: millimetre words shrink by 25.4 on the linear axes.
void ToInch(const Line& l, AxisVector& v, bool fourthToo = false)
{
  // The fourth axis keeps its value unless the caller asks for it, as MachineRapid does.
  for (int i = 0; i < kMaxAxes; ++i)
    if ((v.mask & (1u << i)) && (i < 3 || fourthToo)) v.values[i] *= l.unit;
}

// The same for a point that goes through the polar step: a polar angle is in degrees, not a length.
void ToInchThroughPolar(const Line& l, AxisVector& v)
{
  const InterpreterState& s = l.state;
  // -1 matches no axis, so without polar coordinates the three linear axes are all scaled.
  const int angleAxis = (s.transformFlags & kTransformPolar) ? s.transforms.polar.angleAxis : -1;
  for (int i = 0; i < 3; ++i)
    if ((v.mask & (1u << i)) && i != angleAxis) v.values[i] *= l.unit;
}

// Changes v in place. Without a conversion service this is an error, so unconverted values never
// pass for machine coordinates.
int Convert(InterpreterState& s, AxisVector& v)
{
  return g_services.toMachineCoords ? g_services.toMachineCoords(s, v) : ErrUnknown;
}

// For centre and compensation vectors: their words are lengths along the axes even while end
// points are given as radius and angle.
int ConvertNoPolar(InterpreterState& s, AxisVector& v)
{
  return g_services.toMachineCoordsNoPolar ? g_services.toMachineCoordsNoPolar(s, v) : ErrUnknown;
}

// Code 1 names its output by H, so H5 is output 4, and without H it is output 3; code 3 is output
// 1. H0 gives -1, so callers check the range before they touch the output bits.
int OutputNumber(const ParseState& ps, int code)
{
  if (code == 1) return Given(ps, 'H') ? Whole(Value(ps, 'H')) - 1 : 3;
  return code - 2;
}

// Code hooks of M groups 11 (index 0) and 12 (index 1) for one phase.
int RunHooks(Line& l, int phase)
{
  for (int index = 0; index < 2; ++index) {
    const int group = index == 0 ? kMGroupHooks : kMGroupHooks2;
    if (!MGiven(l.ps, group)) continue;
    for (int bit = 0; bit < 16; ++bit) {
      // For these two groups mCodes holds one bit for each code, not a code number, so several
      // hook codes can stand on one line.
      const auto bits = static_cast<std::uint32_t>(l.ps.mCodes[group]);
      if (!(bits & (1u << bit))) continue;
      InterpCodeHookFunction hook = InterpFindCodeHook(l.state, index, bit);
      if (!hook) continue;
      const int result = hook(phase, &l.state, l.out);
      if (result == HookDone) {
        // A finished hook loses its bit and is not called in the later phases of this line. A
        // result of 0 leaves the bit, and the hook is called again in the next phase; other
        // results end the line as errors.
        l.ps.mCodes[group] = static_cast<std::int32_t>(static_cast<std::uint32_t>(l.ps.mCodes[group]) & ~(1u << bit));
      } else if (result != 0) {
        return result;
      }
    }
  }
  return 0;
}

// Copies text[from, to) cut at 127 characters into a block-sized buffer.
void CopyText(char (&dest)[kBlockTextSize], const char* from, size_t length)
{
  length = std::min(length, static_cast<size_t>(kBlockTextSize - 1));
  std::memcpy(dest, from, length);
  dest[length] = '\0';
}

int ProgramEndAndTexts(Line& l)
{
  const char* text = InterpGetLineText(l.state);
  switch (l.ps.mCodes[3]) {
    case 0: {
      // Compensation is flushed before the chain block so that its held moves come out first. The
      // interpreter's mode stays as it was, and the compensation mode block after the barrier puts
      // the pipeline back in step with it.
      if (CompActive(l.state)) {
        if (int e = AppendKind(l.out, BlockCompFlush)) return e;
        if (int e = Append(l.out, NewMessageBlock(kMessageStopOnWarning | kMessageWait,
                                                  "Warning! Cutter Comp should be cancelled before Program End", 1)))
          return e;
      }
      if (int e = Append(l.out, NewChainBlock(InterpGetCurrentLine(l.state) + 1))) return e;
      if (int e = AppendKind(l.out, BlockBarrier)) return e;
      if (CompActive(l.state)) return Append(l.out, NewCompModeBlock(l.state.comp.mode));
      return 0;
    }
    case 1:
    case 4: {
      // The run log block gets the text from the opening parenthesis on, and a closing one must
      // follow it somewhere. Code 4 differs from code 1 only in the flag passed along.
      const char* open = std::strchr(text, '(');
      if (!open || !std::strchr(open, ')')) return ErrM22Format;
      return Append(l.out, NewRunLogBlock(open, l.ps.mCodes[3] == 4 ? 1 : 0));
    }
    case 2: {
      // The line's first character is skipped, then blanks. If nothing is left, no block is made
      // and that is no error.
      const char* p = *text ? text + 1 : text;
      while (*p == ' ' || *p == '\t') ++p;
      if (!*p) return 0;
      return Append(l.out, NewTextBlock(p));
    }
    default:
      return ErrUnknownCode;
  }
}

// Makes a message block from the text between parentheses, looking at the first 159 characters.
// Leading ~ and ^ marks, in either order, become flags: (~^Check) gives both flags, value 2 and
// the text Check, while (^Check) gives the wait flag and value 1. Without a closing parenthesis
// the text runs to the end of what was looked at.
int Message(Line& l)
{
  const char* line = InterpGetLineText(l.state);
  const size_t length = strnlen(line, 159);
  const char* end = line + length;
  const char* open = std::find(line, end, '(');
  if (open == end) return ErrInvalidMessage;
  const char* p = open + 1;
  const char* close = std::find(p, end, ')');
  int flags = 0;
  int value = 1;
  while (p < close && (*p == '~' || *p == '^')) {
    if (*p == '~') {
      flags |= kMessageStopOnWarning;
      value = 2;
    } else {
      flags |= kMessageWait;
    }
    ++p;
  }
  char text[kBlockTextSize];
  CopyText(text, p, static_cast<size_t>(close - p));
  // Extra 1 marks a message written by the program.
  return Append(l.out, NewMessageBlock(flags, text, value, 1));
}

int Settings(Line& l)
{
  switch (l.ps.mCodes[7]) {
    case 0:
      if (l.state.axisCount != 4) return ErrNotInVerifyOr3Axis;
      if (!Given(l.ps, 'R')) return ErrNeedPartRadius;
      l.state.partRadius = Value(l.ps, 'R') * l.unit;
      return 0;
    case 1:
      return Message(l);
    case 2: {
      SoundRequest request{};
      if (int e = ParseSoundCommand(InterpGetLineText(l.state), request)) return e;
      CommandBlock* block = NewSoundBlock(request.flags, request.file);
      // The number and track are filled in afterwards because NewSoundBlock takes just flags and
      // file. A null block is left for Append to report.
      if (block) {
        block->sound.number = request.number;
        block->sound.track = request.track;
      }
      return Append(l.out, block);
    }
    default:
      return ErrUnknownCode;
  }
}

// Runs before the line's motion, while SwitchOff runs after it, so on a line with both an output
// and a move the output goes on before the move or off after it. The spindle state and output bits
// are updated here as the block is made, not when it runs.
int SwitchOn(Line& l)
{
  const int code = l.ps.mCodes[1];
  if (code == 0) return Append(l.out, NewOutputSyncBlock(1));
  if (code == 10 || code == 11) {
    l.state.spindleState = code == 10 ? 1 : 2;
    return Append(l.out, NewSpindleWaitBlock(l.state.spindleState));
  }
  const int n = OutputNumber(l.ps, code);
  // An output outside the set still makes its block; the queue-time check drops it.
  if (n >= 0 && n < kOutputCount) InterpSetOutputBit(l.state, n, true);
  return Append(l.out, NewOutputBlock(BlockOutputOn, n));
}

int SwitchOff(Line& l)
{
  const int code = l.ps.mCodes[2];
  if (code == 0) return Append(l.out, NewOutputSyncBlock(0));
  if (code == 10) {
    l.state.spindleState = 0;
    return Append(l.out, NewSpindleWaitBlock(0));
  }
  const int n = OutputNumber(l.ps, code);
  if (n >= 0 && n < kOutputCount) InterpSetOutputBit(l.state, n, false);
  return Append(l.out, NewOutputBlock(BlockOutputOff, n));
}

int ProgramFlow(Line& l)
{
  const int line = InterpGetCurrentLine(l.state);
  switch (l.ps.mCodes[0]) {
    case 0:
      return AppendKind(l.out, BlockEndOfText);
    case 1: {
      CommandBlock* block = AllocBlock(BlockProgramStop);
      // Q counts as 1 within the tolerance, so a computed value that is off by rounding still sets
      // the flag.
      if (block) block->programStop.sync = Given(l.ps, 'Q') && NearlyEqual(Value(l.ps, 'Q'), 1.0) ? 1 : 0;
      return Append(l.out, block);
    }
    case 2:
      if (!Given(l.ps, 'P')) return ErrNoSubprogram;
      // L is taken, not just read: ExecuteBlock treats an L still present near the end of the line
      // as the arc resolution, and a repeat count must not end up there.
      return Append(l.out, NewSubCallBlock(line, Whole(Value(l.ps, 'P')),
                                           Given(l.ps, 'L') ? Whole(Take(l.ps, 'L')) : 1));
    case 3:
      if (!Given(l.ps, 'P')) return AppendKind(l.out, BlockSubReturn);
      if (Given(l.ps, 'H')) {
        // The sign of H chooses the input state that branches and its size the input: H5 tests
        // input 4 for on, H-5 the same input for off. H0 gives -1 and is refused.
        const int h = Whole(Value(l.ps, 'H'));
        const int input = std::abs(h) - 1;
        if (input < 0 || input >= kOutputCount) return ErrUnknownAddress;
        return Append(l.out, NewInputBranchBlock(Whole(Value(l.ps, 'P')), input, h > 0 ? 1 : 0));
      }
      return Append(l.out, NewGotoBlock(Whole(Value(l.ps, 'P'))));
    case 4:
      // -1 tells the block that no L was given, which keeps it apart from L0.
      return Append(l.out, NewProgramEndBlock(line, Given(l.ps, 'L') ? Whole(Take(l.ps, 'L')) : -1));
    default:
      return ErrUnknownCode;
  }
}

// --- G groups ---------------------------------------------------------------------------------

bool MovesInPlane(const ParseState& ps, int plane) { return (ps.endPointMask & PlaneAxisMask(plane)) != 0; }

// Starts, changes or cancels cutter compensation. Codes 1 and 2 are left and right, 0 cancels. The
// D word is handled first because D0 while compensation is active turns the line into a cancel
// whatever code it names. It is called for group 7, and by ExecuteBlock for a D0 without that
// group.
int Compensation(Line& l)
{
  InterpreterState& s = l.state;
  ParseState& ps = l.ps;
  int code = ps.gCodes[7];
  const int plane = ps.gCodes[2];
  bool newD = false;
  if (Given(ps, 'D')) {
    const int d = Whole(Take(ps, 'D'));
    if (!InterpOffsetNumberValid(s, d) || d < 0) return ErrUnknownAddress;
    InterpSetD(s, d);
    s.dGiven = 1;
    newD = d != 0;
    if (d == 0 && CompActive(s)) code = 0;
  } else if (!s.dGiven) {
    if (s.dNumber == 0 && (code == 1 || code == 2)) return ErrCompNeedsD;
  } else {
    InterpSetD(s, 0);
    if (CompActive(s)) code = 0;
  }
  if (code == 1 || code == 2) {
    const bool ijk = ps.centreMask != 0;
    // The same side again without a vector needs no new start: a new nonzero D just changes the
    // offset number, and otherwise nothing is made.
    if (s.comp.mode == code && !ijk) return newD ? Append(l.out, NewModeBlock(s.dNumber)) : 0;
    if (CompActive(s) && plane != s.comp.plane) return ErrPlaneChangeInComp;
    AxisVector vector{};
    int hasVector = 0;
    if (ijk) {
      // A start vector needs a move in the plane. The mask is cleared as well as the vector
      // ignored, or Motion would take the I, J or K words for an arc centre when an arc mode is in
      // force.
      if (!CompActive(s) && !MovesInPlane(ps, plane)) {
        if (int e = Append(l.out, NewMessageBlock(0, "Warning! Vector ignored - no move specified", 1))) return e;
        ps.centreMask = 0;
      } else {
        TakeArcCentre(ps, vector);
        vector.mask &= static_cast<std::uint8_t>(PlaneAxisMask(plane));
        SetAxisVector(&vector, vector.values, vector.mask, CoordIncremental);
        ToInch(l, vector);
        if (int e = ConvertNoPolar(s, vector)) return e;
        // The conversion answers with a point, and the block needs a vector, so the block start
        // comes off again: a converted 2.5 from a start of 2 leaves 0.5.
        for (int i = 0; i < kMaxAxes; ++i)
          if (vector.mask & (1u << i)) vector.values[i] -= s.blockStart[i];
        hasVector = vector.mask != 0;
      }
    }
    if (int e = Append(l.out, NewCompBlock(code == 1 ? BlockCompLeft : BlockCompRight, &vector, s.dNumber, hasVector,
                                           plane)))
      return e;
    // Mode and plane change after the block is in the list, so a failed append leaves the state
    // describing the compensation that is still running.
    s.comp.mode = code;
    s.comp.plane = plane;
    return 0;
  }
  if (code != 0) return ErrUnknownCode;
  if (!CompActive(s)) return 0;
  // The cancel works in the plane where compensation began, which may differ from the plane this
  // line has in force.
  const int compPlane = s.comp.plane;
  const bool moves = MovesInPlane(ps, compPlane);
  AxisVector vector{};
  if (moves && ps.centreMask) {
    TakeArcCentre(ps, vector);
    vector.mask &= static_cast<std::uint8_t>(PlaneAxisMask(compPlane));
    SetAxisVector(&vector, vector.values, vector.mask, CoordIncremental);
    ToInch(l, vector);
    if (int e = ConvertNoPolar(s, vector)) return e;
  }
  // Unlike at the start, the converted vector goes into the block as it is, with the block start
  // beside it. Without a vector the block gets null.
  if (int e = Append(l.out, NewCompLeadBlock(moves ? 1 : 0, 0, vector.mask ? &vector : nullptr, s.blockStart.data()))) return e;
  s.comp.mode = 0;
  if (moves) return 0;
  // Without a move in the plane the compensation pipeline still needs a segment to finish at the current point.
  AxisVector target{};
  SetAxisVector(&target, s.blockStart.data(), static_cast<unsigned>(PlaneAxisMask(compPlane)), CoordMachine);
  double from[kMaxAxes];
  for (int i = 0; i < kMaxAxes; ++i) from[i] = s.blockStart[i];
  // The made-up segment must have a length and a direction, so it starts one inch back on the
  // plane's first axis: at 3 on that axis it runs from 2 to 3. It ends on the current point, so
  // the interpreter's position needs no update.
  from[PlaneFirstAxis(compPlane)] -= 1.0;
  CommandBlock* move = ps.gCodes[1] != 0 ? NewFeedMoveBlock(&target, InterpGetFeed(s), from)
                                         : NewRapidMoveBlock(&target, from);
  return Append(l.out, move);
}

// Scaling to inches comes before the conversion, because the interpreter keeps its positions in
// inches.
int TakeConvertedEndPoint(Line& l, AxisVector& point)
{
  TakeEndPoint(l.ps, point);
  ToInchThroughPolar(l, point);
  return Convert(l.state, point);
}

// Code 7 checks against the reference and needs it to have been set before; code 8 returns to it
// and marks it as set. Both store the line's point as the intermediate point that
// ReturnThroughIntermediate uses later.
int ReferenceCheckOrReturn(Line& l, int code)
{
  InterpreterState& s = l.state;
  AxisVector point{};
  if (int e = TakeConvertedEndPoint(l, point)) return e;
  InterpSetIntermediatePoint(s, point);
  double tolerance = 0;
  if (code == 7) {
    if (!(s.optionFlags & kInterpReferenceSet)) return ErrRefPointNotSet;
    // L is a length here, used without its sign, and is taken so that it does not become the arc
    // resolution at the end of the line.
    tolerance = Given(l.ps, 'L') ? std::fabs(Take(l.ps, 'L')) * l.unit : InterpGetRefTolerance(s);
  } else {
    s.optionFlags |= kInterpReferenceSet;
  }
  if (CompActive(s))
    if (int e = AppendKind(l.out, BlockCompFlush)) return e;
  // The block carries the intermediate point with its own axes and, apart, the axes to reference.
  point.kind = CoordMachine;
  // C is read as a bit mask of axes, so C5 means the first and third. Without C, the axes the
  // machine has are all referenced.
  const unsigned mask = Given(l.ps, 'C') ? static_cast<unsigned>(Whole(Value(l.ps, 'C'))) & 0xF : s.axisMask;
  CommandBlock* block = NewReferenceBlock(code == 8 ? 1 : 0, &point, s.blockStart.data(), static_cast<int>(mask),
                                          tolerance);
  if (block && Given(l.ps, 'Q')) block->flags |= kBlockFlagQWord;
  if (int e = Append(l.out, block)) return e;
  if (CompActive(s)) return Append(l.out, NewCompModeBlock(s.comp.mode));
  return 0;
}

int ReturnThroughIntermediate(Line& l)
{
  InterpreterState& s = l.state;
  if (CompActive(s))
    if (int e = AppendKind(l.out, BlockCompFlush)) return e;
  // Kept from before the end point is taken, since it decides which axes pass through the stored
  // point.
  const std::uint8_t named = l.ps.endPointMask;
  AxisVector stored{};
  InterpGetIntermediatePoint(s, stored);
  double from[kMaxAxes];
  InterpGetPosition(s, from);
  // Just the axes named both on this line and in the stored point go through it: with X and Z on
  // the line and X and Y stored, the first rapid moves X alone. With no axis in common there is a
  // single rapid.
  const unsigned through = named & stored.mask & 0xF;
  if (through) {
    AxisVector via{};
    SetAxisVector(&via, stored.values, through, CoordMachine);
    if (int e = Append(l.out, NewRapidMoveBlock(&via, from))) return e;
    InterpUpdatePosition(s, via);
    // Read again so that the second rapid starts where the first one ended.
    InterpGetPosition(s, from);
  }
  AxisVector point{};
  if (int e = TakeConvertedEndPoint(l, point)) return e;
  if (int e = Append(l.out, NewRapidMoveBlock(&point, from))) return e;
  InterpUpdatePosition(s, point);
  if (CompActive(s)) return Append(l.out, NewCompModeBlock(s.comp.mode));
  return 0;
}

// H5 is input 4 waited for on, H-5 the same input off; without H it is input 4, on. H0 gives -1
// and is refused, and then input is left unwritten.
int InputFromH(const ParseState& ps, int* input, int* sense)
{
  int n = 4;
  *sense = 1;
  if (Given(ps, 'H')) {
    const int h = Whole(Value(ps, 'H'));
    n = std::abs(h) - 1;
    if (h < 0) *sense = 0;
  }
  if (n < 0 || n >= kOutputCount) return ErrUnknownAddress;
  *input = n;
  return 0;
}

int SkipMove(Line& l)
{
  InterpreterState& s = l.state;
  if (CompActive(s)) return ErrSkipInComp;
  int input = 0, sense = 1;
  if (int e = InputFromH(l.ps, &input, &sense)) return e;
  AxisVector point{};
  if (int e = TakeConvertedEndPoint(l, point)) return e;
  const bool p = Given(l.ps, 'P');
  // P goes along with a flag that says whether it was given, so that P0 and no P stay different.
  if (int e = Append(l.out, NewSkipMoveBlock(&point, s.blockStart.data(), InterpGetFeed(s), input, sense, p ? 1 : 0,
                                             p ? Whole(Value(l.ps, 'P')) : 0)))
    return e;
  InterpUpdatePosition(s, point);
  return 0;
}

int CornerOffset(Line& l)
{
  InterpreterState& s = l.state;
  if (!CompActive(s)) return ErrG39NotInComp;
  const int plane = s.comp.plane;
  AxisVector vector{};
  // End point words win over I, J and K. The centre words are made incremental whatever the line's
  // mode, as they give a direction from the current point.
  if (l.ps.endPointMask) {
    TakeEndPoint(l.ps, vector);
  } else if (l.ps.centreMask) {
    TakeArcCentre(l.ps, vector);
    SetAxisVector(&vector, vector.values, vector.mask, CoordIncremental);
  } else {
    return ErrCornerNeedsVector;
  }
  ToInchThroughPolar(l, vector);
  if (int e = Convert(s, vector)) return e;
  const unsigned planeMask = static_cast<unsigned>(PlaneAxisMask(plane));
  double values[kMaxAxes] = {};
  // Turns the converted point into a vector from the block start, in the compensation plane; the
  // other axes stay 0 and outside the mask. A point at 4 from a start of 3 gives 1.
  for (int i = 0; i < kMaxAxes; ++i)
    if (planeMask & (1u << i)) values[i] = vector.values[i] - s.blockStart[i];
  SetAxisVector(&vector, values, planeMask, CoordIncremental);
  return Append(l.out, NewCompMoveBlock(&vector, InterpGetArcResolution(s), InterpGetFeed(s),
                                        1 - InterpGetArcModeFlag(s)));
}

int MachineRapid(Line& l)
{
  InterpreterState& s = l.state;
  if (!(s.optionFlags & kInterpReferenceSet)) return ErrRefPointNotSet;
  AxisVector point{};
  TakeEndPoint(l.ps, point);
  // An incremental line makes no move here, and this is no error.
  if ((point.kind & 0xF) == CoordIncremental) return 0;
  if (CompActive(s)) {
    if (int e = AppendKind(l.out, BlockCompFlush)) return e;
    if (int e = Append(l.out, NewMessageBlock(0, "Warning! Cutter Comp should be cancelled before G53", 1))) return e;
  }
  ToInch(l, point, true);
  double values[kMaxAxes];
  // The words go in as machine coordinates without Convert, so work offsets and transforms do not
  // apply. Axes the line does not name hold the current position.
  InterpGetPosition(s, values);
  for (int i = 0; i < kMaxAxes; ++i)
    if (point.mask & (1u << i)) values[i] = point.values[i];
  AxisVector target{};
  SetAxisVector(&target, values, point.mask, CoordMachine);
  if (int e = Append(l.out, NewMachineRapidBlock(&target, s.blockStart.data()))) return e;
  InterpUpdatePosition(s, target);
  if (CompActive(s)) return Append(l.out, NewCompModeBlock(s.comp.mode));
  return 0;
}

int PositionSet(Line& l)
{
  InterpreterState& s = l.state;
  AxisVector point{};
  TakeEndPoint(l.ps, point);
  // The words are absolute even in incremental mode: they say what the current position shall
  // read.
  SetAxisVector(&point, point.values, point.mask, CoordAbsolute);
  ToInchThroughPolar(l, point);
  if (int e = Convert(s, point)) return e;
  if (!g_services.setG92Offset) return ErrUnknown;
  if (int e = g_services.setG92Offset(s, point)) return e;
  AxisVector offsets{};
  SetAxisVector(&offsets, s.g92Offset.data(), s.axisMask, CoordAbsolute);
  if (int e = Append(l.out, NewOffsetBlock(&offsets, s.position.data(), s.totalOffset.data()))) return e;
  if (CompActive(s)) return Append(l.out, NewCompModeBlock(s.comp.mode));
  return 0;
}

int Digitize(Line& l)
{
  InterpreterState& s = l.state;
  if (!(l.ps.endPointMask & kAxisZMask)) return ErrDigitizeNeedsZ;
  AxisVector point{};
  if (int e = TakeConvertedEndPoint(l, point)) return e;
  // The probe goes in two moves: a feed move to the hole position at the present Z, then the
  // probing move from there. From Z1, a line with X2 Z-0.5 first feeds to X2 Z1, then probes to
  // Z-0.5. The position is updated between them because the probe block takes its start from it.
  AxisVector above = point;
  above.values[kAxisZ] = s.position[kAxisZ];
  above.kind = CoordMachine;
  if (int e = Append(l.out, NewFeedMoveBlock(&above, InterpGetFeed(s), s.position.data()))) return e;
  InterpUpdatePosition(s, above);
  CommandBlock* probe = NewMoveToBlock(&point, s.position.data(), InterpGetFeed(s));
  if (probe && Given(l.ps, 'Q') && NearlyEqual(Value(l.ps, 'Q'), 1.0)) probe->flags |= kBlockFlagQWord;
  if (int e = Append(l.out, probe)) return e;
  InterpUpdatePosition(s, point);
  return 0;
}

int NonModal(Line& l)
{
  InterpreterState& s = l.state;
  ParseState& ps = l.ps;
  const int code = ps.gCodes[0];
  switch (code) {
    case 0: {
      // F is a time in seconds on this line: F1.5 gives 1500 milliseconds. The limit of 2.0e6
      // seconds keeps the product at 2.0e9, within int.
      const double seconds = Given(ps, 'F') ? Value(ps, 'F') : 0.0;
      return Append(l.out, NewDwellBlock(static_cast<int>(std::lround(std::clamp(seconds, 0.0, 2.0e6) * 1000.0))));
    }
    case 3: {
      if (!Given(ps, 'L')) return ErrG10NeedsL;
      const int lWord = Whole(Take(ps, 'L'));
      const bool h = Given(ps, 'H'), p = Given(ps, 'P'), r = Given(ps, 'R');
      const int hWord = h ? Whole(Value(ps, 'H')) : 0;
      const double rWord = r ? Value(ps, 'R') : 0.0;
      // The flag bits are computed just to be tested, so that a bad R stops the line before its
      // block is made; the block itself carries the R value.
      if (lWord == 5 && hWord == 2) {
        std::uint32_t bits = 0;
        if (!r) return ErrSetDataCommand;
        if (int e = ProgramFlagBits(rWord, &bits)) return e;
      }
      return Append(l.out, NewOptionBlock(lWord, h, p, r, hWord, p ? Whole(Value(ps, 'P')) : 0, rWord));
    }
    case 7:
    case 8:
      return ReferenceCheckOrReturn(l, code);
    case 9:
      return ReturnThroughIntermediate(l);
    case 11:
      return SkipMove(l);
    case 12:
      return CornerOffset(l);
    case 13:
    case 14:
    case 15:
    case 16:
      // Nothing is made here: PositionOffset applies these codes during Motion. A D on the line is
      // left in place, and ExecuteBlock sets it before the motion, so the move uses the new
      // offset.
      if (CompActive(s)) return ErrMixG45WithComp;
      if (!s.dGiven) {
        if (!Given(ps, 'D')) return ErrCompNeedsD;
        s.dGiven = 1;
      }
      return 0;
    case 18:
      return MachineRapid(l);
    case 20:
      return PositionSet(l);
    case 21:
    case 22: {
      int input = 0, sense = 1;
      if (int e = InputFromH(ps, &input, &sense)) return e;
      // The code itself says whether to wait for on or off, so a negative H has no meaning here.
      if (!sense) return ErrUnknownAddress;
      return Append(l.out, NewInputWaitBlock(code == 21 ? BlockInputWaitOff : BlockInputWaitOn, input));
    }
    case 24:
      return Digitize(l);
    default:
      return ErrUnknownCode;
  }
}

// Units, coordinate system and transforms come before compensation, non-modal codes and cycles,
// because those convert points with whatever is in force at that moment. The order of the steps is
// therefore part of the result.
int GGroups(Line& l, int& remembered)
{
  InterpreterState& s = l.state;
  ParseState& ps = l.ps;
  if (GGiven(ps, 5)) {
    const int code = ps.gCodes[5];
    // Mode 0 is accepted with any number of axes, and so is the mode already in force; a change to
    // another mode needs four.
    if (code != s.rotaryMode && code != 0 && s.axisCount != 4) return ErrNotInVerifyOr3Axis;
    s.rotaryMode = code;
  }
  if (GGiven(ps, 6) && ps.gCodes[6] != s.units) {
    s.units = ps.gCodes[6] == 1 ? 1 : 0;
    if (int e = Append(l.out, NewUnitsBlock(s.units))) return e;
  }
  if (GGiven(ps, 14) && ps.gCodes[14] != s.coordSystem) {
    const int index = ps.gCodes[14];
    if (index < 0 || index >= s.coordSystemCount) return ErrUnknownCode;
    if (!g_services.selectCoordSystem) return ErrUnknown;
    // The service runs before the block is made, because the block carries the total offsets as
    // the service leaves them.
    if (int e = g_services.selectCoordSystem(s, index)) return e;
    s.coordSystem = index;
    if (int e = Append(l.out, NewCoordSystemBlock(index, s.totalOffset.data()))) return e;
  }
  auto transform = [&](int group, int (*handler)(InterpreterState&, BlockList*, int)) {
    if (!GGiven(ps, group)) return;
    // Without a handler, cancelling (code 0) is no error, but other codes are. The first error is
    // remembered and the line goes on; ExecuteBlock returns it at the end unless a later step
    // fails first.
    const int result = handler ? handler(s, l.out, ps.gCodes[group]) : (ps.gCodes[group] == 0 ? 0 : ErrUnknown);
    if (result && !remembered) remembered = result;
  };
  transform(11, g_services.scalingGroup);
  transform(16, g_services.rotationGroup);
  transform(17, g_services.polarGroup);
  if (GGiven(ps, 8)) {
    auto group8 = g_services.toolLengthGroup ? g_services.toolLengthGroup : ExecuteToolLengthGroup;
    if (int e = group8(s, l.out, ps.gCodes[8])) return e;
  }
  if (GGiven(ps, 7)) {
    if (int e = Compensation(l)) return e;
  }
  if (GGiven(ps, 0)) {
    if (int e = NonModal(l)) return e;
  }
  // An active cycle is also run on lines that do not name it: a line with just a position makes
  // another hole, and one with a motion word cancels the cycle.
  if (GGiven(ps, 9) || s.cycleCode != 0) {
    auto group9 = g_services.cycleGroup ? g_services.cycleGroup : ExecuteCycleGroup;
    if (int e = group9(s, l.out)) return e;
  }
  return 0;
}

// --- motion ---------------------------------------------------------------------------------

// G45 to G48: the offset each given axis moves further in its own direction of travel.
double PositionOffset(const Line& l)
{
  if (!GGiven(l.ps, 0) || l.ps.gCodes[0] < 13 || l.ps.gCodes[0] > 16) return 0.0;
  const int code = l.ps.gCodes[0];
  // With an offset of 0.25, codes 13 to 16 give 0.25, -0.25, 0.5 and -0.5.
  double v = InterpOffsetValue(l.state, InterpGetD(l.state));
  if (code == 15 || code == 16) v *= 2;
  if (code == 14 || code == 16) v = -v;
  return v;
}

void ApplyPositionOffset(const Line& l, AxisVector& point, double offset, bool incremental)
{
  if (offset == 0) return;
  for (int i = 0; i < kMaxAxes; ++i) {
    if (!(point.mask & (1u << i))) continue;
    // The point must already be in machine coordinates, like the position. With an offset of 0.25,
    // a move from 1 to 3 ends at 3.25 and one from 3 to 1 at 0.75. An axis without travel moves by
    // the offset in incremental mode and stays put in absolute mode.
    const double travel = point.values[i] - l.state.position[i];
    if (travel > 0 || (travel == 0 && incremental)) point.values[i] += offset;
    else if (travel < 0) point.values[i] -= offset;
  }
}

bool Mirrored(const InterpreterState& s, int plane)
{
  if (!(s.transformFlags & kTransformScaling)) return false;
  const double a = s.transforms.scaleFactors[PlaneFirstAxis(plane)];
  const double b = s.transforms.scaleFactors[PlaneSecondAxis(plane)];
  // One negative factor mirrors the plane and turns clockwise into counterclockwise. Two of them
  // make a half turn, which keeps the direction.
  return (a < 0) != (b < 0);
}

int Arc(Line& l, AxisVector& end, double offset)
{
  InterpreterState& s = l.state;
  ParseState& ps = l.ps;
  const int plane = ps.gCodes[2];
  int kind = ps.gCodes[1] == 2 ? BlockArcCw : BlockArcCcw;
  // Set before the arc block is made, since the block carries the resolution.
  if (Given(ps, 'L'))
    if (int e = InterpSetArcResolution(s, Value(ps, 'L'))) return e;
  const double* start = s.blockStart.data();
  const int a = PlaneFirstAxis(plane), b = PlaneSecondAxis(plane);
  // Unequal scale factors: draw the end (and centre) towards the start so the arc stays round.
  int squeezed = -1;
  double ratio = 1.0, smaller = 1.0;
  const AxisVector trueEnd = end;
  if (s.transformFlags & kTransformScaling) {
    const double fa = std::fabs(s.transforms.scaleFactors[a]), fb = std::fabs(s.transforms.scaleFactors[b]);
    if (!NearlyEqual(fa, fb) && fa > 0 && fb > 0) {
      // The axis with the larger factor is drawn in. With factors 2 and 1 the ratio is 0.5, and an
      // end 4 from the start becomes 2 from it; the straight move after the arc covers the rest.
      squeezed = fa > fb ? a : b;
      ratio = std::min(fa, fb) / std::max(fa, fb);
      smaller = std::min(fa, fb);
      end.values[squeezed] = start[squeezed] + (end.values[squeezed] - start[squeezed]) * ratio;
    }
  }
  if (Mirrored(s, plane)) kind = kind == BlockArcCw ? BlockArcCcw : BlockArcCw;
  AxisVector centre{};
  if (Given(ps, 'R')) {
    double r = Value(ps, 'R') * l.unit * smaller;
    // The offset changes the size of R and keeps its sign, which chooses the side of the centre:
    // R-2 with 0.25 becomes -2.25.
    r += r < 0 ? -offset : offset;
    double endValues[kMaxAxes];
    for (int i = 0; i < kMaxAxes; ++i) endValues[i] = (end.mask & (1u << i)) ? end.values[i] : start[i];
    if (int e = ArcCentreFromRadius(r, start, endValues, plane, kind, centre)) return e;
    // R wins: centre words on the same line are dropped.
    ps.centreMask = 0;
  } else {
    if ((ps.centreMask & 0x4) && plane == 0) return ErrKNotValid;
    if ((ps.centreMask & 0x2) && plane == 1) return ErrJNotValid;
    if ((ps.centreMask & 0x1) && plane == 2) return ErrINotValid;
    auto take = g_services.arcCentre ? g_services.arcCentre : TakeMillArcCentre;
    if (int e = take(s, centre, start, plane, offset)) return e;
    if (squeezed >= 0) centre.values[squeezed] = start[squeezed] + (centre.values[squeezed] - start[squeezed]) * ratio;
  }
  AxisVector target = end;
  for (int i = 0; i < kMaxAxes; ++i)
    if (!(target.mask & (1u << i))) target.values[i] = start[i];
  // Both plane axes are named, with the start value where the line left one out. An arc with
  // centre words alone thus ends on its start, a full circle.
  target.mask = static_cast<std::uint8_t>(target.mask | PlaneAxisMask(plane));
  target.kind = CoordMachine;
  CommandBlock* arc = NewArcBlock(kind, &target, &centre, plane, InterpGetArcResolution(s), InterpGetFeed(s), start,
                                  1 - InterpGetArcModeFlag(s));
  if (!arc) return ErrOutOfMemory;
  const int compActive = CompActive(s) ? 1 : 0;
  // The service puts the arc, or what replaces it, into the list itself, so Append is called just
  // when there is no service. The arc is not touched here after either call.
  if (g_services.prepareArcBlock) {
    if (int e = g_services.prepareArcBlock(s, arc, l.out, compActive)) return e;
  } else if (int e = Append(l.out, arc)) {
    return e;
  }
  if (squeezed >= 0) {
    AxisVector rest = trueEnd;
    rest.kind = CoordMachine;
    if (int e = Append(l.out, NewFeedMoveBlock(&rest, InterpGetFeed(s), target.values))) return e;
  }
  return 0;
}

int Motion(Line& l)
{
  InterpreterState& s = l.state;
  ParseState& ps = l.ps;
  const int mode = ps.gCodes[1];
  const bool arcMode = mode == 2 || mode == 3;
  // An arc needs no end point if it has a centre; in the other modes a line without axis words
  // makes no move.
  if (!ps.endPointMask && !(arcMode && ps.centreMask)) return 0;
  if (mode < 0 || mode > 3) return ErrUnknownAddress;
  AxisVector point{};
  TakeEndPoint(ps, point);
  // Noted before the conversion, as the kind becomes machine coordinates afterwards and
  // ApplyPositionOffset needs to know how the line was written.
  const bool incremental = (point.kind & 0xF) == CoordIncremental;
  ToInchThroughPolar(l, point);
  if (int e = Convert(s, point)) return e;
  const double offset = PositionOffset(l);
  ApplyPositionOffset(l, point, offset, incremental);
  point.kind = CoordMachine;
  const int plane = ps.gCodes[2];
  if (mode == 0) {
    if (int e = Append(l.out, NewRapidMoveBlock(&point, s.blockStart.data()))) return e;
  } else if (mode == 1 || ((point.mask & 0xF) && !(point.mask & PlaneAxisMask(plane)))) {
    // An arc line that names only axes outside its plane has no arc to cut: it moves straight. One that names an
    // axis of the plane is an arc, a helix when it also moves an axis outside the plane.
    if (int e = Append(l.out, NewFeedMoveBlock(&point, InterpGetFeed(s), s.blockStart.data()))) return e;
  } else {
    if (int e = Arc(l, point, offset)) return e;
  }
  InterpUpdatePosition(s, point);
  return 0;
}

}  // namespace

ExecutorServices& GetExecutorServices() { return g_services; }

int ProgramFlagBits(double r, std::uint32_t* bits)
{
  // Written as a negated test so that a NaN is refused along with negative values. The range is
  // tested before the cast because a double beyond 32 bits has no defined conversion.
  if (!(r >= 0) || r > 4294967295.0 || r != std::floor(r)) return ErrSetDataCommand;
  const auto value = static_cast<std::uint32_t>(r);
  if (value & ~kProgramSettableFlags) return ErrSetDataCommand;
  if (bits) *bits = value;
  return 0;
}

// Reads (file,options): (beep.wav,SL3) gives the file beep.wav, flags 5 and number 3. Letters may
// be small or capital. L and D share the number, so the later one wins, and without digits they
// give 65535 and 0. The first other character, a blank included, ends the options without an
// error.
int ParseSoundCommand(const char* line, SoundRequest& out)
{
  out = SoundRequest{};
  const char* open = std::strchr(line, '(');
  const char* close = open ? std::strchr(open, ')') : nullptr;
  if (!open || !close) return ErrPlaySoundFormat;
  const char* p = open + 1;
  while (p < close && (*p == ' ' || *p == '\t')) ++p;
  const char* comma = std::find(p, close, ',');
  const char* nameEnd = comma;
  while (nameEnd > p && (nameEnd[-1] == ' ' || nameEnd[-1] == '\t')) --nameEnd;
  CopyText(out.file, p, static_cast<size_t>(nameEnd - p));
  if (comma < close) {
    const char* o = comma + 1;
    auto number = [&](int fallback) {
      if (o >= close || !std::isdigit(static_cast<unsigned char>(*o))) return fallback;
      long v = 0;
      while (o < close && std::isdigit(static_cast<unsigned char>(*o))) {
        // Held at the largest int, so a long run of digits still fits the cast below.
        v = std::min(v * 10 + (*o - '0'), 0x7FFFFFFFL);
        ++o;
      }
      return static_cast<int>(v);
    };
    for (bool more = true; more && o < close;) {
      switch (std::toupper(static_cast<unsigned char>(*o))) {
        case 'S': out.flags |= 1; ++o; break;
        case 'W': out.flags |= 2; ++o; break;
        case 'C': ++o; break;
        case 'L': ++o; out.flags |= 4; out.number = number(65535); break;
        case 'D': ++o; out.flags |= 16; out.number = number(0); break;
        default: more = false; break;
      }
    }
  }
  // A name that starts with CD: in any case is a track, not a file: CD:7 gives track 7.
  if (strncasecmp(out.file, "CD:", 3) == 0) {
    out.flags |= 32;
    out.track = std::atoi(out.file + 3);
  }
  return 0;
}

// Finds the centre from the middle of the chord and a step at right angles to it. From (0, 0) to
// (2, 0) with R2, half the chord is 1 and h is sqrt(1 * 3), about 1.732: the centre is (1, 1.732)
// counterclockwise and (1, -1.732) clockwise. A negative R swaps the sides and so gives the longer
// arc.
int ArcCentreFromRadius(double r, const double start[kMaxAxes], const double end[kMaxAxes], int plane,
                        int direction, AxisVector& centre)
{
  const int a = PlaneFirstAxis(plane), b = PlaneSecondAxis(plane);
  const double ca = end[a] - start[a], cb = end[b] - start[b];
  const double length = std::hypot(ca, cb);
  // Equal end points leave the centre undetermined, and the length is divided by below.
  if (length <= GetTolerance()) return ErrArcEndpointsEqual;
  const double half = length / 2;
  double values[kMaxAxes] = {};
  values[a] = (start[a] + end[a]) / 2;
  values[b] = (start[b] + end[b]) / 2;
  // The centre lies h from the chord's middle. It goes to the middle itself only where that moves it by no more than
  // the tolerance: h within the tolerance, or an R word rounded a little short of half the chord (the half circle it
  // means). A radius a little over half the chord puts the centre sqrt(2 R excess) off the chord, 0.08 at R 10 for
  // an excess of 0.0003: that is where R puts it, and where it is cut.
  const double tolerance = GetTolerance();
  const double excess = std::fabs(r) - half;
  if (excess < -tolerance) return ErrRadiusTooSmall;
  // This is the square root of R squared less half squared, written as a product because
  // subtracting two nearly equal squares would lose digits.
  const double h = excess > 0 ? std::sqrt(excess * (std::fabs(r) + half)) : 0.0;
  if (h > tolerance) {
    const double side = (direction == BlockArcCw ? -h : h) * (r < 0 ? -1.0 : 1.0);
    values[a] += side * -cb / length;
    values[b] += side * ca / length;
  }
  SetAxisVector(&centre, values, static_cast<unsigned>(PlaneAxisMask(plane)), CoordMachine);
  return 0;
}

// Fills centre with a machine point in the plane. In absolute mode, a word the line leaves out
// keeps the value of the last arc centre, which is why the result is stored in the state each
// time.
int TakeMillArcCentre(InterpreterState& state, AxisVector& centre, const double start[kMaxAxes], int plane,
                      double offset)
{
  ParseState& ps = *state.parseState;
  const double unit = ps.gCodes[6] == 1 ? kInchPerMm : 1.0;
  TakeArcCentre(ps, centre);
  const unsigned planeMask = static_cast<unsigned>(PlaneAxisMask(plane));
  centre.mask &= static_cast<std::uint8_t>(planeMask);
  for (int i = 0; i < kMaxAxes; ++i)
    if (centre.mask & (1u << i)) centre.values[i] *= unit;
  const bool incremental = (centre.kind & 0xF) == CoordIncremental;
  if (incremental) {
    // Relative to the start: a word the line left out is an offset of 0, never the value an earlier line (an
    // arc, a G51 factor, a compensation or corner vector, a cycle's K) left in the parse state. Both plane axes
    // are named so that a rotation turns the offset as a whole.
    for (int i = 0; i < kMaxAxes; ++i) {
      if (!(planeMask & (1u << i))) continue;
      if (!(centre.mask & (1u << i))) centre.values[i] = 0;
      else if (offset != 0 && centre.values[i] != 0) centre.values[i] += centre.values[i] > 0 ? offset : -offset;
    }
    SetAxisVector(&centre, centre.values, planeMask, CoordIncremental);
  }
  const std::uint8_t given = centre.mask;
  if (given)
    if (int e = g_services.toMachineCoordsNoPolar ? g_services.toMachineCoordsNoPolar(state, centre) : ErrUnknown)
      return e;
  double values[kMaxAxes];
  for (int i = 0; i < kMaxAxes; ++i) {
    if (!(planeMask & (1u << i))) values[i] = 0;
    else if (given & (1u << i)) values[i] = centre.values[i];
    else values[i] = incremental ? start[i] : state.arcCentre[i];
  }
  SetAxisVector(&centre, values, planeMask, CoordMachine);
  InterpSetArcCenter(state, values);
  return 0;
}

int ExecuteToolLengthGroup(InterpreterState& s, BlockList* out, int code)
{
  ParseState& ps = *s.parseState;
  int number = 0;
  if (code == 0) {
    if (g_services.setToolLengthOffset)
      if (int e = g_services.setToolLengthOffset(s, kLengthOffsetNone, 0.0, kAxisZ)) return e;
    return Append(out, NewLengthOffsetVectorBlock(s.totalOffset.data()));
  }
  if (code == 1 || code == 2) {
    if (Given(ps, 'H')) {
      // A given H is stored and stays in force for later lines without one; number 0 counts as no
      // offset and is refused.
      const int h = Whole(Value(ps, 'H'));
      if (!InterpOffsetNumberValid(s, h) || h < 0) return ErrUnknownAddress;
      InterpSetH(s, h);
    }
    number = InterpGetH(s);
    if (number == 0) return ErrToolOffsetNeedsH;
    if (ps.gCodes[2] != 0)
      if (int e = Append(out, NewMessageBlock(0, "G43/G44 not supported in G18 or G19. Z Axis will be offset.", 1)))
        return e;
    // An offset taken from the tool and one taken from H are not to add up, so a tool with a
    // height of its own refuses H while the tool mode is in force.
    if (s.lengthOffsetMode == kLengthOffsetByTool && !NearlyEqual(InterpToolOffsetZ(s, s.currentTool), 0.0))
      return ErrToolHeightsNotZero;
  } else if (code == 3) {
    const double t = Given(ps, 'T') ? Value(ps, 'T') : -1.0;
    if (t < 0 || t > s.highestTool || t != std::floor(t)) return ErrInvalidT;
    // Tools are coded as negative numbers to keep them apart from H numbers: T5 becomes -6, and
    // the extra 1 makes T0 negative too.
    number = -static_cast<int>(t) - 1;
  } else {
    return ErrUnknownCode;
  }
  // A verification runs with a length offset of 0, but the number checks above still apply.
  const double value = (s.optionFlags & kInterpVerifying) ? 0.0 : InterpLengthOffsetValue(s, number);
  if (!g_services.setToolLengthOffset) return ErrUnknown;
  if (int e = g_services.setToolLengthOffset(s, code, value, kAxisZ)) return e;
  return Append(out, NewLengthOffsetBlock(code == 1 ? BlockLengthOffsetPlus : BlockLengthOffsetMinus, code, number,
                                          kAxisZMask, s.totalOffset.data()));
}

// Runs one line of a drilling cycle. R, depth, dwell and peck stay in the state, so later lines
// need give only a position; the first line must set both R and Z.
int ExecuteCycleGroup(InterpreterState& s, BlockList* out)
{
  ParseState& ps = *s.parseState;
  const double unit = ps.gCodes[6] == 1 ? kInchPerMm : 1.0;
  const bool named = GGiven(ps, 9);
  // A motion word without a cycle word ends the cycle, and the line then moves as an ordinary one.
  if (!named && GGiven(ps, 1)) {
    InterpCancelCycle(s);
    return 0;
  }
  const int code = ps.gCodes[9];
  if (code == 0) {
    if (named) InterpCancelCycle(s);
    return 0;
  }
  if (!(code >= 4 && code <= 9) && code != 12) return ErrUnknownCode;
  if (Given(ps, 'P')) InterpSetCycleDwell(s, Value(ps, 'P'));
  int repeat = 1;
  // L is the repeat count, else K, else 1. Both are removed once read: L would set the arc
  // resolution later, and K would pass for a centre word.
  if (Given(ps, 'L')) {
    repeat = Whole(Take(ps, 'L'));
  } else if (ps.centreMask & kAxisZMask) {
    repeat = Whole(ps.centre[kAxisZ]);
    ps.centreMask &= static_cast<std::uint8_t>(~kAxisZMask);
  }
  if (Given(ps, 'Q')) InterpSetCyclePeck(s, Value(ps, 'Q') * unit);
  const bool first = s.cycleCode == 0;
  // The Z level from before the cycle is stored once, on its first line, because later lines start
  // from wherever the cycle left Z.
  if (first) InterpSetCycleInitial(s, s.position[kAxisZ]);
  s.cycleCode = code;
  if (Given(ps, 'R')) {
    double values[kMaxAxes] = {};
    values[kAxisZ] = Value(ps, 'R') * unit;
    AxisVector r{};
    SetAxisVector(&r, values, kAxisZMask, ps.gCodes[3] == 0 ? CoordIncremental : CoordAbsolute);
    if (int e = Convert(s, r)) return e;
    InterpSetCycleR(s, r.values[kAxisZ]);
  } else if (!(s.cycleFlags & kCycleRSet)) {
    return ErrCycleNeedsR;
  }
  AxisVector point{};
  TakeEndPoint(ps, point);
  for (int i = 0; i < 3; ++i)
    if (point.mask & (1u << i)) point.values[i] *= unit;
  if (point.mask & kAxisZMask) {
    // An incremental Z counts from the R level, not the current position: with R at 0.1, Z-0.6
    // gives a depth of -0.5. It does not go through Convert, so scaling is applied by hand.
    if ((point.kind & 0xF) == CoordIncremental) {
      double dz = point.values[kAxisZ];
      if (s.transformFlags & kTransformScaling) dz *= s.transforms.scaleFactors[kAxisZ];
      InterpSetCycleDepth(s, s.cycleR + dz);
    } else {
      double values[kMaxAxes] = {};
      values[kAxisZ] = point.values[kAxisZ];
      AxisVector z{};
      SetAxisVector(&z, values, kAxisZMask, CoordAbsolute);
      if (int e = Convert(s, z)) return e;
      InterpSetCycleDepth(s, z.values[kAxisZ]);
    }
  } else if (!(s.cycleFlags & kCycleDepthSet)) {
    return ErrCycleNeedsZ;
  }
  AxisVector plan = point;
  // Z is left out because this rapid just goes to the hole position; the depth belongs to the
  // cycle block.
  plan.mask = static_cast<std::uint8_t>(plan.mask & ~kAxisZMask);
  // An incremental hole position repeats: the cycle block keeps the increment, converted per repetition.
  const AxisVector increment = plan;
  const bool incremental = (point.kind & 0xF) == CoordIncremental;
  if (plan.mask) {
    if (int e = Convert(s, plan)) return e;
    plan.kind = CoordMachine;
    if (int e = Append(out, NewRapidMoveBlock(&plan, s.position.data()))) return e;
    InterpUpdatePosition(s, plan);
  }
  // A count of 0 stores the cycle data and goes to the position without making a hole. A line
  // without axis words makes none either.
  if (repeat >= 1 && point.mask)
    return Append(out, NewCycleBlock(code, repeat, incremental ? &increment : &plan, s.blockStart.data(),
                                     ps.gCodes[10] == 0 ? 1 : 0, InterpGetFeed(s)));
  return 0;
}

int ExecuteBlock(InterpreterState& state, BlockList* output)
{
  if (!state.parseState || !output) return ErrOutOfMemory;
  ParseState& ps = *state.parseState;
  Line l{state, ps, output, ps.gCodes[6] == 1 ? kInchPerMm : 1.0};
  int remembered = 0;

  // Fixed before anything else, as steps such as cycles move the position while later ones still
  // need the point where the line began.
  InterpSetBlockStart(state, state.position.data());

  if (MGiven(ps, 3))
    if (int e = ProgramEndAndTexts(l)) return e;
  if (MGiven(ps, 7))
    if (int e = Settings(l)) return e;
  if (MGiven(ps, kMGroupHooks) || MGiven(ps, kMGroupHooks2))
    if (int e = RunHooks(l, 0)) return e;
  // On a dwell line F is a time, so it must not become the feed.
  if (Given(ps, 'F') && !(GGiven(ps, 0) && ps.gCodes[0] == 0)) {
    const int e = InterpSetFeed(state, Value(ps, 'F') * l.unit);
    if (e && !remembered) remembered = e;
  }
  if (Given(ps, 'S')) {
    state.spindleSpeed = Value(ps, 'S');
    if (int e = Append(output, NewSpindleSpeedBlock(state.spindleSpeed))) return e;
  }
  if (MGiven(ps, 4) && (ps.mCodes[4] == 0 || ps.mCodes[4] == 1)) {
    // A controller that cannot run whole arcs keeps receiving them in segments.
    InterpSetArcModeFlag(state, ps.mCodes[4] == 0 && state.wholeArcsAllowed ? 1 : 0);
    if (int e = Append(output, NewCapabilityBlock(InterpGetArcModeFlag(state)))) return e;
  }
  // Hooks run in phases 0 to 4, each at a fixed point of the line. RunHooks tests for hook codes
  // itself, so the later calls need no test here.
  if (int e = RunHooks(l, 1)) return e;
  if (MGiven(ps, 1))
    if (int e = SwitchOn(l)) return e;
  if (MGiven(ps, 0))
    if (int e = ProgramFlow(l)) return e;
  if (int e = GGroups(l, remembered)) return e;
  // Reached just when Compensation has not already taken the D. A number is then simply set, but
  // D0 while compensation is active means cancel, so the line is handled as if it had named code 0
  // of group 7.
  if (Given(ps, 'D')) {
    const int d = Whole(Take(ps, 'D'));
    if (d < 0 || !InterpOffsetNumberValid(state, d)) return ErrUnknownAddress;
    InterpSetD(state, d);
    if (d != 0 || !CompActive(state)) {
      if (int e = Append(output, NewModeBlock(d))) return e;
    } else {
      ps.gCodes[7] = 0;
      if (int e = Compensation(l)) return e;
    }
  }
  if (int e = RunHooks(l, 2)) return e;
  if (int e = Motion(l)) return e;
  if (int e = RunHooks(l, 3)) return e;
  if (MGiven(ps, 2))
    if (int e = SwitchOff(l)) return e;
  // Repeat counts and tolerances have been taken by now, so an L still here is the arc resolution,
  // which stays in force for later arcs.
  if (Given(ps, 'L')) {
    if (int e = InterpSetArcResolution(state, Value(ps, 'L'))) return e;
  }
  if (int e = RunHooks(l, 4)) return e;
  // The feed or transform error noted earlier, or 0. The line's blocks are already in the list in
  // either case.
  return remembered;
}
