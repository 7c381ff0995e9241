// The compensated path of short contours, corner by corner, against points worked out by hand.
#include "CompTestRig.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "core/engine/CompGeometry.h"
#include "core/engine/CutterCompensation.h"

namespace {

using Trace = std::vector<std::string>;

const std::string kOvercut = "msg ERROR! Motion will cause overcutting.";
const std::string kEndWarning = "msg Warning! Cutter Comp should be cancelled before Program End";

double LineDistance(Vec2 p, Vec2 a, Vec2 b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / std::hypot(dx, dy);
}

}  // namespace

TEST(CutterCompensation, InsideCornersOfAPocketMeetAtTheIntersectionOfTheOffsetLines)
{
    CompRig rig;
    rig.At(1, 1);
    rig.Start(1, 1);
    rig.Line(0, 0);
    rig.Line(2, 0);
    rig.Line(2, 2);
    rig.Line(0, 2);
    rig.Line(0, 0);
    rig.Cancel();
    rig.Line(1, 1);
    EXPECT_EQ(rig.Trace(), (Trace{"kind 35",
                                  "feed 1.0000,1.0000 > 0.0000,0.2500",   // the approach ends where the side begins
                                  "feed 0.0000,0.2500 > 1.7500,0.2500",
                                  "feed 1.7500,0.2500 > 1.7500,1.7500",
                                  "feed 1.7500,1.7500 > 0.2500,1.7500",
                                  "feed 0.2500,1.7500 > 0.2500,0.0000",   // the last side ends at its offset end
                                  "kind 38",
                                  "feed 0.2500,0.0000 > 1.0000,1.0000"}));
    EXPECT_EQ(rig.state.compensation.mode, 0);
}

// A right-angle outside corner is intersected whichever side the offset is on, so both ways round a
// rectangle give the same corners.
TEST(CutterCompensation, RightAngleOutsideCornersAreIntersectedOnBothSides)
{
    struct Case {
        int side;
        std::vector<Vec2> corners;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {1, {{0, 2}, {3, 2}, {3, 0}, {0, 0}, {0, 2}},   // clockwise, tool on the left: outside
         {"-0.2500,2.2500", "3.2500,2.2500", "3.2500,-0.2500", "-0.2500,-0.2500"}},
        {2, {{3, 0}, {3, 2}, {0, 2}, {0, 0}, {3, 0}},   // counter-clockwise, tool on the right: outside
         {"3.2500,-0.2500", "3.2500,2.2500", "-0.2500,2.2500", "-0.2500,-0.2500"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        CompRig rig;
        rig.At(-1, -1);
        rig.Start(c.side, 1);
        rig.Line(0, 0);
        for (Vec2 p : c.corners) rig.Line(p.x, p.y);
        rig.EndOfText();
        const std::vector<CompMove> moves = rig.Moves();
        ASSERT_EQ(moves.size(), 6u);   // the approach, the sides (no chamfers) and the first side again
        std::vector<std::string> corners;
        for (size_t i = 1; i < 5; ++i) corners.push_back(CompPoint(moves[i].end));
        EXPECT_EQ(corners, c.expected);
    }
}

TEST(CutterCompensation, RightTurnOf120DegreesIsChamferedAcrossTheBisectorAtTheOffset)
{
    CompRig rig;
    rig.At(-1, 1);
    rig.Start(1, 1);
    rig.Line(0, 0);
    rig.Line(2, 0);
    rig.Line(1, -std::sqrt(3.0));   // turns right by 120 degrees
    rig.Cancel();
    rig.Line(0, -2);
    const Trace trace = rig.Trace();
    ASSERT_EQ(trace.size(), 7u);
    EXPECT_EQ(trace[2], "feed 0.0000,0.2500 > 2.1443,0.2500");
    EXPECT_EQ(trace[3], "feed 2.1443,0.2500 > 2.2887,0.0000");   // the chamfer
    EXPECT_EQ(trace[4], "feed 2.2887,0.0000 > 1.2165,-1.8571");
    const std::vector<CompMove> moves = rig.Moves();
    const Vec2 a = moves[2].start, b = moves[2].end;
    EXPECT_NEAR(LineDistance({2, 0}, a, b), 0.25, 1e-9);
    // Perpendicular to the bisector of the corner, which points at 30 degrees.
    EXPECT_NEAR((b.x - a.x) * std::cos(std::numbers::pi / 6) + (b.y - a.y) * std::sin(std::numbers::pi / 6), 0, 1e-9);
}

TEST(CutterCompensation, SharpOutsideCornerIntoAnArcIsExtendedAlongBothTangents)
{
    CompRig rig;
    rig.At(-1, 1);
    rig.Start(1, 1);
    rig.Line(0, 0);
    rig.Line(2, 0);
    // Clockwise arc of radius 1 leaving at 45 degrees to the right; the tool runs outside it.
    const double h = std::sqrt(0.5);
    rig.Arc(BlockArcCw, 2 - h + 1, -h, 2 - h, -h);
    rig.EndOfText();
    EXPECT_EQ(rig.Trace(), (Trace{"kind 35", "feed -1.0000,1.0000 > 0.0000,0.2500",
                                  "feed 0.0000,0.2500 > 2.1036,0.2500",          // to the tangents' intersection
                                  "feed 2.1036,0.2500 > 2.1768,0.1768",          // on to the arc's offset start
                                  kEndWarning,
                                  "cw 2.1768,0.1768 > 2.5429,-0.7071 c 1.2929,-0.7071",
                                  "kind 1"}));
}

TEST(CutterCompensation, ReversalPassesTheCornerByTheOffsetAndCrossesOver)
{
    CompRig rig;
    rig.At(-1, 1);
    rig.Start(1, 1);
    rig.Line(0, 0);
    rig.Line(2, 0);
    rig.Line(1, 0);
    rig.EndOfText();
    EXPECT_EQ(rig.Trace(), (Trace{"kind 35", "feed -1.0000,1.0000 > 0.0000,0.2500",
                                  "feed 0.0000,0.2500 > 2.2500,0.2500", "feed 2.2500,0.2500 > 2.2500,-0.2500",
                                  kEndWarning, "feed 2.2500,-0.2500 > 1.0000,-0.2500", "kind 1"}));
}

TEST(CutterCompensation, ArcTooSmallForTheOffsetIsLeftOutAndItsNeighboursMeet)
{
    CompRig rig;
    rig.At(-1, 1);
    rig.Start(1, 1);
    rig.Line(0, 0);
    rig.Line(1, 0);
    rig.Arc(BlockArcCcw, 1.2, 0.2, 1, 0.2);   // radius 0.2, offset 0.25 towards its centre
    rig.Line(1.2, 1.2);
    rig.EndOfText();
    EXPECT_EQ(rig.Trace(), (Trace{"kind 35", "feed -1.0000,1.0000 > 0.0000,0.2500",
                                  "feed 0.0000,0.2500 > 0.9500,0.2500", kEndWarning,
                                  "feed 0.9500,0.2500 > 0.9500,1.2000", "kind 1"}));
}

// A short move that comes out reversed between two corners: dropped when a resolved segment is held before it
// (that one is then joined to the next through its offset end), run after the message otherwise.
TEST(CutterCompensation, ReversedSegmentIsDroppedWhenOneIsHeldAndReportedOtherwise)
{
    {
        CompRig rig;
        rig.At(-1, 1);
        rig.Start(1, 1);
        rig.Line(0, 0);
        rig.Line(2, 0);
        rig.Line(1.9, 0.1);
        rig.Line(4, 0.1);
        rig.EndOfText();
        EXPECT_EQ(rig.Trace(), (Trace{"kind 35", "feed -1.0000,1.0000 > 0.0000,0.2500",
                                      "feed 0.0000,0.2500 > 2.0000,0.2500", "feed 2.0000,0.2500 > 1.9000,0.3500",
                                      kEndWarning, "feed 1.9000,0.3500 > 4.0000,0.3500", "kind 1"}));
    }
    {
        CompRig rig;   // a slot narrower than the tool entered by the approach: nothing is held
        rig.At(0, 0);
        rig.Start(1, 1);
        rig.Line(2, 0);
        rig.Line(2, 0.1);
        rig.Line(0, 0.1);
        rig.EndOfText();
        EXPECT_EQ(rig.Trace(), (Trace{"kind 35", "feed 0.0000,0.0000 > 1.7500,0.0000", kOvercut,
                                      "feed 1.7500,0.0000 > 1.7500,-0.1500", kEndWarning,
                                      "feed 1.7500,-0.1500 > 0.0000,-0.1500", "kind 1"}));
    }
}

TEST(CutterCompensation, BlockErrorsComeOutAsErrorBlocksWithTheirTexts)
{
    {
        CompRig rig;   // a D change just before an arc
        rig.At(-1, 1);
        rig.Start(1, 1);
        rig.Line(0, 0);
        rig.Line(2, 0);
        rig.ChangeD(2);
        rig.Arc(BlockArcCcw, 3, 1, 2, 1);
        const Trace trace = rig.Trace();
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.back(), "error 16 Can't start Cutter Comp. or change offsets on arc");
    }
    {
        CompRig rig;   // an inside corner between two arcs whose offset circles do not meet
        const double y = std::sqrt(1 - 0.95 * 0.95);
        rig.At(-1, 1);
        rig.Start(1, 1);
        rig.Line(1, 0);
        rig.Arc(BlockArcCcw, 0.95, y, 0, 0);
        rig.Arc(BlockArcCcw, 0.9, 0, 1.9, 0);
        const Trace trace = rig.Trace();
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.back(), "error 15 " + InterpErrorText(ErrNoIntersection));
    }
    {
        CompRig rig;   // no block left for the warning at the end
        rig.At(0, 0);
        rig.Start(1, 1);
        rig.Line(1, 0);
        std::vector<CommandBlock*> taken;
        while (CommandBlock* b = AllocBlock(BlockDwell)) taken.push_back(b);
        CommandBlock* end = taken.back();
        taken.pop_back();
        end->kind = BlockEndOfText;
        EXPECT_EQ(CompProcessBlock(rig.state, end, &rig.engine.compOutput, &rig.engine.compHolding),
                  ErrBlockOutOfMemory);
        for (CommandBlock* b : taken) FreeBlock(b);
    }
}

TEST(CutterCompensation, StartVectorGivesTheApproachItsEndOffsetOnce)
{
    CompRig rig;
    rig.At(0, 0);
    rig.StartWithVector(1, 1, 0, 1);   // as if the path went on along +Y
    rig.Line(1, 0);
    rig.EndOfText();
    EXPECT_EQ(rig.Trace(), (Trace{"kind 35", kEndWarning, "feed 0.0000,0.0000 > 0.7500,0.0000", "kind 1"}));

    CompRig again;
    again.At(0, 0);
    again.StartWithVector(1, 1, 0, 1);
    again.Line(1, 0);
    again.Line(2, 0);
    again.Line(3, 0);
    again.EndOfText();
    const Trace trace = again.Trace();
    ASSERT_EQ(trace.size(), 6u);
    EXPECT_EQ(trace[1], "feed 0.0000,0.0000 > 1.0000,0.2500");   // the next move has its own offset
    EXPECT_EQ(trace[4], "feed 2.0000,0.2500 > 3.0000,0.2500");
}

// Non-motion blocks held between contour moves come out before the move that followed them, and the end of the
// text releases everything with its warning in front of the last move.
TEST(CutterCompensation, HeldBlocksKeepProgramOrder)
{
    CompRig rig;
    rig.At(-1, 1);
    rig.Start(1, 1);
    rig.Line(0, 0);
    rig.Output(8);
    rig.Line(2, 0);
    rig.Feed(NewDwellBlock(500));
    rig.Output(9);
    rig.Line(2, 2);
    rig.Output(10);
    EXPECT_EQ(rig.Trace(), (Trace{"kind 35", "feed -1.0000,1.0000 > 0.0000,0.2500", "kind 14"}));
    rig.EndOfText();
    EXPECT_EQ(rig.Trace(), (Trace{"kind 35", "feed -1.0000,1.0000 > 0.0000,0.2500", "kind 14",
                                  "feed 0.0000,0.2500 > 1.7500,0.2500", "kind 7", "kind 14", kEndWarning,
                                  "feed 1.7500,0.2500 > 1.7500,2.0000", "kind 14", "kind 1"}));
}

// With nothing left to resolve (compensation suspended by a program end with no move after the start) the end of
// the text still comes out, so the run can end.
TEST(CutterCompensation, EndOfTextWithoutAPreviousSegmentReleasesTheHoldingQueue)
{
    CompRig rig;
    rig.At(0, 0);
    rig.Start(1, 1);
    rig.Output(8);
    rig.Suspend();
    rig.Output(9);          // passes untouched while suspended
    rig.Resume(1);
    rig.Output(10);
    rig.EndOfText();
    EXPECT_EQ(rig.Trace(), (Trace{"kind 35", "kind 14", "kind 14", "kind 51", "kind 52", "kind 14", kEndWarning,
                                  "kind 1"}));
}

TEST(CutterCompensation, CornerArcTurnsAboutTheProgrammedCornerToTheNextOffset)
{
    struct Case {
        int side;
        Vec2 vector;
        Trace expected;
    };
    const Case cases[] = {
        {1, {0, -1}, {"cw 2.0000,0.2500 > 2.2500,0.0000 c 2.0000,0.0000", "kind 37"}},
        {2, {0, 1}, {"ccw 2.0000,-0.2500 > 2.2500,0.0000 c 2.0000,0.0000", "kind 37"}},
        {1, {1, 0}, {"kind 37"}},   // along the last move: no arc
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        CompRig rig;
        rig.At(-1, 1);
        rig.Start(c.side, 1);
        rig.Line(0, 0);
        rig.Line(2, 0);
        rig.CornerArc(c.vector.x, c.vector.y);
        const Trace trace = rig.Trace();
        ASSERT_GE(trace.size(), 3u);
        EXPECT_EQ(trace[2].substr(0, 5), "feed ");
        EXPECT_EQ(Trace(trace.begin() + 3, trace.end()), c.expected);
    }
}

// G40 with a direction: the last corner is resolved as if the path went on that way, and the departure runs
// from the end of the last move kept (here the first chamfer point; the chamfer itself went with the
// discarded move).
TEST(CutterCompensation, CancelWithDirectionDepartsFromTheEndOfTheLastKeptMove)
{
    CompRig rig;
    rig.At(-1, 1);
    rig.Start(1, 1);
    rig.Line(0, 0);
    rig.Line(2, 0);
    rig.Output(8);
    rig.CancelToward(1, -std::sqrt(3.0));
    rig.Line(2, -1);
    EXPECT_EQ(rig.Trace(), (Trace{"kind 35", "feed -1.0000,1.0000 > 0.0000,0.2500",
                                  "feed 0.0000,0.2500 > 2.1443,0.2500", "kind 14", "kind 38",
                                  "feed 2.1443,0.2500 > 2.0000,-1.0000"}));

    CompRig yOnly;   // a vector naming Y alone points straight down from where the line stands
    yOnly.At(-1, 1);
    yOnly.Start(1, 1);
    yOnly.Line(0, 0);
    yOnly.Line(2, 0);
    yOnly.CancelToward(0, -1, 0x2);
    yOnly.Line(2, -1);
    const Trace trace = yOnly.Trace();
    ASSERT_EQ(trace.size(), 5u);
    EXPECT_EQ(trace[2], "feed 0.0000,0.2500 > 2.2500,0.2500");
    EXPECT_EQ(trace[4], "feed 2.2500,0.2500 > 2.0000,-1.0000");
}

// G40 on a line without a move in the plane: the executor adds a move onto the programmed point from 1.0
// before it, which departs from the offset end of the last move.
TEST(CutterCompensation, CancelWithoutAMoveInThePlaneReturnsToTheProgrammedPoint)
{
    CompRig rig;
    rig.At(-1, 1);
    rig.Start(2, 1);
    rig.Line(0, 0);
    rig.Line(2, 0);
    rig.Cancel();
    rig.At(1, 0);
    rig.Line(2, 0);
    EXPECT_EQ(rig.Trace(), (Trace{"kind 36", "feed -1.0000,1.0000 > 0.0000,-0.2500",
                                  "feed 0.0000,-0.2500 > 2.0000,-0.2500", "kind 38",
                                  "feed 2.0000,-0.2500 > 2.0000,0.0000"}));
}

// A suspend (before a reference move or a machine rapid) leaves the offset at the programmed end of the last
// move; the moves in between pass untouched and the path takes up again from where they left the tool.
TEST(CutterCompensation, SuspendLeavesTheOffsetAtTheProgrammedEndAndResumes)
{
    CompRig rig;
    rig.At(-1, 1);
    rig.Start(1, 1);
    rig.Line(0, 0);
    rig.Line(2, 0);
    rig.Suspend();
    rig.Rapid(5, 5);
    rig.Resume(1);
    rig.Line(5, 6);
    rig.Line(4, 6);
    rig.EndOfText();
    EXPECT_EQ(rig.Trace(), (Trace{"kind 35", "feed -1.0000,1.0000 > 0.0000,0.2500",
                                  "feed 0.0000,0.2500 > 2.0000,0.0000", "kind 52", "rapid 2.0000,0.0000 > 5.0000,5.0000",
                                  "kind 51", "feed 5.0000,5.0000 > 4.7500,5.7500", kEndWarning,
                                  "feed 4.7500,5.7500 > 4.0000,5.7500", "kind 1"}));
}

TEST(CompGeometry, IntersectionsAndTheirDegenerateCases)
{
    Vec2 out{}, out2{};
    // Lines: a proper crossing, p already on the line, parallel and apart.
    EXPECT_EQ(LineIntersection({0, 1}, {1, 1}, {3, 0}, std::numbers::pi / 2, {0, 1}, &out), 1);
    EXPECT_EQ(CompPoint(out), "3.0000,1.0000");
    EXPECT_EQ(LineIntersection({0, 1}, {1, 1}, {3, 0}, std::numbers::pi / 4, {-std::sqrt(0.5), -std::sqrt(0.5)}, &out), 1);
    EXPECT_EQ(CompPoint(out), "4.0000,1.0000");   // behind p along d
    EXPECT_EQ(LineIntersection({0, 1}, {1, 1}, {3, 1}, 0, {1, 0}, &out), 2);
    EXPECT_EQ(LineIntersection({0, 1}, {1, 1}, {3, 0}, std::numbers::pi, {-1, 0}, &out), 0);
    EXPECT_EQ(TangentLinesIntersection({0, 1}, {1, 0}, {3, 0}, {1, 0}, &out), ErrNoIntersection);

    // A line and a circle: two points (the first ahead), touching, missing (the foot of the centre).
    EXPECT_EQ(LineCircleIntersection({0, 0}, {1, 0}, {1, 0}, {2, 0.6}, 1, &out, &out2), 1);
    EXPECT_EQ(CompPoint(out), "2.8000,0.0000");
    EXPECT_EQ(CompPoint(out2), "1.2000,0.0000");
    EXPECT_EQ(LineCircleIntersection({0, 0}, {1, 0}, {1, 0}, {2, 1}, 1, &out, &out2), 2);
    EXPECT_EQ(CompPoint(out), "2.0000,0.0000");
    EXPECT_EQ(LineCircleIntersection({0, 0}, {1, 0}, {1, 0}, {2, 3}, 1, &out, &out2), 0);
    EXPECT_EQ(CompPoint(out), "2.0000,0.0000");

    // Two circles: crossing (out1 to the left of A->B), touching outside and inside, apart, nested, same circle.
    EXPECT_EQ(CircleCircleIntersection({0, 0}, 5, {5, 0}, {8, 0}, 5, &out, &out2), 1);
    EXPECT_EQ(CompPoint(out), "4.0000,3.0000");
    EXPECT_EQ(CompPoint(out2), "4.0000,-3.0000");
    EXPECT_EQ(CircleCircleIntersection({0, 0}, 1, {1, 0}, {3, 0}, 2, &out, &out2), 2);
    EXPECT_EQ(CompPoint(out), "1.0000,0.0000");
    EXPECT_EQ(CircleCircleIntersection({0, 0}, 3, {3, 0}, {1, 0}, 2, &out, &out2), 2);
    EXPECT_EQ(CompPoint(out), "3.0000,0.0000");
    EXPECT_EQ(CircleCircleIntersection({0, 0}, 1, {1, 0}, {3, 0}, 1, &out, &out2), 0);
    EXPECT_EQ(CircleCircleIntersection({0, 0}, 3, {3, 0}, {0.5, 0}, 1, &out, &out2), 0);   // no square root of < 0
    EXPECT_EQ(CircleCircleIntersection({0, 0}, 1, {0, 1}, {0, 0}, 1, &out, &out2), 2);
    EXPECT_EQ(CompPoint(out), "0.0000,1.0000");
}
