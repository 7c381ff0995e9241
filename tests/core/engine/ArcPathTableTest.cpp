// Arcs cut as programmed, checked both ways over a seeded table of generated arcs: each arc is prepared and broken
// into segments as the controllers have it done, and the segments' path must lie on the arc, sweep its angle, keep
// a helix's depth in step with its angle, and come within a segment's sagitta of every point of the arc. The path
// check itself is shown to fail on the faults it exists for, planted by hand: a chord, a lagging helix, an extra
// turn.
#include "core/base/BlockPool.h"
#include "core/base/GeomLib.h"
#include "core/engine/ArcExpansion.h"

#include "tests/support/ArcPathCheck.h"
#include "tests/support/ProgramTolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using arc_path::ArcLine;
using arc_path::CutSettings;
using arc_path::PathPoint;
using arc_path::Point;

constexpr double kDegree = std::numbers::pi / 180;
constexpr double kMinDist = 0.0001;

// The machine's tolerance and near-zero threshold, as a program's start-up sets them.
struct MachineTolerance : ::testing::Test {
    const ProgramTolerance tolerance;
};

struct Generated {
    std::string name;
    ArcLine line;
    double resolution = -1;
};

// Prepares the arc and breaks it into segments as a controller has it done; the path from its start.
std::vector<PathPoint> Cut(const Generated& g)
{
    const ArcLine& l = g.line;
    AxisVector target{}, centre{};
    const double end[kMaxAxes] = {l.end[0], l.end[1], l.end[2], 0};
    const double c[kMaxAxes] = {l.centre[0], l.centre[1], l.centre[2], 0};
    const double start[kMaxAxes] = {l.start[0], l.start[1], l.start[2], 0};
    SetAxisVector(&target, end, 7, CoordMachine);
    SetAxisVector(&centre, c, 7, CoordAbsolute);
    CommandBlock* arc = NewArcBlock(l.clockwise ? BlockArcCw : BlockArcCcw, &target, &centre, l.plane, g.resolution,
                                    10, start, 1);
    std::vector<PathPoint> path(1);
    path[0].kind = PathPoint::Rapid;
    path[0].at = l.start;
    BlockList list{};
    ArcSettings settings;
    settings.minDist = kMinDist;
    EXPECT_EQ(PrepareArcBlock(&list, arc, 0, settings), 0);
    while (BlockLink* link = BlockListPopFront(&list)) {
        CommandBlock* b = AsBlock(link);
        EXPECT_EQ(b, arc) << "only the arc itself";
        if (b != arc) FreeBlock(b);
    }
    ArcExpansion e;
    StartArcExpansion(&e, arc, kMinDist);
    AxisVector segment{};
    while (NextArcSegment(&e, &segment)) {
        PathPoint p;
        p.at = path.back().at;
        for (int axis = 0; axis < 3; ++axis)
            if (segment.mask & (1u << axis)) p.at[static_cast<size_t>(axis)] = segment.values[axis];
        path.push_back(p);
    }
    FreeBlock(arc);
    return path;
}

// An arc about centre, from the start direction through sweep (degrees) the given way, its third axis moving by
// travel.
Generated Make(const std::string& name, int plane, bool clockwise, double radius, double startDegrees,
               double sweepDegrees, double travel, double resolution = -1, Point centre = {0.3, -0.7, 0.2})
{
    const arc_path::PlaneAxes a = arc_path::AxesOf(plane);
    Generated g;
    g.name = name;
    g.resolution = resolution;
    ArcLine& l = g.line;
    l.label = name;
    l.plane = plane;
    l.clockwise = clockwise;
    l.centre = centre;
    auto at = [&](double degrees) {
        Point p = centre;
        p[static_cast<size_t>(a.first)] += radius * std::cos(degrees * kDegree);
        p[static_cast<size_t>(a.second)] += radius * std::sin(degrees * kDegree);
        return p;
    };
    l.start = at(startDegrees);
    l.end = sweepDegrees >= 360 ? l.start : at(startDegrees + (clockwise ? -sweepDegrees : sweepDegrees));
    l.end[static_cast<size_t>(a.third)] += travel;
    l.centre[static_cast<size_t>(a.third)] = 0;
    l.sweep = sweepDegrees * kDegree;
    return g;
}

std::string Faults(const std::vector<PathPoint>& path, const Generated& g)
{
    CutSettings cut;
    cut.resolution = g.resolution;
    std::string text;
    for (const std::string& f : arc_path::CheckArcPath(path, {g.line}, cut)) text += f + "\n";
    return text;
}

// The two programs as the expansion sees them: a quarter helix of radius 0.05 whose 20-degree steps leave
// half a step for the last segment, and 0.46 degrees of a circle of radius 0.5 whose ends both lie within the
// near-zero threshold of the Y direction.
TEST_F(MachineTolerance, AHelixKeepsItsDepthInStepWithItsAngle)
{
    const Generated helix = Make("quarter helix", 0, true, 0.05, 0, 90, -1, -1, {0, 0, 0});
    const std::vector<PathPoint> path = Cut(helix);
    ASSERT_EQ(path.size(), 6u);
    const double z[] = {-2 / 9.0, -4 / 9.0, -6 / 9.0, -8 / 9.0, -1};
    for (size_t i = 1; i < path.size(); ++i) EXPECT_NEAR(path[i].at[2], z[i - 1], 1e-12) << i;
    EXPECT_EQ(Faults(path, helix), "");

    // The fourth axis the same way: 90 degrees of it over the quarter turn.
    AxisVector target{}, centre{};
    const double end[kMaxAxes] = {0, -0.05, -1, 90}, c[kMaxAxes] = {}, start[kMaxAxes] = {0.05, 0, 0, 0};
    SetAxisVector(&target, end, 0xF, CoordMachine);
    SetAxisVector(&centre, c, 3, CoordAbsolute);
    CommandBlock* arc = NewArcBlock(BlockArcCw, &target, &centre, 0, -1, 10, start, 1);
    BlockList list{};
    ASSERT_EQ(PrepareArcBlock(&list, arc, 0, ArcSettings{}), 0);
    ASSERT_EQ(AsBlock(BlockListPopFront(&list)), arc);
    ArcExpansion e;
    StartArcExpansion(&e, arc, kMinDist);
    AxisVector segment{};
    std::vector<double> a;
    while (NextArcSegment(&e, &segment)) a.push_back(segment.values[3]);
    FreeBlock(arc);
    const std::vector<double> expected = {20, 40, 60, 80, 90};
    ASSERT_EQ(a.size(), expected.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], expected[i], 1e-9) << i;
}

TEST_F(MachineTolerance, AShortArcNearAnAxisIsNoFullCircle)
{
    for (const bool clockwise : {false, true}) {
        // 0.46 degrees either side of the Y direction: the programmed G3 X0.998 Y-0.5 I-0.002 J-0.5 from X1.002 Y-0.5.
        const Generated arc = Make("short arc", 0, clockwise, 0.5, clockwise ? 90.23 : 89.77, 0.46, 0, -1,
                                   {1, -1, 0});
        const std::vector<PathPoint> path = Cut(arc);
        EXPECT_EQ(path.size(), 2u) << "one segment of 2 degrees covers it";
        EXPECT_EQ(Faults(path, arc), "");
    }
    // Ends that meet are still a full circle.
    const Generated full = Make("full circle", 0, false, 0.5, 90, 360, 0, -1, {1, -1, 0});
    const std::vector<PathPoint> path = Cut(full);
    EXPECT_EQ(path.size(), 181u);
    EXPECT_EQ(Faults(path, full), "");
}

// A path that is right passes; the same path with a fault planted fails, each with its own complaint.
TEST_F(MachineTolerance, ThePathCheckFailsAChordALagAndAnExtraTurn)
{
    const Generated helix = Make("quarter helix", 0, true, 0.05, 0, 90, -1, -1, {0, 0, 0});
    const std::vector<PathPoint> good = Cut(helix);
    ASSERT_EQ(Faults(good, helix), "");

    // One straight feed from the start to the end: every recorded point is on the helix.
    const std::vector<PathPoint> chord = {good.front(), good.back()};
    EXPECT_NE(Faults(chord, helix).find("from the path"), std::string::npos) << Faults(chord, helix);

    // Depth that trails the angle: each interior point at the end less the remaining count times the increment.
    std::vector<PathPoint> lag = good;
    const double increment = -1 / 4.5;
    for (size_t i = 1; i + 1 < lag.size(); ++i) lag[i].at[2] = -1 - static_cast<double>(lag.size() - 1 - i) * increment;
    EXPECT_NE(Faults(lag, helix).find("third axis"), std::string::npos) << Faults(lag, helix);

    // A short arc cut as a whole circle and then its own length.
    const Generated shortArc = Make("short arc", 0, false, 0.5, 89.77, 0.46, 0, -1, {1, -1, 0});
    std::vector<PathPoint> extra = Cut(Make("turn", 0, false, 0.5, 89.77, 360, 0, -1, {1, -1, 0}));
    extra.push_back(Cut(shortArc).back());
    EXPECT_NE(Faults(extra, shortArc).find("past the arc's end"), std::string::npos) << Faults(extra, shortArc);
}

// The table: the three planes, both directions, radii from a few thousandths to tens of inches, sweeps from a
// fraction of a degree to a full turn, ends on, near and beside the axis directions, planar and helical, with the
// machine's resolution of constant-length segments and with fixed step angles.
std::vector<Generated> Table()
{
    std::mt19937 random(20261216);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto pick = [&](const std::vector<double>& values) {
        return values[std::uniform_int_distribution<size_t>(0, values.size() - 1)(random)];
    };
    const double snap = 10 * kDefaultTolerance;
    std::vector<Generated> table;
    for (int n = 0; n < 1200; ++n) {
        const int plane = n % 3;
        const bool clockwise = (n / 3) % 2 == 1;
        const double radius =
            n % 5 == 0 ? pick({0.003, 0.004, 0.006, 0.02, 0.05, 0.5, 1, 12.5, 40}) : std::exp(uniform(std::log(0.003), std::log(50.0)));
        double sweep = n % 4 == 0 ? pick({0.2, 0.46, 1, 2, 7.5, 45, 90, 135, 180, 181, 270, 359.2, 360}) : uniform(0.05, 360);
        // Ends that meet (closer than the shortest distance the machine moves) make a full circle, as they should.
        if (sweep < 360 && 2 * radius * std::sin(sweep * kDegree / 2) < 4 * kMinDist) sweep = 360;
        // The start: on an axis direction, within the near-zero threshold of one, just beyond it, or anywhere.
        const double axis = 90.0 * std::uniform_int_distribution<int>(0, 3)(random);
        const double snapAngle = std::asin(std::min(1.0, snap / radius)) / kDegree;
        double start;
        switch (n % 4) {
        case 0: start = axis; break;
        case 1: start = axis + uniform(-0.9, 0.9) * snapAngle; break;
        case 2: start = axis + (uniform(0, 1) < 0.5 ? -1 : 1) * uniform(1.1, 2) * snapAngle; break;
        default: start = uniform(0, 360); break;
        }
        // Every fourth arc ends near an axis direction whatever its start.
        if (n % 8 == 3 && sweep < 360) {
            const double end = 90.0 * std::round((start + (clockwise ? -sweep : sweep)) / 90.0) +
                               uniform(-0.9, 0.9) * snapAngle;
            const double s = clockwise ? start - end : end - start;
            if (s > 0.05 && s < 359.9 && 2 * radius * std::sin(s * kDegree / 2) >= 4 * kMinDist) sweep = s;
        }
        const double travel = n % 3 == 1 ? 0 : (uniform(0, 1) < 0.5 ? -1 : 1) * std::exp(uniform(std::log(0.01), std::log(3.0)));
        const double resolution = n % 7 == 0 ? pick({5, 0.5, 12}) : -1;
        const Point centre{uniform(-5, 5), uniform(-5, 5), uniform(-5, 5)};
        char name[160];
        std::snprintf(name, sizeof name, "#%d G%d G%d r %.4f from %.4f deg through %.4f deg, third axis %+.4f, L %g", n,
                      17 + plane, clockwise ? 2 : 3, radius, start, sweep, travel, resolution);
        table.push_back(Make(name, plane, clockwise, radius, start, sweep, travel, resolution, centre));
    }
    return table;
}

TEST_F(MachineTolerance, EveryGeneratedArcIsCutAsProgrammed)
{
    int failed = 0;
    for (const Generated& g : Table()) {
        const std::string faults = Faults(Cut(g), g);
        if (!faults.empty() && ++failed <= 20) ADD_FAILURE() << g.name << "\n" << faults;
    }
    EXPECT_EQ(failed, 0) << "arcs cut off their programmed path";
}

}  // namespace
