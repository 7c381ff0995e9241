/*
 * Checks what an interpreter state holds after it is created, reset and changed through its
 * accessors. The reset tests share a fixture that builds one interpreter on a four-axis context;
 * they alter that context or dirty the state, call ResetInterpreter and compare the state with the
 * machine's values. Tool data arrives through callbacks in a shared extensions object, which the
 * fixture saves and restores around each test. The accessor tests need no context and work on a
 * bare InterpreterState. The creation tests cover a missing code file and a context destroyed
 * while its interpreter still exists.
 */
#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <string>

#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/base/PtrList.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/engine/Interpreter.h"
#include "core/engine/InterpreterReset.h"
#include "core/language/CodeTable.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"

namespace {

// Tool data as a tool library would answer it: tool t is t/10 inch long and
// has a diameter offset of t/100.
struct ToolStub {
  static inline int count = 6;  // tools 0 .. 5
  static int Count() { return count; }
  static double Height(int n) { return n / 10.0; }
  static double DiameterOffset(int n) { return n / 100.0; }
};

class InterpreterFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The copy has to be taken first: the reference below writes straight into the shared object,
    // and TearDown assigns the copy back through the same call.
    saved_ = GetContextExtensions();
    ContextExtensions& ext = GetContextExtensions();
    ext.toolCount = ToolStub::Count;
    ext.toolHeight = ToolStub::Height;
    ext.toolDiameterOffset = ToolStub::DiameterOffset;
    // The count is static and ResetFillsToolTables leaves it at 40, so it is set back here for
    // whichever test runs next.
    ToolStub::count = 6;

    context.codeFile = CodeTablePath(WKAV_SOURCE_DIR "/resources", "testctl.cod");
    context.axisCount = 4;
    context.coordSystemCount = 2;
    // Three entries go with a count of 2, because the count leaves out the all-zero entry 0. The
    // state counts that entry too and reports 3 systems after a reset.
    context.coordSystems = {{0, 0, 0, 0}, {1, 2, 3, 4}, {-1, -2, -3, -4}};
    context.activeOffset = {1, 2, 3, 4};
    context.g92Offset = {0.5, 0, 0, 0};
    context.currentCoordSystem = 1;
    // Valid register numbers are 0 to 199, which makes 200 the first one a lookup has to turn
    // away.
    context.lengthOffsets.assign(200, 0.0);
    context.lengthOffsets[7] = 0.25;
    context.defaultRunFeed = 12;
    context.defaultLFactor = -1;
    // The reset passes on the magnitude only, so the state's tolerance reads 0.002.
    context.refPointTol = -0.002;
    context.currentTool = 3;
    for (int i = 0; i < 4; ++i) context.axes[i].position = 0.5 * (i + 1);
    // A fatal failure here skips the test body, but gtest still runs TearDown, so FreeInterpreter
    // is also called after a creation that failed.
    ASSERT_EQ(CreateInterpreter(&context), 1);
    interp = GetInterpreter();
    state = interp->interpreter;
  }

  void TearDown() override
  {
    FreeInterpreter(&context);
    GetContextExtensions() = saved_;
  }

  MachineContext context;
  EngineRecord* interp = nullptr;
  InterpreterState* state = nullptr;

private:
  ContextExtensions saved_;
};

// The parts point at each other in both directions, and the context borrows its block delimiters
// from the engine's code table, so each link is compared by address.
TEST_F(InterpreterFixture, CreateLinksTheParts)
{
  EXPECT_EQ(context.interpreter, state);
  EXPECT_EQ(state->parseState, interp->parseState);
  EXPECT_EQ(interp->parseState->interp, state);
  EXPECT_EQ(state->codeTable, interp->codeTable);
  EXPECT_EQ(context.blockDelimiters, interp->codeTable->terminators);
  EXPECT_EQ(context.engine, interp);
  EXPECT_EQ(interp->context, &context);
  EXPECT_NE(interp->errors, nullptr);
}

// The run settings a reset takes from the machine: units, verification,
// homing, arc-centre mode and the controller's arc capability.
TEST_F(InterpreterFixture, ResetFollowsMachineSettings)
{
  struct Case {
    const char* name;
    uint8_t units;
    uint32_t flags;
    uint32_t capabilities;
    int32_t gUnits;
    double lengthZ;  // tool 3 negated, or 0 while verifying
    int32_t centreMode;
    int32_t arcMode;
    uint32_t options;
  };
  // Tool 3 is current in each row. Its stub length of 3/10 is loaded negated, giving -0.3, except
  // in the verify row, where the length offset stays 0.
  const Case cases[] = {
      {"inch machine run", 0, 0, 0, 0, -0.3, 0, 0, 0},
      {"metric machine run", 1, 0, 0, 1, -0.3, 0, 0, 0},
      {"verify", 0, kFlagVerify, 0, 0, 0.0, 0, 0, kInterpVerifying},
      {"absolute arc centres", 0, kFlagArcCentersAbsolute, 0, 0, -0.3, 1, 0, 0},
      {"arcs whole asked of a controller that cannot", 0, 0, kCapModeBit, 0, -0.3, 0, 0, 0},
      {"homed, optional skip and stop", 0, kFlagHomed | kFlagOptionalSkip | kFlagOptionalStop, 0, 0, -0.3, 0, 0,
       kInterpReferenceSet | kInterpOptionalSkip | kInterpOptionalStop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context.units = c.units;
    context.flags = c.flags;
    context.capabilities = c.capabilities;
    state->parseState->gCodes[6] = 7;  // leftovers of an earlier run
    // With all eight low bits set beforehand, a reset that only added its options to the old ones
    // would fail the comparison below.
    state->optionFlags = 0xFF;
    ResetInterpreter(*interp);
    EXPECT_EQ(state->parseState->gCodes[6], c.gUnits);
    EXPECT_EQ(state->units, c.gUnits);
    EXPECT_EQ(GetArcCentreMode(*state->parseState), c.centreMode);
    EXPECT_EQ(InterpGetArcModeFlag(*state), c.arcMode);
    EXPECT_EQ(state->optionFlags, c.options);
    // The tool length acts on index 2 alone; index 0 must stay untouched.
    EXPECT_DOUBLE_EQ(state->lengthOffset[2], c.lengthZ);
    EXPECT_EQ(state->lengthOffset[0], 0.0);
    EXPECT_EQ(state->lengthOffsetMode, kLengthOffsetByTool);
    EXPECT_DOUBLE_EQ(InterpGetFeed(*state), 12.0);  // feed stays in inches per minute
  }
  // A controller that runs whole arcs gets them when the capability asks for it.
  context.flags = 0;
  // The same capability bit gave arc mode 0 in the table above. The difference is runsWholeArcs:
  // both have to be set before the mode becomes 1.
  context.capabilities = kCapModeBit;
  context.runsWholeArcs = true;
  ResetInterpreter(*interp);
  EXPECT_EQ(InterpGetArcModeFlag(*state), 1);
}

// The state is first filled with values the machine does not have, so a field that the reset
// skipped would show up as a 9, 2 or 5.
TEST_F(InterpreterFixture, ResetCopiesMachineState)
{
  state->position = {9, 9, 9, 9};
  state->comp.mode = 2;
  state->cycleCode = 5;
  ResetInterpreter(*interp);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(state->position[i], 0.5 * (i + 1));
    EXPECT_DOUBLE_EQ(state->blockStart[i], 0.5 * (i + 1));
    // The total offset is the context's active offset as it stands. The G92 offset of 0.5 on the
    // first axis is not added again: the result is 1.0, not 1.5.
    EXPECT_DOUBLE_EQ(state->totalOffset[i], i + 1.0);
  }
  EXPECT_EQ(state->comp.mode, 0);
  EXPECT_EQ(state->cycleCode, 0);
  EXPECT_EQ(state->axisCount, 4);
  // One bit per axis: four axes give binary 1111.
  EXPECT_EQ(state->axisMask, 0xF);
  EXPECT_EQ(state->coordSystemCount, 3);
  ASSERT_EQ(state->coordSystems.size(), 3u);
  EXPECT_DOUBLE_EQ(state->coordSystems[2][3], -4.0);
  EXPECT_EQ(state->coordSystem, 1);
  EXPECT_DOUBLE_EQ(state->g92Offset[0], 0.5);
  EXPECT_DOUBLE_EQ(InterpGetArcResolution(*state), -1.0);
  EXPECT_DOUBLE_EQ(InterpGetRefTolerance(*state), 0.002);
  EXPECT_EQ(state->currentTool, 3);
  // The hooks and offset registers are shared by pointer, not copied, so later changes in the
  // context are visible to the interpreter, and the context has to outlive this use.
  EXPECT_EQ(state->codeHooks, &context.codeHooks);
  EXPECT_EQ(state->offsetRegisters, &context.lengthOffsets);
}

// Positive numbers read the offset registers and negative ones read tool data. The two lookups
// count tools differently: -5 gives the diameter offset of tool 5, 5/100 = 0.05, while a length
// lookup of -3 gives tool 2, -2/10 = -0.2.
TEST_F(InterpreterFixture, ResetFillsToolTables)
{
  ResetInterpreter(*interp);
  EXPECT_EQ(state->highestTool, 5);
  EXPECT_EQ(InterpToolOffsetZ(*state, 0), 0.0);
  EXPECT_DOUBLE_EQ(InterpToolOffsetZ(*state, 4), -0.4);
  EXPECT_EQ(InterpToolOffsetZ(*state, 6), 0.0);  // beyond the highest tool
  EXPECT_DOUBLE_EQ(InterpOffsetValue(*state, -5), 0.05);
  EXPECT_DOUBLE_EQ(InterpOffsetValue(*state, 7), 0.25);
  EXPECT_DOUBLE_EQ(InterpLengthOffsetValue(*state, 7), 0.25);
  EXPECT_DOUBLE_EQ(InterpLengthOffsetValue(*state, -3), -0.2);  // tool 2

  // A library claiming more tools than the tables hold fills only the tables.
  ToolStub::count = 40;
  // A count of 40 would make 39 the highest tool, but the tables end at 20. Numbers past either
  // end, such as tool 30 or register 200, read as 0 instead of reaching outside the storage.
  ResetInterpreter(*interp);
  EXPECT_EQ(state->highestTool, 20);
  EXPECT_DOUBLE_EQ(InterpToolOffsetZ(*state, 20), -2.0);
  EXPECT_EQ(InterpOffsetValue(*state, -30), 0.0);
  EXPECT_EQ(InterpOffsetValue(*state, 200), 0.0);
  EXPECT_EQ(InterpLengthOffsetValue(*state, -40), 0.0);
}

TEST_F(InterpreterFixture, SpindleStateFromOutputs)
{
  struct Case {
    bool out0, out8;
    uint32_t capabilities;
    int32_t spindle;
  };
  // Output 0 decides whether the spindle runs, so output 8 alone gives 0. Output 8 turns state 1
  // into 2 only with the direction capability; without it, the last row stays at 1.
  const Case cases[] = {
      {false, true, kCapSpindleDirOutput8, 0},
      {true, false, kCapSpindleDirOutput8, 1},
      {true, true, kCapSpindleDirOutput8, 2},
      {true, true, 0, 1},
  };
  for (const Case& c : cases) {
    context.outputs.state.SetBit(0, c.out0);
    context.outputs.state.SetBit(8, c.out8);
    context.capabilities = c.capabilities;
    ResetInterpreter(*interp);
    EXPECT_EQ(state->spindleState, c.spindle) << c.out0 << c.out8 << c.capabilities;
    // The output bit itself is copied whether or not the capability gives it a meaning for the
    // spindle.
    EXPECT_EQ(state->outputs.TestBit(8), c.out8);
  }
}

TEST_F(InterpreterFixture, ResetEmptiesErrorsAndBlockListsAndTakesStartLine)
{
  ListAppend(interp->errors, NewParseError(1027, 3, 4, "Unknown Code"));
  CommandBlock* block = NewDwellBlock(5);
  ASSERT_NE(block, nullptr);
  // Counted after the block was taken from the pool, so one more free block afterwards proves that
  // the reset returned it rather than just unlinking it. The block pointer must not be used after
  // the reset.
  const int freeBefore = GetFreeBlockCount();
  AddBlockToList(&interp->input, block);
  // The reset replaces this flag instead of adding to it: with a start line of 12, only the
  // before-start-line flag remains.
  interp->flags = kEngineTextFinished;
  context.startLine = 12;
  context.axes[0].softLimitNeg = -7;
  ResetInterpreter(*interp);
  EXPECT_EQ(interp->errors->count, 0);
  EXPECT_EQ(interp->input.count, 0);
  EXPECT_EQ(GetFreeBlockCount(), freeBefore + 1);
  EXPECT_EQ(interp->flags, kEngineBeforeStartLine);
  EXPECT_EQ(interp->softLimits[0][0], -7.0);
}

// A failed creation returns 0 and leaves no half-made interpreter behind, neither in the context
// nor in the engine record, which itself can still be reached.
TEST(InterpreterCreate, MissingCodeFileFailsCleanly)
{
  MachineContext context;
  context.codeFile = CodeTablePath(WKAV_BINARY_DIR, "no-such-file.cod");
  EXPECT_EQ(CreateInterpreter(&context), 0);
  EXPECT_EQ(context.interpreter, nullptr);
  EXPECT_EQ(GetInterpreter()->interpreter, nullptr);
}

// Each setter is given a good value first, so the reads after the refused calls show that the old
// value survived. NaN needs its own case because it compares false with everything and would slip
// past a plain "not above zero" test.
TEST(InterpreterStateAccessors, SettersRefuseInvalidValues)
{
  InterpreterState state;
  ASSERT_EQ(InterpSetArcResolution(state, 0.5), 0);
  EXPECT_EQ(InterpSetArcResolution(state, 0.0), ErrArcResolution);
  EXPECT_EQ(InterpSetArcResolution(state, std::nan("")), ErrArcResolution);
  EXPECT_EQ(InterpGetArcResolution(state), 0.5);
  ASSERT_EQ(InterpSetFeed(state, 20), 0);
  for (double bad : {-1.0, 0.0, std::nan("")}) EXPECT_EQ(InterpSetFeed(state, bad), ErrInvalidFeed) << bad;
  EXPECT_EQ(InterpGetFeed(state), 20.0);
  InterpSetRefTolerance(state, -0.5);
  EXPECT_EQ(InterpGetRefTolerance(state), 0.5);
  InterpSetOutputBit(state, 300, true);  // outside the set: nothing
  InterpSetOutputBit(state, -1, true);
  EXPECT_TRUE(state.outputs.IsEmpty());
  // Bit 255 is the last one the set accepts.
  InterpSetOutputBit(state, 255, true);
  EXPECT_TRUE(state.outputs.TestBit(255));
}

TEST(InterpreterStateAccessors, LineTextKeeps127Characters)
{
  InterpreterState state;
  const std::string longLine(300, 'G');
  InterpSetLineText(state, longLine.c_str());
  EXPECT_EQ(std::string(InterpGetLineText(state)), longLine.substr(0, 127));
  InterpSetLineText(state, nullptr);
  EXPECT_STREQ(InterpGetLineText(state), "");
}

// Only the axes named in a mask count. The second call brings index 2 and inherits index 0 from
// the first, and the merged point is written back into the caller's vector: its 7 becomes 1 and
// its mask 0x4 becomes 0x5.
TEST(InterpreterStateAccessors, IntermediatePointMergesAxes)
{
  InterpreterState state;
  AxisVector first{{1, 2, 3, 4}, CoordMachine, 0x1};
  InterpSetIntermediatePoint(state, first);
  AxisVector second{{7, 8, 9, 10}, CoordMachine, 0x4};
  InterpSetIntermediatePoint(state, second);
  EXPECT_EQ(second.mask, 0x5);
  EXPECT_EQ(second.values[0], 1.0);
  EXPECT_EQ(second.values[2], 9.0);
  AxisVector stored{};
  InterpGetIntermediatePoint(state, stored);
  EXPECT_EQ(stored.mask, 0x5);
  EXPECT_EQ(stored.values[2], 9.0);
}

TEST(InterpreterStateAccessors, ResetKeepsWhatOutlivesARun)
{
  InterpreterState* state = NewInterpreterState();
  ASSERT_NE(state, nullptr);
  ParseState* parse = NewParseState();
  state->parseState = parse;
  parse->gCodes[1] = 3;
  // The count must be set before the first reset, which creates that many coordinate systems when
  // there are none.
  state->coordSystemCount = 3;
  InterpReset(*state);
  ASSERT_EQ(state->coordSystems.size(), 3u);  // made when missing
  state->coordSystems[2] = {5, 6, 7, 8};
  // The address is kept to show that the second reset leaves the same table in place, contents
  // included, rather than making a new one.
  auto* tools = state->toolOffsets;
  (*tools)[3][2] = -1.5;
  state->position = {1, 1, 1, 1};
  state->dNumber = 4;
  InterpReset(*state);
  EXPECT_EQ(state->parseState, parse);
  EXPECT_EQ(state->toolOffsets, tools);
  EXPECT_EQ(InterpToolOffsetZ(*state, 3), -1.5);
  EXPECT_EQ(state->coordSystems[2][1], 6.0);
  EXPECT_EQ(state->coordSystemCount, 3);
  EXPECT_EQ(state->position[0], 0.0);
  EXPECT_EQ(state->dNumber, 0);
  EXPECT_EQ(parse->gCodes[1], 1);  // the default motion mode merged in
  FreeParseState(parse);
  FreeInterpreterState(state);
}

}  // namespace

// A context that goes without freeing its interpreter (a start-up abandoned half way) is forgotten by the engine:
// making the interpreter for the next context never reaches the one that has gone.
TEST(InterpreterCreate, AContextThatHasGoneIsNeverReachedAgain)
{
  // Held by pointer so that the context can be destroyed in the middle of the test, without
  // FreeInterpreter.
  auto first = std::make_unique<MachineContext>();
  first->codeFile = CodeTablePath(WKAV_SOURCE_DIR "/resources", "testctl.cod");
  ASSERT_EQ(CreateInterpreter(first.get()), 1);
  first.reset();
  EXPECT_EQ(GetInterpreter()->context, nullptr);

  MachineContext second;
  second.codeFile = CodeTablePath(WKAV_SOURCE_DIR "/resources", "testctl.cod");
  ASSERT_EQ(CreateInterpreter(&second), 1);
  EXPECT_EQ(GetInterpreter()->context, &second);
  FreeInterpreter(&second);
}
