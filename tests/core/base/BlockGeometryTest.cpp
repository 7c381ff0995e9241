/*
 * Checks the length, running time, tangents, points and feed that are computed from command
 * blocks, using blocks made by the pool's own constructors. The case tables hold factory
 * functions, so a block is created only when its row is reached and is freed at the end of that
 * row. The remaining blocks are left for the fixture, which resets the shared block pool before
 * and after each test.
 */
#include "core/base/BlockPool.h"
#include "core/base/GeomLib.h"
#include "tests/support/ProgramTolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Blocks are built with the start-up tolerance (0.0003, threshold 0.003) in force.
class BlockGeometryTest : public ::testing::Test {
protected:
    void SetUp() override { FreeBlockPool(); }
    void TearDown() override { FreeBlockPool(); }
    // Being a member, it is built before SetUp and lasts until after TearDown, so it covers the
    // whole test body.
    const ProgramTolerance tolerance;
};

// The default mask 0x7 names the first three axes; the fourth value stays 0.
AxisVector Target(double x, double y, double z = 0, unsigned mask = 0x7, int kind = CoordAbsolute)
{
    return AxisVector{{x, y, z, 0}, kind, static_cast<uint8_t>(mask)};
}

// Builds an arc at height 0 whose end and centre name only the first two axes (mask 0x3). With
// CoordIncremental the centre is given as an offset from the start point.
CommandBlock* Arc(int kind, double sx, double sy, double ex, double ey, double cx, double cy,
                  int centreKind = CoordAbsolute, double feed = 10)
{
    double start[4] = {sx, sy, 0, 0};
    AxisVector end = Target(ex, ey, 0, 0x3);
    AxisVector centre = Target(cx, cy, 0, 0x3, centreKind);
    return NewArcBlock(kind, &end, &centre, 0, 5, feed, start, 0);
}

struct LengthCase {
    const char* what;
    // A plain function pointer, so the factories must be lambdas without captures.
    CommandBlock* (*make)();
    double length;
    double minutes;  // with a default feed of 20
};

TEST_F(BlockGeometryTest, LengthAndMinutes)
{
    const double kStart[4] = {0, 0, 0, 0};
    // Static, so that the lambdas below can use it without capturing it.
    static const double* start = kStart;
    // Time is length divided by feed: the 3-4-5 move takes 5 / 10 = 0.5 minutes at its own feed,
    // and the rapid, which has none, 5 / 20 = 0.25. A dwell of 3000 ms is 3 / 60 = 0.05 minutes.
    // Arc length is radius times sweep, so direction matters: from (1, 0) to (0, 1) is a quarter
    // turn counter-clockwise but three quarters clockwise. The incremental centre -1, 0 added to
    // the start 2, 0 gives 1, 0 and again a quarter of radius 1.
    const LengthCase cases[] = {
        {"feed move 3-4-5 at its own feed 10",
         [] { auto t = Target(3, 4); return NewFeedMoveBlock(&t, 10, start); }, 5, 0.5},
        {"rapid takes the default feed",
         [] { auto t = Target(3, 4); return NewRapidMoveBlock(&t, start); }, 5, 0.25},
        {"only masked axes count",
         [] { auto t = Target(3, 4, 100, 0x3); return NewFeedMoveBlock(&t, 10, start); }, 5, 0.5},
        {"target naming no axis", [] { auto t = Target(3, 4, 0, 0); return NewFeedMoveBlock(&t, 10, start); }, 0, 0},
        {"zero-length move", [] { auto t = Target(0, 0); return NewFeedMoveBlock(&t, 10, start); }, 0, 0},
        {"feed of 0 takes no time", [] { auto t = Target(3, 4); return NewFeedMoveBlock(&t, 0, start); }, 5, 0},
        {"negative feed takes no time", [] { auto t = Target(3, 4); return NewFeedMoveBlock(&t, -5, start); }, 5, 0},
        {"dwell of 3000 ms", [] { return NewDwellBlock(3000); }, 0, 0.05},
        {"counter-clockwise full circle of radius 1", [] { return Arc(BlockArcCcw, 1, 0, 1, 0, 0, 0); }, 2 * kPi,
         2 * kPi / 10},
        {"clockwise full circle of radius 1", [] { return Arc(BlockArcCw, 1, 0, 1, 0, 0, 0); }, 2 * kPi, 2 * kPi / 10},
        // Prepared, the arc is as long as the sweep the engine gave it: a whole circle where its ends meet by the
        // machine's "MinDist", a short arc where they lie farther apart, also within the tolerance (its length
        // within the tolerance too: no time).
        {"prepared: ends 0.00005 apart make a full circle",
         [] {
             CommandBlock* b = Arc(BlockArcCcw, 1, 0, 1, 0.00005, 0, 0);
             // The sweep is set by hand, as preparation would do, and it decides the length:
             // radius 1 times 2 pi, even though the ends do not quite meet.
             b->arc.sweep = 2 * kPi;
             return b;
         },
         2 * kPi, 2 * kPi / 10},
        {"prepared: ends 0.0002 apart make a short arc",
         [] {
             CommandBlock* b = Arc(BlockArcCcw, 1, 0, 1, 0.0002, 0, 0);
             // Length 1 times 0.0002 lies below the tolerance of 0.0003, which is why the expected
             // time is 0 and not 0.00002.
             b->arc.sweep = 0.0002;
             return b;
         },
         0.0002, 0},
        {"not prepared: ends 0.0002 apart are no circle",
         [] { return Arc(BlockArcCcw, 1, 0, 1, 0.0002, 0, 0); }, 0.0002, 0},
        {"counter-clockwise quarter", [] { return Arc(BlockArcCcw, 1, 0, 0, 1, 0, 0); }, kPi / 2, kPi / 20},
        {"clockwise three quarters between the same points", [] { return Arc(BlockArcCw, 1, 0, 0, 1, 0, 0); },
         3 * kPi / 2, 3 * kPi / 20},
        {"clockwise quarter", [] { return Arc(BlockArcCw, 0, 1, 1, 0, 0, 0); }, kPi / 2, kPi / 20},
        {"incremental centre made absolute from the start",
         [] { return Arc(BlockArcCcw, 2, 0, 1, 1, -1, 0, CoordIncremental); }, kPi / 2, kPi / 20},
        {"short clockwise arc of 0.002 rad",
         [] { return Arc(BlockArcCw, 1, 0, std::cos(0.002), -std::sin(0.002), 0, 0); }, 0.002, 0.0002},
        {"short counter-clockwise arc of 0.002 rad on radius 100",
         [] { return Arc(BlockArcCcw, 100, 0, 100 * std::cos(0.002), 100 * std::sin(0.002), 0, 0); }, 0.2, 0.02},
        {"output block has no path", [] { return NewOutputBlock(BlockOutputOn, 3); }, 0, 0},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.what);
        CommandBlock* b = c.make();
        ASSERT_NE(b, nullptr);
        EXPECT_NEAR(GetBlockLength(b), c.length, 1e-9);
        // Starts at a value no case expects, so the check below proves that the length was handed
        // back.
        double length = -1;
        EXPECT_NEAR(GetBlockMinutes(b, 20, &length), c.minutes, 1e-9);
        EXPECT_NEAR(length, c.length, 1e-9);
        // A default feed of 0 must not lead to a division by zero, whatever the kind of block.
        EXPECT_TRUE(std::isfinite(GetBlockMinutes(b, 0)));
        FreeBlock(b);
    }
}

// Expected unit directions of travel at both ends of the path, in the first two axes.
struct TangentCase {
    const char* what;
    CommandBlock* (*make)();
    double start[2];
    double end[2];
};

TEST_F(BlockGeometryTest, TangentsFollowTheMotion)
{
    // An arc's tangent is at right angles to its radius, on the side of the motion: the third row
    // starts above its centre and moves toward +X, then ends to the right of it moving toward -Y.
    // The straight row goes from (1, 1) to (4, 5), so (3, 4) / 5 gives 0.6 and 0.8 at both ends.
    const TangentCase cases[] = {
        {"counter-clockwise quarter from +X to +Y", [] { return Arc(BlockArcCcw, 1, 0, 0, 1, 0, 0); }, {0, 1},
         {-1, 0}},
        {"clockwise quarter from +Y to +X", [] { return Arc(BlockArcCw, 0, 1, 1, 0, 0, 0); }, {1, 0}, {0, -1}},
        {"clockwise quarter of radius 2 about (1, 1)", [] { return Arc(BlockArcCw, 1, 3, 3, 1, 1, 1); }, {1, 0},
         {0, -1}},
        {"straight move is normalised", [] {
             double s[4] = {1, 1, 0, 0};
             auto t = Target(4, 5);
             return NewFeedMoveBlock(&t, 10, s);
         },
         {0.6, 0.8}, {0.6, 0.8}},
    };
    for (const TangentCase& c : cases) {
        SCOPED_TRACE(c.what);
        CommandBlock* b = c.make();
        // The 9s show which entries are written: only the two axes passed in may change, so
        // values[2] must still be 9.
        double values[4] = {9, 9, 9, 9};
        ASSERT_TRUE(GetBlockStartTangent(b, values, 0, 1));
        EXPECT_NEAR(values[0], c.start[0], 1e-12);
        EXPECT_NEAR(values[1], c.start[1], 1e-12);
        ASSERT_TRUE(GetBlockEndTangent(b, values, 0, 1));
        EXPECT_NEAR(values[0], c.end[0], 1e-12);
        EXPECT_NEAR(values[1], c.end[1], 1e-12);
        EXPECT_EQ(values[2], 9);
        FreeBlock(b);
    }
    double values[4] = {9, 9, 9, 9};
    // A dwell has no direction; the call reports false and leaves the output as it was.
    EXPECT_FALSE(GetBlockEndTangent(NewDwellBlock(5), values, 0, 1));
    EXPECT_EQ(values[0], 9);
}

TEST_F(BlockGeometryTest, PointsAndFeedsByKind)
{
    double start[4] = {1, 2, 3, 4};
    AxisVector t = Target(5, 6, 7);
    // Every block gets the same target and start, so one loop can check them all: 7 is the
    // target's third value and 4 the start's fourth. The arc uses the target as its centre too,
    // which does no harm because only its points and feed are read.
    CommandBlock* blocks[] = {
        NewOffsetBlock(&t, start, nullptr), NewFeedMoveBlock(&t, 11, start), NewRapidMoveBlock(&t, start),
        NewArcBlock(BlockArcCcw, &t, &t, 0, 1, 12, start, 0), NewSkipMoveBlock(&t, start, 13, 0, 0, 0, 0),
        NewMachineRapidBlock(&t, start), NewMoveToBlock(&t, start, 14), NewReferenceBlock(1, &t, start, 0, 0.001),
    };
    for (CommandBlock* b : blocks) {
        SCOPED_TRACE(b->kind);
        ASSERT_NE(GetBlockEndPoint(b), nullptr);
        EXPECT_EQ(GetBlockEndPoint(b)->values[2], 7);
        ASSERT_NE(GetBlockStartPoint(b), nullptr);
        EXPECT_EQ(GetBlockStartPoint(b)[3], 4);
    }
    EXPECT_EQ(GetBlockFeed(blocks[1]), 11);
    // A rapid reports 0 because it carries no feed of its own; the default feed enters only when
    // the time is computed.
    EXPECT_EQ(GetBlockFeed(blocks[2]), 0);
    EXPECT_EQ(GetBlockFeed(blocks[3]), 12);
    EXPECT_EQ(GetBlockFeed(blocks[4]), 13);
    EXPECT_EQ(GetBlockFeed(blocks[6]), 14);
    EXPECT_EQ(GetBlockEndPoint(NewDwellBlock(1)), nullptr);
    EXPECT_EQ(GetBlockStartPoint(NewTextBlock("x")), nullptr);
}

}  // namespace
