/*
 * Runs short programs line by line through an ExecutorRig and compares either the text of the
 * blocks the last line puts out or the returned error code with a literal table. State that a line
 * leaves behind (position, modes, offsets, compensation) carries over within one rig, so the order
 * of lines in a row matters, and a new rig separates one row from the next. Some tests reach past
 * the program text: they set state fields, fill the parse state by hand, or install code hooks
 * that report through globals. The last group calls the flag, sound and arc-centre routines
 * directly and checks their results as numbers.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ExecutorTestSupport.h"
#include "core/base/BlockList.h"
#include "core/base/CommandBlock.h"
#include "core/base/EngineErrors.h"
#include "core/base/GeomLib.h"
#include "core/engine/BlockExecutor.h"
#include "core/engine/ExecutorServices.h"
#include "core/language/InterpreterState.h"
#include "core/language/ParseState.h"
#include "tests/support/ProgramTolerance.h"

namespace {

using Lines = std::vector<std::string>;
using Trace = std::vector<std::string>;

// One row of a trace table. The lines before the last only set the scene: in {"G91", "G0 X1",
// "X1"} the first X1 moves to 1, and the expected trace holds just the second move, "rapid X2".
struct TraceCase {
  const char* name;
  Lines lines;    // run in order; the trace is the last line's
  // One string for each block in output order; an empty list demands that the last line puts out
  // nothing at all.
  Trace expected;
};

// Runs the rows independently of one another. The optional prepare function changes the rig's
// state before the first line, for settings that no program line in the row can make.
void CheckTraces(const std::vector<TraceCase>& cases, void (*prepare)(ExecutorRig&) = nullptr)
{
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Built inside the loop, so that modes, offsets and position from one row cannot reach the
    // next.
    ExecutorRig rig;
    if (prepare) prepare(rig);
    Trace trace;
    // A line that fails ends this helper at once and leaves the later rows unrun, whereas a wrong
    // trace below is reported and the loop goes on.
    ASSERT_EQ(rig.RunAll(c.lines, &trace), 0);
    EXPECT_EQ(trace, c.expected);
  }
}

// One row per G group code the executor acts on (machine = program + offset
// of the active system; the rig starts at the origin in inches with F10).
TEST(BlockExecutorTrace, GGroups)
{
  // The numbers follow from the rig's registers. D1 holds 0.25, so G45 turns X1 into 1.25, G46
  // into 0.75, G48 into 1 - 2 * 0.25 = 0.5, and G47 turns X-1 into -1.5. H7 holds 1.5, which G44
  // negates, and mask 4 limits the length to Z. G54 adds 1 to X, so X1 runs to machine X2. H words
  // count inputs from 1 and blocks from 0, their sign giving the sense: H-3 is input 2, sense 0.
  CheckTraces({
      {"G0 rapid", {"G0 X1 Y2"}, {"rapid X1 Y2"}},
      {"G1 feed", {"G1 X1 F20"}, {"feed X1 F20"}},
      {"G2 arc by centre", {"G2 X2 Y0 I1 J0"}, {"cw X2 Y0 centre X1 Y0 plane 0 seg 1 res 5 F10"}},
      {"G3 arc by radius", {"G3 X2 R1"}, {"ccw X2 Y0 centre X1 Y0 plane 0 seg 1 res 5 F10"}},
      {"G18 arc in ZX", {"G18", "G2 Z2 X0 K1"}, {"cw X0 Z2 centre X0 Z1 plane 1 seg 1 res 5 F10"}},
      {"G19 arc in YZ", {"G19", "G3 Y2 Z0 J1"}, {"ccw Y2 Z0 centre Y1 Z0 plane 2 seg 1 res 5 F10"}},
      {"G2 naming only an axis outside the plane moves straight", {"G2 Z1"}, {"feed Z1 F10"}},
      {"G2 naming a plane axis and Z is a helix", {"G2 X2 Y0 I1 Z-1"},
       {"cw X2 Y0 Z-1 centre X1 Y0 plane 0 seg 1 res 5 F10"}},
      {"G2 with the fourth axis is a helix", {"G2 X2 I1 A90"}, {"cw X2 Y0 A90 centre X1 Y0 plane 0 seg 1 res 5 F10"}},
      {"G18 arc naming Y", {"G18", "G3 Z2 K1 Y0.5"}, {"ccw X0 Y0.5 Z2 centre X0 Z1 plane 1 seg 1 res 5 F10"}},
      {"G19 arc naming X", {"G19", "G2 Z2 K1 X-1"}, {"cw X-1 Y0 Z2 centre Y0 Z1 plane 2 seg 1 res 5 F10"}},
      {"G91 incremental", {"G91", "G0 X1", "X1"}, {"rapid X2"}},
      {"G90 absolute", {"G91", "G0 X1", "G90 X1"}, {"rapid X1"}},
      {"G7.1 rotary mode with four axes", {"G7.1"}, {}},
      {"G21 units", {"G21"}, {"units 1"}},
      {"G21 then G20", {"G21", "G20"}, {"units 0"}},
      {"G55 coordinate system", {"G55"}, {"system 2 (0,2,0,0)"}},
      {"G54 then X1", {"G54", "G0 X1"}, {"rapid X2"}},
      {"G50 scaling off", {"G50"}, {}},
      {"G49 length cancel", {"G43 H7", "G49"}, {"length cancel (0,0,0,0)"}},
      {"G43 plus register", {"G43 H7"}, {"length28 1 reg 7 mask 4 (0,0,1.5,0)"}},
      {"G44 minus register", {"G44 H7"}, {"length29 2 reg 7 mask 4 (0,0,-1.5,0)"}},
      {"G43.1 by tool", {"G43.1 T2"}, {"length29 3 reg -3 mask 4 (0,0,-0.5,0)"}},
      {"G43 in ZX warns first", {"G18 G43 H7"},
       {"message 0 1 G43/G44 not supported in G18 or G19. Z Axis will be offset.",
        "length28 1 reg 7 mask 4 (0,0,1.5,0)"}},
      {"G41 left", {"G41 D1 X1"}, {"comp left d 1 vector 0 plane 0", "feed X1 F10"}},
      {"G42 right with vector", {"G42 D1 X1 I1 J0"},
       {"comp right d 1 vector 1 X1 Y0 plane 0", "feed X1 F10"}},
      {"G40 with a move", {"G41 D1 X1", "G40 X2"}, {"comp cancel moves 1", "feed X2 F10"}},
      {"G40 without a move", {"G0 X1", "G41 D1 X2", "G40"},
       {"comp cancel moves 0", "rapid X2 Y0"}},
      {"G4 dwell", {"G4 F2.5"}, {"dwell 2500"}},
      {"G10 data setting", {"G10 L2 P1 R3"}, {"option L2 H0:0 P1:1 R1:3"}},
      {"G10 L5 H2 settable flags", {"G10 L5 H2 R16777240"}, {"option L5 H1:2 P0:0 R1:1.67772e+07"}},
      {"G27 reference check", {"G28 X1", "G27 X1 L0.01"}, {"reference 0 X1 axes 15 tol 0.01 q 0"}},
      {"G28 reference return", {"G28 Z1"}, {"reference 1 Z1 axes 15 tol 0 q 0"}},
      {"G28 of chosen axes", {"G28 X2", "G28 Z1 C4"}, {"reference 1 X2 Z1 axes 4 tol 0 q 0"}},
      {"G28Q1 reference return", {"G28Q1 Z1"}, {"reference 1 Z1 axes 15 tol 0 q 1"}},
      {"G29 through the stored point", {"G28 Z3", "G29 Z1 X4"}, {"rapid Z3", "rapid X4 Z1"}},
      {"G31 skip move", {"G31 X2 H-3 P40"}, {"skip X2 F10 input 2 sense 0 goto 1 40"}},
      {"G31 default input", {"G31 X2"}, {"skip X2 F10 input 4 sense 1 goto 0 0"}},
      {"G39 corner", {"G41 D1 X1", "G39 I1 J1"}, {"corner X1 Y1"}},
      {"G45 increase by D", {"G45 D1 G0 X1"}, {"d 1", "rapid X1.25"}},
      {"G46 decrease by D", {"G46 D1 G0 X1"}, {"d 1", "rapid X0.75"}},
      {"G47 twice D", {"G47 D1 G0 X-1"}, {"d 1", "rapid X-1.5"}},
      {"G48 twice D less", {"G48 D1 G0 X1"}, {"d 1", "rapid X0.5"}},
      {"G53 machine rapid", {"G28 X0", "G54", "G53 X1"}, {"machine X1"}},
      {"G92 position set", {"G0 X1", "G92 X0"}, {"offset g92 X1 Y0 Z0 A0 total (1,0,0,0)"}},
      {"G25 wait on", {"G25 H2"}, {"wait on 1"}},
      {"G26 wait off", {"G26"}, {"wait off 4"}},
      {"G38 digitize", {"G38 X1 Z-1 Q1"}, {"feed X1 Z0 F10", "probe X1 Z-1 F10 q 1"}},
      {"G81 drilling cycle", {"G0 Z1", "G98 G81 X1 Y1 Z-1 R0.1"}, {"rapid X1 Y1", "cycle 4 x1 X1 Y1 return 1"}},
      {"G99 cycle to the R level", {"G99 G83 X1 Z-1 R0.1 Q0.2"}, {"rapid X1", "cycle 6 x1 X1 return 0"}},
      {"cycle goes on with the next point", {"G81 X1 Z-1 R0.1", "X2"}, {"rapid X2", "cycle 4 x1 X2 return 1"}},
      {"G80 cancels: the motion mode is feed", {"G81 X1 Z-1 R0.1", "G80", "X2"}, {"feed X2 F10"}},
      {"motion code cancels a cycle", {"G81 X1 Z-1 R0.1", "G0 X2"}, {"rapid X2"}},
      {"G81 L0 positions only", {"G81 X1 Z-1 R0.1 L0"}, {"rapid X1"}},
      {"G94 feed mode recorded only", {"G94"}, {}},
      {"G61 exact stop recorded only", {"G61"}, {}},
      {"G64 continuous mode recorded only", {"G64"}, {}},
  });
}

// A centre word a line leaves out is never the value an earlier line left in the parse state: incremental centres
// take an offset of 0, absolute ones the last arc's centre. The other readers of I, J, K read only what their own
// line gave.
TEST(BlockExecutorTrace, CentreWordsLeftOut)
{
  // The rows are chosen so that a stale word would show. In the first, the second arc starts at
  // (1, -1) with I-1, which puts the centre at (0, -1); the old J-1 would have moved it to (0,
  // -2). In the absolute row, J5 from the G41 line lies between the two arcs, yet the centre must
  // keep Y-1 from the first. In the cycle row, an old K3 would have made "x3" of "x1".
  CheckTraces({
      {"J left out after I and J", {"G2 X1 Y-1 I0 J-1", "G2 X0 Y-2 I-1"},
       {"cw X0 Y-2 centre X0 Y-1 plane 0 seg 1 res 5 F10"}},
      {"I left out after I and J", {"G2 X1 Y1 I1 J0", "G1 X2", "G2 X2 Y-1 J-1"},
       {"cw X2 Y-1 centre X2 Y0 plane 0 seg 1 res 5 F10"}},
      {"K left out in ZX", {"G18", "G2 Z2 X0 I0 K1", "G2 Z2 X2 I1"},
       {"cw X2 Z2 centre X1 Z2 plane 1 seg 1 res 5 F10"}},
      {"absolute centres: J left out takes the last arc's", {"G90.1", "G2 X1 Y-1 I0 J-1", "G41 D1 I5 J5 G1 X2",
                                                             "G40 G1 X1", "G2 X0 Y-2 I0"},
       {"cw X0 Y-2 centre X0 Y-1 plane 0 seg 1 res 5 F10"}},
      {"a cycle's repeat count ignores an arc's K", {"G18 G2 X0 Z6 I0 K3", "G17 G98 G81 X1 Y1 Z-1 R0.1"},
       {"rapid X1 Y1", "cycle 4 x1 X1 Y1 return 1"}},
      {"a compensation start has no vector from an arc", {"G2 X2 Y0 I1 J0", "G41 D1 G1 X3"},
       {"comp left d 1 vector 0 plane 0", "feed X3 F10"}},
  });
  // The corner offset needs a vector of its own line.
  ExecutorRig rig;
  // The arc line gave I1 J0, which could pass for a corner vector; the bare G39 must be refused
  // all the same.
  EXPECT_EQ(rig.RunAll({"G41 D1 G1 X1", "G3 X3 Y1 I1 J0", "G39"}), ErrCornerNeedsVector);
}

// Scaling factors come from the G51 line's own words (or P), never from an arc's centre words.
TEST(BlockExecutorTrace, ScalingFactorsIgnoreAnArcsCentreWords)
{
  // The factors are read from the state after the run, since the trace would show only their
  // effect on moves.
  ExecutorRig rig;
  // Puts the scaling routine itself behind G51, because this test needs the factors it works out
  // and not just a record that the group was reached.
  GetExecutorServices().scalingGroup = ExecuteScalingGroup;
  // With defaults of 1, a G51 without words must give four ones; the arc's I2 taken by mistake
  // would show as a 2 on the first axis.
  rig.state->transforms.defaultScaleFactors = {1, 1, 1, 1};
  ASSERT_EQ(rig.RunAll({"G2 X4 Y0 I2 J0", "G51"}), 0);
  EXPECT_EQ(rig.state->transforms.scaleFactors, (std::array<double, kMaxAxes>{1, 1, 1, 1}));
  // G50 ends the first scaling so that the arc from X4 about X6 to X8 runs unscaled. I3 then sets
  // the first factor alone; the arc's J0 would otherwise have made the second factor 0.
  ASSERT_EQ(rig.RunAll({"G50", "G2 X8 Y0 I2 J0", "G51 I3"}), 0);
  EXPECT_EQ(rig.state->transforms.scaleFactors, (std::array<double, kMaxAxes>{3, 1, 1, 1}));
}

// Checks the hand-over alone: which transform routine a code reaches and with what argument, 1 for
// on and 0 for off. What the routines compute is not looked at here.
TEST(BlockExecutorTrace, TransformGroupsReachTheirLayer)
{
  ExecutorRig rig;
  for (const char* line : {"G51", "G50", "G68", "G69", "G16", "G15"}) ASSERT_EQ(rig.Run(line), 0) << line;
  EXPECT_EQ(rig.transformCalls,
            (std::vector<std::string>{"scaling 1", "scaling 0", "rotation 1", "rotation 0", "polar 1", "polar 0"}));
  // The six codes before must leave the rotary mode alone; G7.1 sets it in the state itself and
  // adds no transform call.
  EXPECT_EQ(rig.state->rotaryMode, 0);
  ASSERT_EQ(rig.Run("G7.1"), 0);
  EXPECT_EQ(rig.state->rotaryMode, 1);
}

// Output numbers in H count from 1 and those in the blocks from 0, so M110 H6 switches output 5.
// Left-out words differ by code: M98 without L calls once, while M47 without L repeats with a
// count of -1, meaning forever. M20 puts a barrier after its chain block.
TEST(BlockExecutorTrace, MGroups)
{
  CheckTraces({
      {"M2 end", {"M2"}, {"end"}},
      {"M30 end", {"M30"}, {"end"}},
      {"M0 pause", {"M0"}, {"pause 0"}},
      {"M0 Q1 synchronised pause", {"M0 Q1"}, {"pause 1"}},
      {"M98 call", {"M98 P5 L2"}, {"call 0 5 2"}},
      {"M98 once", {"M98 P5"}, {"call 0 5 1"}},
      {"M99 return", {"M99"}, {"return"}},
      {"M99 P jump", {"M99 P7"}, {"goto 7"}},
      {"M99 P H input branch", {"M99 P7 H-3"}, {"branch 7 input 2 0"}},
      {"M47 repeat", {"M47 L3"}, {"repeat 0 3"}},
      {"M47 forever", {"M47"}, {"repeat 0 -1"}},
      {"M3 spindle clockwise", {"M3"}, {"spindle 1"}},
      {"M4 spindle counter-clockwise", {"M4"}, {"spindle 2"}},
      {"M5 spindle off", {"M3", "M5"}, {"spindle 0"}},
      {"M7 mist output 2", {"M7"}, {"on 2"}},
      {"M8 flood output 1", {"M8"}, {"on 1"}},
      {"M9.1 flood off", {"M9.1"}, {"off 1"}},
      {"M110 output H-1 on", {"M110 H6"}, {"on 5"}},
      {"M110 without H is output 3", {"M110"}, {"on 3"}},
      {"M111 output H-1 off", {"M111 H6"}, {"off 5"}},
      {"M112 sync on", {"M112"}, {"sync on"}},
      {"M113 sync off", {"M113"}, {"sync off"}},
      {"M20 chain", {"M20"}, {"chain 1", "barrier"}},
      {"M22 run log", {"M22 (log.txt,X,Y)"}, {"runlog 0 (log.txt,X,Y)"}},
      {"M23 run log append", {"M23(a.log)"}, {"runlog 1 (a.log)"}},
      {"text line", {"$  hello there"}, {"text hello there"}},
      {"M50 on a controller without whole arcs keeps segments", {"M50"}, {"arc mode 0"}},
      {"M100 message", {"M100 (Check the vice)"}, {"message 0 1 Check the vice"}},
      {"M100 stop message", {"M100 (~^Tool broken)"}, {"message 3 2 Tool broken"}},
      {"M101 part radius", {"M101 R2"}, {}},
      {"M102 sound", {"M102 ( ding.wav ,SL3)"}, {"sound 5 ding.wav 3 0"}},
      {"S spindle speed", {"S1200"}, {"speed 1200"}},
      {"D alone", {"D1"}, {"d 1"}},
      {"O ends the reading of its line", {"O100 G0 X1"}, {}},
      // From X1: I2 is the absolute centre X2 under G90.1, and X1 + I1 under G91.1.
      {"G90.1 absolute arc centres", {"G0 X1", "G90.1 G2 X3 Y0 I2 J0"},
       {"cw X3 Y0 centre X2 Y0 plane 0 seg 1 res 5 F10"}},
      {"G91.1 incremental arc centres", {"G0 X1", "G90.1", "G91.1 G2 X3 Y0 I1 J0"},
       {"cw X3 Y0 centre X2 Y0 plane 0 seg 1 res 5 F10"}},
  });
}

// On a controller that runs whole arcs M50 sends them so, and M51 breaks them up again.
TEST(BlockExecutorTrace, ArcModeOnAControllerWithWholeArcs)
{
  // The flag has to be set before the lines run, since M50 looks at it: without it, the M50 row in
  // MGroups gives "arc mode 0". Once whole arcs are on, the arc block itself carries "seg 0" where
  // the other tables show "seg 1".
  CheckTraces({{"M50 arcs whole", {"M50"}, {"arc mode 1"}},
               {"M51 arcs in segments", {"M50", "M51"}, {"arc mode 0"}},
               {"an arc after M50", {"M50", "G2 X2 Y0 I1 J0"}, {"cw X2 Y0 centre X1 Y0 plane 0 seg 0 res 5 F10"}}},
              [](ExecutorRig& rig) { rig.state->wholeArcsAllowed = 1; });
}

// Codes that interrupt compensation without cancelling it. The order in the trace is the point:
// the flush comes before the code's own blocks, and "comp mode 1" comes last, so compensation is
// still in force for the lines that follow. M20 and G53 add a warning, of different kinds (3 and
// 0), and G28 gives none.
TEST(BlockExecutorTrace, ProgramEndUnderCompensation)
{
  CheckTraces({{"M20 in compensation",
                {"G41 D1 X1", "M20"},
                {"comp flush", "message 3 1 Warning! Cutter Comp should be cancelled before Program End", "chain 1",
                 "barrier", "comp mode 1"}},
               {"G28 in compensation",
                {"G41 D1 X1", "G28 Z1"},
                {"comp flush", "reference 1 Z1 axes 15 tol 0 q 0", "comp mode 1"}},
               {"G53 in compensation",
                {"G28 Z0", "G41 D1 X1", "G53 Z1"},
                {"comp flush", "message 0 1 Warning! Cutter Comp should be cancelled before G53", "machine Z1",
                 "comp mode 1"}}});
}

// One row of the error table: the lines run in order on one rig, and the code that the whole run
// must return.
struct ErrorCase {
  const char* name;
  Lines lines;
  int error;
};

// Lines before the last create the condition that makes the last one wrong, such as compensation
// being on. Some rows sit next to a limit: R1 cannot span a chord of 4, whose half is 2, and
// 4294967296 is 2^32, one more than 32 bits hold.
TEST(BlockExecutorErrors, EachErrorItRaises)
{
  const std::vector<ErrorCase> cases = {
      {"skip in compensation", {"G41 D1 X1", "G31 X2"}, ErrSkipInComp},
      {"K in XY", {"G2 X1 K1"}, ErrKNotValid},
      {"J in ZX", {"G18 G2 Z1 J1"}, ErrJNotValid},
      {"I in YZ", {"G19 G2 Y1 I1"}, ErrINotValid},
      {"negative feed", {"G1 X1 F-1"}, ErrInvalidFeed},
      {"zero arc resolution", {"L0"}, ErrArcResolution},
      {"M98 without P", {"M98"}, ErrNoSubprogram},
      {"M22 without brackets", {"M22 log.txt"}, ErrM22Format},
      {"M22 without closing bracket", {"M22 (log.txt"}, ErrM22Format},
      {"G43 without H", {"G43"}, ErrToolOffsetNeedsH},
      {"G39 without vector", {"G41 D1 X1", "G39"}, ErrCornerNeedsVector},
      {"G41 without D", {"G41 X1"}, ErrCompNeedsD},
      {"G45 without D", {"G45 X1"}, ErrCompNeedsD},
      {"radius too small", {"G2 X4 R1"}, ErrRadiusTooSmall},
      {"arc end points equal", {"G2 X0 Y0 R1"}, ErrArcEndpointsEqual},
      {"G27 before the reference", {"G27 X0"}, ErrRefPointNotSet},
      {"G53 before the reference", {"G53 X0"}, ErrRefPointNotSet},
      {"G38 without Z", {"G38 X1"}, ErrDigitizeNeedsZ},
      {"plane change in compensation", {"G41 D1 X1", "G18 G42 D1 X2"}, ErrPlaneChangeInComp},
      {"G39 outside compensation", {"G39 I1"}, ErrG39NotInComp},
      {"message without brackets", {"M100"}, ErrInvalidMessage},
      {"G10 without L", {"G10 P1"}, ErrG10NeedsL},
      {"G10 L5 H2 homed flag", {"G10 L5 H2 R8388608"}, ErrSetDataCommand},
      {"G10 L5 H2 soft-limit flag", {"G10 L5 H2 R4"}, ErrSetDataCommand},
      {"G10 L5 H2 running flag", {"G10 L5 H2 R16384"}, ErrSetDataCommand},
      {"G10 L5 H2 negative R", {"G10 L5 H2 R-8"}, ErrSetDataCommand},
      {"G10 L5 H2 fractional R", {"G10 L5 H2 R8.5"}, ErrSetDataCommand},
      {"G10 L5 H2 R beyond 32 bits", {"G10 L5 H2 R4294967296"}, ErrSetDataCommand},
      {"G10 L5 H2 without R", {"G10 L5 H2"}, ErrSetDataCommand},
      {"sound without brackets", {"M102"}, ErrPlaySoundFormat},
      {"G43 with a tool-table length in force", {"G43.1 T2", "G43 H7"}, ErrToolHeightsNotZero},
      {"cycle without R", {"G81 X1 Z-1"}, ErrCycleNeedsR},
      {"cycle without Z", {"G81 X1 R0.1"}, ErrCycleNeedsZ},
      {"G45 in compensation", {"G41 D1 X1", "G45 X2"}, ErrMixG45WithComp},
      {"T beyond the highest tool", {"G43.1 T6"}, ErrInvalidT},
      {"G43.1 without T", {"G43.1"}, ErrInvalidT},
      {"D out of range", {"D200"}, ErrUnknownAddress},
      {"negative D", {"G41 D-1 X1"}, ErrUnknownAddress},
      {"H out of range", {"G43 H500"}, ErrUnknownAddress},
      {"skip input out of range", {"G31 X1 H300"}, ErrUnknownAddress},
      {"wait input out of range", {"G25 H0"}, ErrUnknownAddress},
      {"branch input out of range", {"M99 P3 H999"}, ErrUnknownAddress},
  };
  for (const ErrorCase& c : cases) {
    ExecutorRig rig;
    // The row's name is added to the failure text, and a wrong code does not stop the remaining
    // rows.
    EXPECT_EQ(rig.RunAll(c.lines), c.error) << c.name;
  }
}

// M101 is tried without R before the axis count changes, so its two errors are told apart: a
// missing radius first, then a machine with too few axes.
TEST(BlockExecutorErrors, AxisCountAndPartRadius)
{
  ExecutorRig rig;
  EXPECT_EQ(rig.Run("M101"), ErrNeedPartRadius);
  // G7.1 and M101 R2 both succeed in the tables above with the rig's own axis count, so the errors
  // below come from the change to three.
  InterpSetAxisCount(*rig.state, 3);
  EXPECT_EQ(rig.Run("M101 R2"), ErrNotInVerifyOr3Axis);
  EXPECT_EQ(rig.Run("G7.1"), ErrNotInVerifyOr3Axis);
}

// Codes the parser lets through but the executor has no meaning for.
TEST(BlockExecutorErrors, UnknownCodesOfActingGroups)
{
  // One code put into a group by hand: gGroup chooses between the G and the M groups, and group is
  // the index within them.
  struct Case {
    bool gGroup;
    int group, code, error;
  };
  // The last row differs from the others: an unknown code in G group index 1 is answered with
  // ErrUnknownAddress, not ErrUnknownCode.
  const Case cases[] = {
      {true, 0, 5, ErrUnknownCode},  {true, 7, 3, ErrUnknownCode},  {true, 8, 4, ErrUnknownCode},
      {true, 9, 10, ErrUnknownCode}, {false, 0, 5, ErrUnknownCode}, {false, 3, 3, ErrUnknownCode},
      {false, 7, 3, ErrUnknownCode}, {true, 1, 4, ErrUnknownAddress},
  };
  for (const Case& c : cases) {
    ExecutorRig rig;
    ASSERT_EQ(rig.Run("D1"), 0);
    ParseState& ps = *rig.parse;
    // Clears what the D1 line left, so that the code set next is the one thing the executor finds
    // to act on.
    ResetParseState(ps);
    if (c.gGroup) SetGGroupCode(ps, c.group, c.code);
    else SetMGroupCode(ps, c.group, c.code);
    // The row for index 1 also needs an end point, here 1.0 on axis 0, so that the line has a
    // target to go with its code.
    if (c.group == 1) SetEndPointValue(ps, 0, 1.0);
    // Calls the executor directly, because a line of text would first have to get through the
    // parser.
    EXPECT_EQ(ExecuteBlock(*rig.state, rig.output), c.error) << c.gGroup << " " << c.group << " " << c.code;
  }
}

// An empty trace with a result of 0: the words are accepted but give no block. The G28 in the
// second row is needed, since G53 before a reference return is an error and would hide what
// incremental mode does.
TEST(BlockExecutorEdges, LinesThatMakeNoMotion)
{
  CheckTraces({
      {"F and a centre word in rapid mode", {"G0", "F20 I1"}, {}},
      {"G53 in incremental mode", {"G28 X0", "G91 G53 X1"}, {}},
  });
}

// F means seconds on a G4 line, so F3 becomes 3000 in the block. The rig's feed of 10 must
// survive, or the next G1 would run at 3.
TEST(BlockExecutorEdges, DwellLeavesTheFeed)
{
  ExecutorRig rig;
  Trace trace;
  ASSERT_EQ(rig.Run("G4 F3", &trace), 0);
  EXPECT_EQ(trace, Trace{"dwell 3000"});
  EXPECT_EQ(InterpGetFeed(*rig.state), 10.0);
}

// Words are divided by 25.4 on the way in: X10 gives 0.393701 and F254 gives F10. The fourth axis
// depends on the code: a G0 keeps A90 as degrees, while G53 divides A like the linear axes, making
// A1 of A25.4.
TEST(BlockExecutorEdges, MillimetreWordsBecomeInches)
{
  CheckTraces({
      {"X10 in millimetres", {"G21 G1 X10 F254"}, {"units 1", "feed X0.393701 F10"}},
      {"G53 divides A too", {"G28 X0", "G21", "G53 X25.4 A25.4"}, {"machine X1 A1"}},
      {"A keeps degrees in a move", {"G21", "G0 A90"}, {"rapid A90"}},
      {"R of an arc", {"G21", "G3 X50.8 R25.4"}, {"ccw X2 Y0 centre X1 Y0 plane 0 seg 1 res 5 F10"}},
  });
}

// One line that must give two blocks. The scaling flag and factors are written straight into the
// state, so no G51 takes part.
TEST(BlockExecutorEdges, UnequalScalingEndsWithAShortFeedMove)
{
  ExecutorRig rig;
  rig.state->transformFlags = kTransformScaling;
  rig.state->transforms.scaleFactors = {1, 2, 1, 1};
  Trace trace;
  ASSERT_EQ(rig.Run("G3 X2 Y2 I1 J0", &trace), 0);
  // Y drawn towards the start by 1/2: the arc ends at (2, 1), then a feed move finishes the way.
  EXPECT_EQ(trace, (Trace{"ccw X2 Y1 centre X1 Y0 plane 0 seg 1 res 5 F10", "feed X2 Y2 F10"}));
}

TEST(BlockExecutorEdges, MirroredPlaneReversesArcsByCentreAndByRadius)
{
  for (const char* line : {"G2 X2 Y0 I1 J0", "G2 X2 R1"}) {
    ExecutorRig rig;
    rig.state->transformFlags = kTransformScaling;
    rig.state->transforms.scaleFactors = {-1, 1, 1, 1};
    Trace trace;
    ASSERT_EQ(rig.Run(line, &trace), 0) << line;
    // The factors differ in sign but not in size, so no finishing feed move may follow the arc.
    ASSERT_EQ(trace.size(), 1u);
    // Compares the direction word alone; the end and centre are left to the other tables.
    EXPECT_EQ(trace[0].substr(0, 4), "ccw ") << line;
  }
}

// Ways out of compensation other than G40. The number after "moves" tells whether the cancelling
// line has a move of its own: D0 alone gives 0 and a feed to the present position, G42 X2 gives 1.
// Naming the same side again with a new D cancels nothing and just changes the register.
TEST(BlockExecutorEdges, CompensationCancelledWithoutG40)
{
  CheckTraces({
      {"D0 while active", {"G41 D1 X1", "D0"}, {"comp cancel moves 0", "feed X1 Y0 F10"}},
      {"second compensation line without D", {"G41 D1 X1", "G42 X2"}, {"comp cancel moves 1", "feed X2 F10"}},
      {"same side again with a new D", {"G41 D1 X1", "G41 D7 X2"}, {"d 7", "feed X2 F10"}},
  });
}

// The same G27 line fails and then passes on one rig, which shows that G28 makes the difference
// and that the refused line does no lasting harm. With L left out the tolerance is 0.001.
TEST(BlockExecutorEdges, ReferenceCheckNeedsAReturnFirst)
{
  ExecutorRig rig;
  EXPECT_EQ(rig.Run("G27 X0"), ErrRefPointNotSet);
  ASSERT_EQ(rig.Run("G28 X0"), 0);
  Trace trace;
  ASSERT_EQ(rig.Run("G27 X0", &trace), 0);
  EXPECT_EQ(trace, Trace{"reference 0 X0 axes 15 tol 0.001 q 0"});
}

// The block and the record in the state are separate. Output 300 from H301 and -1 from H0 still go
// out as blocks, but neither may change the set of outputs the state keeps.
TEST(BlockExecutorEdges, OutputOutsideTheSetStillMakesItsBlock)
{
  ExecutorRig rig;
  Trace trace;
  ASSERT_EQ(rig.Run("M110 H301", &trace), 0);
  EXPECT_EQ(trace, Trace{"on 300"});
  EXPECT_TRUE(rig.state->outputs.IsEmpty());
  ASSERT_EQ(rig.Run("M111 H0", &trace), 0);
  EXPECT_EQ(trace, Trace{"off -1"});
  // An output within the set does both: H6 sets bit 5, and M111 H6 clears it again.
  ASSERT_EQ(rig.Run("M110 H6"), 0);
  EXPECT_TRUE(rig.state->outputs.TestBit(5));
  ASSERT_EQ(rig.Run("M111 H6"), 0);
  EXPECT_FALSE(rig.state->outputs.TestBit(5));
}

// The error is returned although the move is still made, at the earlier feed of 10, because the
// bad F word is never taken over.
TEST(BlockExecutorEdges, FeedErrorIsRememberedAndTheLineGoesOn)
{
  ExecutorRig rig;
  Trace trace;
  EXPECT_EQ(rig.Run("G1 X1 F0", &trace), ErrInvalidFeed);
  EXPECT_EQ(trace, Trace{"feed X1 F10"});
}

TEST(BlockExecutorEdges, MessageTakesWhatTheLineTextHolds)
{
  // The interpreter keeps 127 characters of a line; a message runs to its ")" or to the end of that text.
  ExecutorRig rig;
  Trace trace;
  // The line is 147 characters long and "M100 (" takes 6 of the 127 kept, which leaves 121
  // letters. The closing bracket is cut off, yet the message is accepted.
  ASSERT_EQ(rig.Run("M100 (" + std::string(140, 'm') + ")", &trace), 0);
  EXPECT_EQ(trace, Trace{"message 0 1 " + std::string(121, 'm')});
}

// --- code hooks -------------------------------------------------------------------------------

std::vector<std::string> g_hookCalls;
// The phase at which the hook reports HookDone, or -1 for no phase. The hook is a plain function
// and cannot carry state of its own, so the tests steer it through globals and must set them again
// for each run.
int g_hookDoneAt = -1;
// The phase at which the hook fails, or -1 for no phase; it is tested before g_hookDoneAt and wins
// if both name the same one.
int g_hookErrorAt = -1;

// Records the phase before deciding on a result, so the phase that ends the run is in the list
// too.
int RecordingHook(int phase, InterpreterState*, BlockList*)
{
  g_hookCalls.push_back("phase " + std::to_string(phase));
  if (phase == g_hookErrorAt) return ErrM6NeedsT;
  return phase == g_hookDoneAt ? HookDone : 0;
}

// A hook is called for phases 0 to 4 in order until it ends the matter itself. HookDone at phase 1
// leaves phases 2 to 4 uncalled and the line succeeds; an error at phase 2 stops the calls and
// becomes the line's result.
TEST(BlockExecutorHooks, PhasesDoneAndErrors)
{
  struct Case {
    int doneAt, errorAt;
    std::vector<std::string> calls;
    int result;
  };
  const Case cases[] = {
      {-1, -1, {"phase 0", "phase 1", "phase 2", "phase 3", "phase 4"}, 0},
      {1, -1, {"phase 0", "phase 1"}, 0},
      {-1, 2, {"phase 0", "phase 1", "phase 2"}, ErrM6NeedsT},
  };
  for (const Case& c : cases) {
    ExecutorRig rig;
    rig.hooks.push_back({1, 9, RecordingHook});  // M6: M group 12 bit 9
    g_hookCalls.clear();
    g_hookDoneAt = c.doneAt;
    g_hookErrorAt = c.errorAt;
    EXPECT_EQ(rig.Run("M6"), c.result);
    EXPECT_EQ(g_hookCalls, c.calls);
  }
}

// Both parts of the key must match. M6 is index 1, bit 9, so a hook on the same bit of index 0 and
// one on another bit of index 1 must both stay silent for it.
TEST(BlockExecutorHooks, FoundByGroupIndexAndBit)
{
  ExecutorRig rig;
  rig.hooks.push_back({0, 9, RecordingHook});  // group index 0 is M group 11
  rig.hooks.push_back({1, 3, RecordingHook});  // the T word
  g_hookCalls.clear();
  // Ends the hook at its first call, so that a match leaves exactly one entry in the list.
  g_hookDoneAt = 0;
  g_hookErrorAt = -1;
  ASSERT_EQ(rig.Run("M6"), 0);
  EXPECT_TRUE(g_hookCalls.empty());
  ASSERT_EQ(rig.Run("T2"), 0);
  EXPECT_EQ(g_hookCalls, std::vector<std::string>{"phase 0"});
}

// --- routines ---------------------------------------------------------------------------------

TEST(BlockExecutorRoutines, ProgramFlagBits)
{
  // The accepted values are single permitted bits and sums of them, such as 0x1000018 = 0x1000000
  // + 0x10 + 0x8. One bit that is not permitted refuses the number, as do negatives, fractions,
  // NaN and 2^32, which does not fit the 32-bit result.
  struct Case {
    double r;
    int result;
  };
  const Case cases[] = {
      {0, 0},          {8, 0},           {16, 0},          {0x1000000, 0},  {0x1000018, 0}, {0x40000, 0},
      {4, 1054},       {0x800000, 1054}, {0x4000, 1054},   {0x2000000, 1054}, {1, 1054},    {-1, 1054},
      {0.5, 1054},     {4294967296.0, 1054}, {std::nan(""), 1054},
  };
  for (const Case& c : cases) {
    // Starts with a pattern that no row expects, so a success that writes nothing would be
    // noticed, even for the value 0.
    uint32_t bits = 0xDEAD;
    EXPECT_EQ(ProgramFlagBits(c.r, &bits), c.result) << c.r;
    if (c.result == 0) {
      EXPECT_EQ(bits, static_cast<uint32_t>(c.r));
    }
  }
}

// The flags add up from the option letters: S gives 1, a W right after it 2 more, L 4, D 16, and a
// "cd:" name 32. So L2D40 is 4 + 16 = 20 with D's number 40, and "cd:7,S" is 33 with track 7. L
// without a number gives 65535, and in "SxW" the W no longer follows the S and counts for nothing.
TEST(BlockExecutorRoutines, SoundCommands)
{
  struct Case {
    const char* line;
    int result;
    const char* file;
    int flags, number, track;
  };
  const Case cases[] = {
      {"M102 (ding.wav)", 0, "ding.wav", 0, 0, 0},
      {"M102 (  ding.wav  ,SW)", 0, "ding.wav", 3, 0, 0},
      {"M102 (a.wav,L)", 0, "a.wav", 4, 65535, 0},
      {"M102 (a.wav,L2D40)", 0, "a.wav", 20, 40, 0},
      {"M102 (a.wav,CS X)", 0, "a.wav", 1, 0, 0},
      {"M102 (a.wav,SxW)", 0, "a.wav", 1, 0, 0},
      {"M102 (cd:7,S)", 0, "cd:7", 33, 0, 7},
      {"M102 ding.wav", ErrPlaySoundFormat, "", 0, 0, 0},
      {"M102 (ding.wav", ErrPlaySoundFormat, "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SoundRequest request{};
    EXPECT_EQ(ParseSoundCommand(c.line, request), c.result) << c.line;
    // After a refused command the request's fields carry no promise, so they are not compared.
    if (c.result) continue;
    EXPECT_STREQ(request.file, c.file) << c.line;
    EXPECT_EQ(request.flags, c.flags) << c.line;
    EXPECT_EQ(request.number, c.number) << c.line;
    EXPECT_EQ(request.track, c.track) << c.line;
  }
  SoundRequest request{};
  const std::string longName = "M102 (" + std::string(300, 'n') + ")";
  ASSERT_EQ(ParseSoundCommand(longName.c_str(), request), 0);
  // A file name that is too long is cut to 127 characters and is not an error.
  EXPECT_EQ(std::string(request.file).size(), 127u);
}

// The centre lies on the perpendicular through the chord's middle, at a distance of sqrt(r^2 -
// (chord / 2)^2). For r = sqrt(2) and a chord of 2 that is 1: left of the chord for a
// counter-clockwise arc, right for a clockwise one, and the other way round for a negative r.
TEST(BlockExecutorRoutines, ArcCentreFromRadius)
{
  struct Case {
    double r;
    int direction, plane;
    double end[4];
    int result;
    double a, b;  // centre on the plane's first and second axes
  };
  const double start[4] = {0, 0, 0, 0};
  // In the ZX row the chord runs along X, the plane's second axis, so the perpendicular is Z and
  // the centre falls at Z-1, X1. In the last row the ends differ in Z alone, which is outside the
  // XY plane, so they count as equal.
  const Case cases[] = {
      {1, BlockArcCcw, 0, {2, 0, 0, 0}, 0, 1, 0},          // half circle: centre on the chord
      {std::sqrt(2.0), BlockArcCcw, 0, {2, 0, 0, 0}, 0, 1, 1},
      {std::sqrt(2.0), BlockArcCw, 0, {2, 0, 0, 0}, 0, 1, -1},
      {-std::sqrt(2.0), BlockArcCcw, 0, {2, 0, 0, 0}, 0, 1, -1},  // negative: the far side
      {std::sqrt(2.0), BlockArcCcw, 1, {2, 0, 0, 0}, 0, -1, 1},   // ZX: first axis Z, second X
      {0.5, BlockArcCw, 0, {2, 0, 0, 0}, ErrRadiusTooSmall, 0, 0},
      {1, BlockArcCw, 0, {0, 0, 5, 0}, ErrArcEndpointsEqual, 0, 0},
  };
  for (const Case& c : cases) {
    AxisVector centre{};
    ASSERT_EQ(ArcCentreFromRadius(c.r, start, c.end, c.plane, c.direction, centre), c.result) << c.r;
    if (c.result) continue;
    // The mask must name the plane's two axes and no other, so that the centre says nothing about
    // the third.
    EXPECT_EQ(centre.mask, PlaneAxisMask(c.plane));
    EXPECT_NEAR(centre.values[PlaneFirstAxis(c.plane)], c.a, 1e-9);
    EXPECT_NEAR(centre.values[PlaneSecondAxis(c.plane)], c.b, 1e-9);
  }
}

// The centre goes where R puts it: onto the chord's middle only where that moves it by no more than the tolerance
// (0.0003), that is when it lies that close to the chord, or when R falls short of half the chord by no more (a
// rounded R word meaning a half circle). A radius a hair over half the chord puts the centre well off the chord on a
// large circle, and a small arc keeps its centre off the chord too.
TEST(BlockExecutorRoutines, ArcCentreFromRadiusGoesOntoTheChordOnlyWithinTheTolerance)
{
  const ProgramTolerance tolerance;
  struct Case {
    const char* what;
    double r, endA, endB;
    int result;
    double h;  // the centre's distance from the chord's middle, left of the chord (counter-clockwise arcs)
  };
  // With half the chord called c, the distance is sqrt((r - c) * (r + c)), the form used for most
  // expected values. For 10.00029 over 20 this is sqrt(0.00029 * 20.00029) = 0.0762: a tiny excess
  // in R moves the centre far more than the tolerance. On the short side, 1 against 1.0001 is
  // within 0.0003 and gives 0, while 1 against 1.001 is refused.
  const Case cases[] = {
      {"R10.00029 over a chord of 20: 0.0762 off the chord", 10.00029, 20, 0, 0, std::sqrt(0.00029 * 20.00029)},
      {"R1.0001 over a chord of 2: 0.0141 off", 1.0001, 2, 0, 0, std::sqrt(0.0001 * 2.0001)},
      {"R40 a ten-thousandth over: 0.0894 off", 40.0001, 80, 0, 0, std::sqrt(0.0001 * 80.0001)},
      {"a small arc off its chord", 0.024006, 0.04219, -0.009107, 0,
       std::sqrt(0.024006 * 0.024006 - 0.25 * (0.04219 * 0.04219 + 0.009107 * 0.009107))},
      {"a small arc of R 0.0105 over a chord of 0.02", 0.0105, 0.02, 0, 0, std::sqrt(0.0105 * 0.0105 - 0.0001)},
      {"exactly half the chord", 10, 20, 0, 0, 0},
      {"a centre 0.00028 off the chord goes onto it", 10 + 0.00028 * 0.00028 / 40, 20, 0, 0, 0},
      {"R short of half the chord by 0.0001", 1, 2.0002, 0, 0, 0},
      {"R short of half the chord by 0.0002", 10, 20.0004, 0, 0, 0},
      {"R short by 0.001: too small", 1, 2.002, 0, ErrRadiusTooSmall, 0},
  };
  const double start[4] = {0, 0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double end[4] = {c.endA, c.endB, 0, 0};
    AxisVector centre{};
    ASSERT_EQ(ArcCentreFromRadius(c.r, start, end, 0, BlockArcCcw, centre), c.result);
    if (c.result) continue;
    const double length = std::hypot(c.endA, c.endB);
    // Goes h to the left from the chord's middle: the chord (a, b) turned a quarter turn
    // counter-clockwise is (-b, a), divided by its length to make a unit step.
    EXPECT_NEAR(centre.values[0], c.endA / 2 - c.h * c.endB / length, 1e-9);
    EXPECT_NEAR(centre.values[1], c.endB / 2 + c.h * c.endA / length, 1e-9);
  }
  // The issue's G2 X20 Y0 R10.00029 from the origin: clockwise, the centre below the chord.
  const double end[4] = {20, 0, 0, 0};
  AxisVector centre{};
  ASSERT_EQ(ArcCentreFromRadius(10.00029, start, end, 0, BlockArcCw, centre), 0);
  EXPECT_NEAR(centre.values[0], 10, 1e-9);
  // The expected value is itself rounded from 0.07616, so the margin is wider than the 1e-9 used
  // above.
  EXPECT_NEAR(centre.values[1], -0.0762, 0.0001);
}

}  // namespace
