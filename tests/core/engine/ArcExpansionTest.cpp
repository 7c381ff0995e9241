#include "core/engine/ArcExpansion.h"

#include "core/base/BlockPool.h"
#include "core/base/EngineErrors.h"
#include "tests/support/ProgramTolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// An XY arc from start to end about centre (absolute), Z moving from startZ to endZ.
CommandBlock* Arc(int kind, double sx, double sy, double ex, double ey, double cx, double cy, double resolution,
                  int segmentFlag = 0, double startZ = 0, double endZ = 0)
{
    AxisVector target{}, centre{};
    const double t[kMaxAxes] = {ex, ey, endZ, 0};
    const double c[kMaxAxes] = {cx, cy, 0, 0};
    SetAxisVector(&target, t, 7, CoordMachine);
    SetAxisVector(&centre, c, 3, CoordAbsolute);
    const double start[kMaxAxes] = {sx, sy, startZ, 0};
    return NewArcBlock(kind, &target, &centre, 0, resolution, 10, start, segmentFlag);
}

std::vector<CommandBlock*> Drain(BlockList* list)
{
    std::vector<CommandBlock*> out;
    while (BlockLink* l = BlockListPopFront(list)) out.push_back(AsBlock(l));
    return out;
}

struct ArcPrep : ::testing::Test {
    void TearDown() override
    {
        for (CommandBlock* b : Drain(&list)) FreeBlock(b);
    }
    BlockList list{};
};

TEST_F(ArcPrep, RadiusChecksWarningAndCorrectionMove)
{
    struct Case {
        double endRadius;
        bool warningsAreErrors;
        std::vector<int> kinds;  // what the list holds, in order
        double correction;       // length of the correction move, when there is one
    } cases[] = {
        {1.0015, false, {BlockArcCcw, BlockFeedMove}, 0.0015},
        {1.0008, false, {BlockArcCcw}, 0},
        {1.003, false, {BlockMessage, BlockArcCcw, BlockFeedMove}, 0.003},
        {1.003, true, {BlockError}, 0},
        {0.0, false, {BlockError}, 0},
    };
    ArcSettings settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endRadius);
        settings.warningsAreErrors = c.warningsAreErrors;
        // A quarter circle of radius 1 about the origin, its end pushed out to endRadius.
        CommandBlock* arc = Arc(BlockArcCcw, 1, 0, 0, c.endRadius, 0, 0, 5);
        ASSERT_EQ(PrepareArcBlock(&list, arc, 0, settings), 0);
        std::vector<CommandBlock*> got = Drain(&list);
        std::vector<int> kinds;
        for (CommandBlock* b : got) kinds.push_back(b->kind);
        EXPECT_EQ(kinds, c.kinds);
        for (CommandBlock* b : got) {
            if (b->kind == BlockError) {
                EXPECT_EQ(b->error.code, ErrBadArc);
            }
            if (b->kind == BlockMessage) {
                EXPECT_STREQ(b->message.text, "Warning... Bad Arc.");
            }
            if (b->kind == BlockFeedMove) {
                EXPECT_NEAR(b->feedMove.start[1], 1.0, 1e-12);  // the arc's end on its own circle
                EXPECT_NEAR(b->feedMove.target.values[1] - b->feedMove.start[1], c.correction, 1e-12);
                EXPECT_EQ(b->feedMove.target.mask & 0xF, 3);
            }
            if (b->kind == BlockArcCcw) {
                EXPECT_NEAR(b->arc.sweep, std::numbers::pi / 2, 1e-9);
                EXPECT_NEAR(b->arc.target.values[1], c.correction > 0 ? 1.0 : c.endRadius, 1e-12);
            }
            FreeBlock(b);
        }
    }
}

TEST_F(ArcPrep, FullCircleSplitsInTwoOnlyUnderCompensation)
{
    for (int comp : {0, 1}) {
        CommandBlock* arc = Arc(BlockArcCw, 1, 0, 1, 0, 0, 0, 5, 0, 0, 1);  // a full helix turn
        arc->arc.segmentFlag = 0;
        ASSERT_EQ(PrepareArcBlock(&list, arc, comp, ArcSettings{}), 0);
        std::vector<CommandBlock*> got = Drain(&list);
        ASSERT_EQ(got.size(), comp ? 2u : 1u);
        if (!comp) {
            EXPECT_NEAR(got[0]->arc.sweep, 2 * std::numbers::pi, 1e-12);
        } else {
            const ArcData& a = got[0]->arc;
            const ArcData& b = got[1]->arc;
            EXPECT_NEAR(a.sweep, std::numbers::pi, 1e-12);
            EXPECT_NEAR(b.sweep, std::numbers::pi, 1e-12);
            EXPECT_NEAR(a.target.values[0], -1, 1e-12);  // opposite the start
            EXPECT_NEAR(a.target.values[2], 0.5, 1e-12);  // Z halfway
            EXPECT_NEAR(b.start[0], -1, 1e-12);
            EXPECT_NEAR(b.target.values[0], 1, 1e-12);
            EXPECT_NEAR(b.target.values[2], 1, 1e-12);
        }
        for (CommandBlock* b : got) FreeBlock(b);
    }
}

// An arc is a whole circle where its ends meet by "MinDist" (0.0001), the rule the verification pictures draw by,
// whatever their directions snap to (within 0.003 of an axis under the default tolerance); ends farther apart, even
// within the tolerance, span the short arc between them. Counter-clockwise on the unit circle from just above +X.
TEST_F(ArcPrep, AWholeCircleIsWhereTheEndsMeetByMinDist)
{
    const ProgramTolerance tolerance;
    struct Case {
        const char* what;
        double startY, endY;
        bool whole;
    } cases[] = {
        {"ends that are one point", 0.001, 0.001, true},
        {"ends 0.00005 apart, both directions snapped onto the axis", 0.001, 0.00105, true},
        {"ends 0.00005 apart, the start's direction snapped, the end's not", 0.00298, 0.00303, true},
        {"ends 0.0002 apart, both snapped", 0.001, 0.0012, false},
        {"ends 0.0002 apart, neither snapped", 0.01, 0.0102, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandBlock* arc = Arc(BlockArcCcw, std::sqrt(1 - c.startY * c.startY), c.startY,
                                std::sqrt(1 - c.endY * c.endY), c.endY, 0, 0, 5);
        ASSERT_EQ(PrepareArcBlock(&list, arc, 0, ArcSettings{}), 0);
        const std::vector<CommandBlock*> got = Drain(&list);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NEAR(got[0]->arc.sweep, c.whole ? 2 * std::numbers::pi : std::asin(c.endY) - std::asin(c.startY), 1e-9);
        FreeBlock(got[0]);
    }
}

// Runs the whole expansion; returns the segment ends.
std::vector<AxisVector> Expand(CommandBlock* arc)
{
    ArcExpansion e;
    StartArcExpansion(&e, arc, 0.0001);
    std::vector<AxisVector> out;
    AxisVector t{};
    while (NextArcSegment(&e, &t)) out.push_back(t);
    return out;
}

TEST_F(ArcPrep, ExpandedArcsEndExactlyOnTheirEndPoint)
{
    struct Case {
        int kind;
        double resolution, sx, sy, ex, ey, endZ;
        int64_t segments;
    } cases[] = {
        {BlockArcCcw, -1, 0.5, 0, 0, 0.5, 0, 45},          // 2 degrees at radius 0.5
        {BlockArcCw, 7, 0, 1, 1, 0, -0.3, 13},               // 90 / 7 rounds up
        {BlockArcCcw, 0.001, 1, 0, 0, 1, 2, 90000},          // more segments than a 16-bit counter holds
        {BlockArcCcw, 0.003, 1, 0, 1, 0, 0, 120000},         // full circle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments);
        CommandBlock* arc = Arc(c.kind, c.sx, c.sy, c.ex, c.ey, 0, 0, c.resolution, 1, 0, c.endZ);
        ASSERT_EQ(PrepareArcBlock(&list, arc, 0, ArcSettings{}), 0);
        std::vector<CommandBlock*> got = Drain(&list);
        ASSERT_EQ(got.size(), 1u);
        std::vector<AxisVector> segs = Expand(arc);
        ASSERT_EQ(static_cast<int64_t>(segs.size()), c.segments);
        const AxisVector& last = segs.back();
        EXPECT_EQ(last.values[0], c.ex);
        EXPECT_EQ(last.values[1], c.ey);
        EXPECT_EQ(last.values[2], c.endZ);
        EXPECT_EQ(last.mask & 0xF, c.endZ != 0 ? 7 : 3);
        // Every segment end lies on the circle and Z climbs steadily.
        const double r = std::hypot(c.sx, c.sy);
        double z = 0;
        for (const AxisVector& s : segs) {
            ASSERT_NEAR(std::hypot(s.values[0], s.values[1]), r, 1e-9);
            if (c.endZ != 0) {
                ASSERT_GE(s.values[2] * (c.endZ > 0 ? 1 : -1), z * (c.endZ > 0 ? 1 : -1));
            }
            z = s.values[2];
        }
        FreeBlock(arc);
    }
}

// Every axis outside the plane that the arc moves goes its share of its travel with each segment: Z and the fourth
// axis alike, the segment flag set even where the arc would go to the controller whole.
TEST_F(ArcPrep, HelixMovesEveryAxisOutsideThePlaneEvenlyAlongTheSweep)
{
    struct Case {
        const char* name;
        int kind;
        double endZ, endA;
        double sweepDegrees;
    } cases[] = {
        {"fourth axis only", BlockArcCw, 0, 90, 180},
        {"Z and the fourth axis", BlockArcCcw, -0.5, 45, 180},
        {"a full turn of the fourth axis", BlockArcCcw, 0, 360, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // About 1,0 from the origin: to 2,0 (half a turn), or back to the origin (a full one).
        const double endX = c.sweepDegrees == 360 ? 0 : 2;
        AxisVector target{}, centre{};
        const double t[kMaxAxes] = {endX, 0, c.endZ, c.endA};
        const double centreValues[kMaxAxes] = {1, 0, 0, 0};
        SetAxisVector(&target, t, c.endZ != 0 ? 0xF : 0xB, CoordMachine);
        SetAxisVector(&centre, centreValues, 3, CoordAbsolute);
        const double start[kMaxAxes] = {0, 0, 0, 0};
        CommandBlock* arc = NewArcBlock(c.kind, &target, &centre, 0, 1, 10, start, 0);
        ASSERT_EQ(PrepareArcBlock(&list, arc, 0, ArcSettings{}), 0);
        Drain(&list);
        ASSERT_EQ(arc->arc.segmentFlag, 1);
        EXPECT_NEAR(arc->arc.sweep, c.sweepDegrees * std::numbers::pi / 180, 1e-12);
        const std::vector<AxisVector> segments = Expand(arc);
        ASSERT_EQ(segments.size(), static_cast<size_t>(c.sweepDegrees));  // one a degree
        double swept = 0, lastAngle = std::numbers::pi;
        for (const AxisVector& p : segments) {
            ASSERT_NEAR(std::hypot(p.values[0] - 1, p.values[1]), 1, 1e-9);
            const double angle = std::atan2(p.values[1], p.values[0] - 1);
            double turn = angle - lastAngle;
            if (c.kind == BlockArcCw) turn = -turn;
            while (turn <= 0) turn += 2 * std::numbers::pi;
            swept += turn;
            lastAngle = angle;
            const double share = swept / (c.sweepDegrees * std::numbers::pi / 180);
            ASSERT_NEAR(p.values[2], c.endZ * share, 1e-9);
            ASSERT_NEAR(p.values[3], c.endA * share, 1e-9);
        }
        EXPECT_NEAR(swept, c.sweepDegrees * std::numbers::pi / 180, 1e-9);
        EXPECT_EQ(segments.back().values[0], endX);
        EXPECT_EQ(segments.back().values[3], c.endA);
        FreeBlock(arc);
    }
}

TEST_F(ArcPrep, RecomputedAnglesFollowMovedPoints)
{
    CommandBlock* arc = Arc(BlockArcCw, 0, 2, 2, 0, 0, 0, 10);
    ArcSettings settings;
    ASSERT_EQ(PrepareArcBlock(&list, arc, 0, settings), 0);
    Drain(&list);
    EXPECT_NEAR(arc->arc.sweep, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(arc->arc.stepAngle, -10 * std::numbers::pi / 180, 1e-12);
    EXPECT_EQ(arc->arc.centre.kind & 0xF, CoordIncremental);
    // Compensation moves the end to the far side: three quarters clockwise.
    arc->arc.target.values[0] = -2;
    RecomputeArcAngles(arc, settings);
    EXPECT_NEAR(arc->arc.sweep, 3 * std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(arc->arc.centre.values[1], -2, 1e-12);  // still relative to the start
    FreeBlock(arc);
}

}  // namespace
