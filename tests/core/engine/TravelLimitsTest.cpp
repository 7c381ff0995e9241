#include "core/engine/TravelLimits.h"

#include "core/base/BlockPool.h"
#include "core/engine/EngineRecord.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace {
const AxisLimits kLimits = {{-10, 10}, {-5, 5}, {-4, 0}};
}

TEST(TravelLimits, StraightMoves)
{
    struct Case {
        std::string name;
        std::vector<double> start, end;
        int options;
        int violation;
        std::vector<double> after;  // the end point after the call
    };
    const std::vector<Case> cases = {
        {"inside", {0, 0, 0}, {5, 1, -1}, 7, 0, {5, 1, -1}},
        {"end on the maximum", {0, 0, 0}, {10, 5, 0}, 7, 0, {10, 5, 0}},
        {"past X, no clip", {0, 0, 0}, {12, 0, 0}, 7, 1, {12, 0, 0}},
        {"past X, clipped", {0, 0, 0}, {12, 0, 0}, 0x17, 1, {10, 0, 0}},
        {"untested axis ignored", {0, 0, 0}, {12, 0, 0}, 0x16, 0, {12, 0, 0}},
        {"below the minimum", {0, 0, 0}, {0, 0, -6}, 0x17, 1, {0, 0, -4}},
        {"clipped along a diagonal", {0, 0, 0}, {20, 2, 0}, 0x17, 1, {10, 1, 0}},
        // Y stands still outside its limits: it must not set the clip factor (a zero change gives no bound).
        {"standing axis outside", {0, 7, 0}, {12, 7, 0}, 0x17, 1, {10, 7, 0}},
        // Starting past the limit: the move is cut to nothing, never turned around or lengthened.
        {"start past the limit", {11, 0, 0}, {12, 0, 0}, 0x17, 1, {11, 0, 0}},
        // Y stands below its minimum (a violation) while X moves inside: X keeps its end.
        {"standing axis violates", {0, -7, 0}, {1, -7, 0}, 0x13, 1, {1, -7, 0}},
    };
    for (const Case& c : cases) {
        double end[3] = {c.end[0], c.end[1], c.end[2]};
        EXPECT_EQ(CheckLineLimits(c.start.data(), end, kLimits, c.options), c.violation) << c.name;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(end[i], c.after[static_cast<size_t>(i)], 1e-12) << c.name << i;
    }
}

TEST(TravelLimits, ArcsTestTheirQuadrantPoints)
{
    struct Case {
        std::string name;
        std::vector<double> start, end, centre;
        int ccw;
        int violation;
    };
    const AxisLimits limits = {{-10, 10}, {-10, 4}, {-5, 5}};
    const std::vector<Case> cases = {
        {"half circle over the top", {5, 0, 0}, {-5, 0, 0}, {-5, 0, 0}, 1, 1},
        {"half circle under the bottom", {5, 0, 0}, {-5, 0, 0}, {-5, 0, 0}, 0, 0},
        {"quarter inside", {3, 0, 0}, {0, 3, 0}, {-3, 0, 0}, 1, 0},
        {"end outside", {0, 0, 0}, {0, 5, 0}, {0, 2.5, 0}, 1, 1},
        {"full turn passes the top", {3, 0, 0}, {3, 0, 0}, {-3, 0, 0}, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckArcLimits(c.start.data(), c.end.data(), c.centre.data(), 0, c.ccw, limits, 3), c.violation)
            << c.name;
    const double s[3] = {3, 0, 0}, e[3] = {-3, 0, 0}, centre[3] = {-3, 0, 0};
    EXPECT_EQ(CheckArcLimits(s, e, centre, 5, 1, limits, 3 | kLimitRadiusGiven), 1);  // the given radius counts
}

TEST(TravelLimits, BlocksAgainstTheEngineLimits)
{
    EngineRecord engine;
    const double limits[4][2] = {{-10, 10}, {-10, 6}, {-5, 0}, {-1000, 1000}};
    std::copy(&limits[0][0], &limits[0][0] + 8, &engine.softLimits[0][0]);
    const double start[kMaxAxes] = {0, 0, 0, 0};
    AxisVector inside{{5, 5, -1, 0}, CoordAbsolute, 0x7};
    AxisVector outside{{5, 5, 1, 0}, CoordAbsolute, 0x7};
    CommandBlock* ok = NewFeedMoveBlock(&inside, 10, start);
    CommandBlock* bad = NewRapidMoveBlock(&outside, start);
    EXPECT_EQ(CheckBlockLimits(&engine, ok), 0);
    EXPECT_EQ(CheckBlockLimits(&engine, bad), 1);
    // A half circle in XY about the origin whose top passes Y 6; clockwise it passes below, inside.
    AxisVector end{{-8, 0, 0, 0}, CoordAbsolute, 0x3};
    AxisVector centre{{-8, 0, 0, 0}, CoordIncremental, 0x3};
    const double arcStart[kMaxAxes] = {8, 0, 0, 0};
    CommandBlock* arc = NewArcBlock(BlockArcCcw, &end, &centre, 0, 1, 10, arcStart, 0);
    EXPECT_EQ(CheckBlockLimits(&engine, arc), 1);
    arc->kind = BlockArcCw;
    EXPECT_EQ(CheckBlockLimits(&engine, arc), 0);
    // The same arc as a helix down past Z-5: the arc's test is on its plane; its segments meet the Z limit.
    arc->arc.target.values[2] = -6;
    arc->arc.target.mask |= 0x4;
    EXPECT_EQ(CheckBlockLimits(&engine, arc), 0);
    // A helix in ZX whose plane axis Z ends past its limit is refused as an arc.
    AxisVector zxEnd{{0, 0, -6, 0}, CoordAbsolute, 0x5};
    AxisVector zxCentre{{0, 0, -3, 0}, CoordIncremental, 0x5};
    CommandBlock* zx = NewArcBlock(BlockArcCw, &zxEnd, &zxCentre, 1, 1, 10, start, 0);
    EXPECT_EQ(CheckBlockLimits(&engine, zx), 1);
    FreeBlock(zx);
    FreeBlock(ok);
    FreeBlock(bad);
    FreeBlock(arc);
}
