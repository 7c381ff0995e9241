// Random convex polygons run both ways with G41 and G42 at several radii: the offset path keeps its distance.
#include "CompTestRig.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTol = 1e-6;

Vec2 Sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
double Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
double Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double Length(Vec2 a) { return std::hypot(a.x, a.y); }

// Measures to the endless line through a and b, which must differ, so p may lie beyond either end.
double DistanceToLine(Vec2 p, Vec2 a, Vec2 b) { return std::fabs(Cross(Sub(b, a), Sub(p, a))) / Length(Sub(b, a)); }

double SegmentDistance(Vec2 p, Vec2 a, Vec2 b)
{
    const Vec2 ab = Sub(b, a);
    // Clamping makes a point past an end measure to that end: for a (0,0), b (2,0) and p (3,1), t
    // is 6/4, cut to 1, and the distance is the root of 2.
    const double t = std::clamp(Dot(Sub(p, a), ab) / Dot(ab, ab), 0.0, 1.0);
    return Length(Sub(p, {a.x + t * ab.x, a.y + t * ab.y}));
}

// Corners on an ellipse at sorted random angles, counter-clockwise.
std::vector<Vec2> RandomConvexPolygon(std::mt19937& rng)
{
    std::uniform_int_distribution<int> count(3, 8);
    std::uniform_real_distribution<double> unit(0, 1);
    const int n = count(rng);
    std::vector<double> gaps(static_cast<size_t>(n));
    double sum = 0;
    // Weights from 0.4 to 1.4 keep neighbouring corners apart; even with eight corners the
    // smallest gap is about 14 degrees.
    for (double& g : gaps) sum += (g = 0.4 + unit(rng));
    const double a = 1 + 3 * unit(rng), b = 1 + 3 * unit(rng), turn = 2 * kPi * unit(rng);
    const Vec2 centre{10 * unit(rng) - 5, 10 * unit(rng) - 5};
    std::vector<Vec2> corners;
    double angle = 2 * kPi * unit(rng);
    for (double g : gaps) {
        // Dividing by the sum makes the gaps fill exactly one turn: weights 0.5, 1 and 0.5 give
        // 90, 180 and 90 degrees.
        angle += g / sum * 2 * kPi;
        const double x = a * std::cos(angle), y = b * std::sin(angle);
        corners.push_back({centre.x + x * std::cos(turn) - y * std::sin(turn),
                           centre.y + x * std::sin(turn) + y * std::cos(turn)});
    }
    return corners;
}

// Below the inradius, half the shortest side, and what keeps every side a side after the inward offset.
double InsideRadiusBound(const std::vector<Vec2>& p, Vec2 centroid)
{
    const size_t n = p.size();
    double bound = 1e9;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % n];
        const double length = Length(Sub(b, a));
        bound = std::min({bound, DistanceToLine(centroid, a, b), length / 2});
        double shrink = 0;
        for (size_t end : {i, (i + 1) % n}) {
            // Both vectors point away from the corner at end. Adding n before subtracting 1 keeps
            // the unsigned index from wrapping at corner 0.
            const Vec2 in = Sub(p[(end + n - 1) % n], p[end]), out = Sub(p[(end + 1) % n], p[end]);
            const double interior = std::acos(Dot(in, out) / (Length(in) * Length(out)));
            // An inward offset by r shortens a side at this end by r / tan(interior / 2). With two
            // square corners shrink is 2, so a side of length 4 vanishes at r = 2.
            shrink += 1 / std::tan(interior / 2);
        }
        bound = std::min(bound, length / shrink);
    }
    return bound;
}

// The rig has released its blocks by the time a run is examined, so the block pointers serve only
// to be compared, not followed.
struct PolygonRun {
    std::vector<CompMove> contour;           // without the approach and the departure
    std::vector<const CommandBlock*> sides;  // the programmed sides, in order
    std::vector<std::string> trace;
};

// Approach from the centroid, every side, the first side again to close its corner, G40 back to the centroid.
PolygonRun RunPolygon(const std::vector<Vec2>& corners, int side, double radius, Vec2 centroid)
{
    CompRig rig;
    // Replaces the rig's default D1 value before Start selects that register.
    rig.registers[1] = radius;
    rig.At(centroid.x, centroid.y);
    rig.Start(side, 1);
    rig.Line(corners[0].x, corners[0].y);
    PolygonRun run;
    // With four corners the targets are 1, 2, 3, 0, 1. Entry k of sides therefore runs from corner
    // k to corner k + 1, modulo the corner count, and the chamfer check depends on that.
    for (size_t i = 1; i <= corners.size() + 1; ++i) {
        const Vec2 p = corners[i % corners.size()];
        run.sides.push_back(rig.Line(p.x, p.y));
    }
    rig.Cancel();
    rig.Line(centroid.x, centroid.y);
    std::vector<CompMove> moves = rig.Moves();
    // The first and last moves are the approach and the departure, so the output must hold at
    // least these two.
    run.contour.assign(moves.begin() + 1, moves.end() - 1);
    run.trace = rig.Trace();
    return run;
}

}  // namespace

TEST(CutterCompensationProperty, ConvexPolygonsKeepTheirDistanceInsideAndOutside)
{
    // The fixed seed repeats the same polygons on each run, so the polygon number in a failure
    // trace is enough to find the case again.
    std::mt19937 rng(20240611);
    for (int polygon = 0; polygon < 250; ++polygon) {
        std::vector<Vec2> ccw = RandomConvexPolygon(rng);
        Vec2 centroid{0, 0};
        for (Vec2 p : ccw) centroid = {centroid.x + p.x / ccw.size(), centroid.y + p.y / ccw.size()};
        const double bound = InsideRadiusBound(ccw, centroid);
        // Reversing the corners changes only the direction of travel; the shape, its centroid and
        // the bound stay the same.
        std::vector<Vec2> cw(ccw.rbegin(), ccw.rend());

        for (int side : {1, 2}) {
            for (bool counterClockwise : {true, false}) {
                const std::vector<Vec2>& corners = counterClockwise ? ccw : cw;
                const size_t n = corners.size();
                // The interior lies to the left of counter-clockwise travel, so left compensation
                // runs inside there, and right compensation does so clockwise.
                const bool inside = (side == 1) == counterClockwise;
                // Fractions below 1 keep each inside radius under the bound, with 0.95 coming
                // close to it; outside runs use the same radii.
                for (double fraction : {0.1, 0.5, 0.95}) {
                    const double r = fraction * bound;
                    SCOPED_TRACE(::testing::Message() << "polygon " << polygon << " side " << side << " ccw "
                                                      << counterClockwise << " r " << r);
                    const PolygonRun run = RunPolygon(corners, side, r, centroid);
                    for (const std::string& line : run.trace) ASSERT_EQ(line.find("msg"), std::string::npos) << line;
                    if (inside) {
                        // Each side ends where the offset lines of its two neighbours cross.
                        ASSERT_EQ(run.contour.size(), n + 1);
                        for (size_t i = 0; i < n; ++i) {
                            const Vec2 corner = run.contour[i].end;
                            // Move i follows the side from c to a, and b is the corner after a:
                            // with four corners, i = 3 gives c = 3, a = 0, b = 1. The repeated
                            // first side is left out because the departure follows it, not another
                            // side.
                            const Vec2 a = corners[(i + 1) % n], b = corners[(i + 2) % n], c = corners[i % n];
                            EXPECT_NEAR(DistanceToLine(corner, c, a), r, kTol);
                            EXPECT_NEAR(DistanceToLine(corner, a, b), r, kTol);
                        }
                        continue;
                    }
                    // Outside: no point of the path comes nearer than the radius to any side.
                    for (const CompMove& m : run.contour)
                        for (size_t i = 0; i < n; ++i)
                            for (Vec2 p : {m.start, m.end})
                                EXPECT_GE(SegmentDistance(p, corners[i], corners[(i + 1) % n]), r - kTol);
                    // A corner turning by more than 90 degrees gets one chamfer, at the radius from the corner.
                    size_t chamfers = 0, expected = 0, lastSide = 0;
                    // A move that carries one of the fed blocks is an offset side; any other was
                    // inserted by compensation and counts as a chamfer.
                    std::set<const CommandBlock*> programmed(run.sides.begin(), run.sides.end());
                    for (const CompMove& m : run.contour) {
                        if (programmed.count(m.block)) {
                            lastSide = static_cast<size_t>(std::find(run.sides.begin(), run.sides.end(), m.block) -
                                                           run.sides.begin());
                            continue;
                        }
                        ++chamfers;
                        // An inserted move follows the side it leaves, so its corner is that
                        // side's end; after side 3 of four this is corner 0.
                        const Vec2 corner = corners[(lastSide + 1) % n];
                        EXPECT_NEAR(DistanceToLine(corner, m.start, m.end), r, kTol);
                    }
                    // The n + 1 sides meet at n joints, so each corner is tested once, ending with
                    // corner 0.
                    for (size_t i = 1; i <= n; ++i) {
                        const Vec2 in = Sub(corners[i % n], corners[i - 1]), out = Sub(corners[(i + 1) % n], corners[i % n]);
                        // A negative dot product means a turn beyond 90 degrees: (1,0) followed by
                        // (-0.5,1) gives -0.5, a turn of about 117. An exact right angle gives
                        // zero and expects no chamfer.
                        if (Dot(in, out) < 0) ++expected;
                    }
                    EXPECT_EQ(chamfers, expected);
                }
            }
        }
    }
}
