// Arcs cut where they are programmed, along their whole way: every point a run records between an arc's start and
// its end lies on the circle worked out by hand from the program, a helix moves its third axis evenly along the
// sweep, and a full turn turns 360 degrees. The same arcs come out of the verification, the run on the simulated
// machine, the stepper controller over the emulated card and the lathe; the runtime estimate goes the same way.
#include "NcRunHarness.h"

#include "tests/support/ArcPathCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using arc_path::ArcLine;
using arc_path::PathPoint;
using arc_path::Point;

constexpr double kDegree = std::numbers::pi / 180;

// Soft limits far enough out for every row of the table, the stroke too (the simulated machine clips to it).
std::string WideMachine()
{
    std::string ini;
    for (int axis = 0; axis < 3; ++axis)
        ini += "[Axis" + std::to_string(axis) + "]\nSoftLimNeg=-48\nSoftLimPos=48\nStroke=96\n";
    return ScratchFile("arc-path-wide.ini", ini);
}

std::string LatheIni() { return std::string(WKAV_SOURCE_DIR) + "/resources/samples/lathe.ini"; }

ArcLine Arc(const std::string& label, int plane, bool clockwise, Point start, Point end, Point centre,
            double sweepDegrees)
{
    ArcLine arc;
    arc.label = label;
    arc.plane = plane;
    arc.clockwise = clockwise;
    arc.start = start;
    arc.end = end;
    arc.centre = centre;
    arc.sweep = sweepDegrees * kDegree;
    return arc;
}

struct Row {
    std::string name;
    std::string program;
    std::vector<ArcLine> arcs;  // worked out by hand from the program
    bool lathe = false;
};

// A number as the program line gives it, and the value the machine reads from it.
double Rounded(double value, int decimals, std::string& text)
{
    char word[40];
    std::snprintf(word, sizeof word, "%.*f", decimals, value);
    text += word;
    return std::strtod(word, nullptr);
}

// A seeded program of arcs, each from a rapid to its start: the three planes, both directions, centre words and
// radius words, radii from a few thousandths to tens of inches, sweeps from a fraction of a degree to a full turn,
// ends on, near and beside the axis directions, planar and helical; in inches or in millimetres. The arcs as the
// machine means them come from the numbers the lines give.
Row GeneratedRow(bool mm)
{
    std::mt19937 random(mm ? 2512 : 1216);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    const double unit = mm ? 25.4 : 1.0;
    const int decimals = mm ? 4 : 6;
    const double snap = 0.003;  // the near-zero threshold of the default tolerance
    Row row{mm ? "generated arcs in millimetres" : "generated arcs in inches", mm ? "G21 G90 F250\n" : "G20 G90 F10\n",
            {}};
    for (int n = 0; n < 90; ++n) {
        const int plane = n % 3;
        const bool clockwise = (n / 3) % 2 == 1;
        const double radius = std::exp(uniform(std::log(0.003), std::log(n % 10 == 0 ? 30.0 : 3.0)));
        double sweep = n % 5 == 0 ? 360 : n % 5 == 1 ? uniform(0.05, 2) : uniform(0.05, 359);
        if (sweep < 360 && 2 * radius * std::sin(sweep * kDegree / 2) < 0.0005) sweep = 360;
        const double snapAngle = std::asin(std::min(1.0, snap / radius)) / kDegree;
        const double axis = 90.0 * (n % 4);
        const double start = n % 4 == 0   ? axis
                             : n % 4 == 1 ? axis + uniform(-0.9, 0.9) * snapAngle
                             : n % 4 == 2 ? axis + uniform(1.1, 2) * snapAngle
                                          : uniform(0, 360);
        const double travel = n % 2 == 0 ? 0 : uniform(-2, 2);
        // By radius: never a full circle, nor near a half one, where a radius leaves the centre uncertain.
        const bool byRadius = n % 3 == 2 && sweep < 150;
        const Point centre{uniform(-8, 8), uniform(-8, 8), uniform(-8, 8)};
        const arc_path::PlaneAxes axes = arc_path::AxesOf(plane);
        const int first = axes.first, second = axes.second, third = axes.third;
        auto on = [&](double degrees) {
            Point p = centre;
            p[static_cast<size_t>(first)] += radius * std::cos(degrees * kDegree);
            p[static_cast<size_t>(second)] += radius * std::sin(degrees * kDegree);
            return p;
        };
        Point from = on(start), to = sweep >= 360 ? from : on(start + (clockwise ? -sweep : sweep));
        to[static_cast<size_t>(third)] += travel;
        // The rapid to the start, then the arc: X Y Z, centre words or R, as the machine reads them.
        std::string line = "G0";
        for (int axis = 0; axis < 3; ++axis) {
            line += std::string(" ") + "XYZ"[axis];
            from[static_cast<size_t>(axis)] = Rounded(from[static_cast<size_t>(axis)] * unit, decimals, line) / unit;
        }
        line += std::string("\nG") + std::to_string(17 + plane) + (clockwise ? " G2" : " G3");
        for (int axis = 0; axis < 3; ++axis) {
            line += std::string(" ") + "XYZ"[axis];
            to[static_cast<size_t>(axis)] = Rounded(to[static_cast<size_t>(axis)] * unit, decimals, line) / unit;
        }
        ArcLine arc = Arc({}, plane, clockwise, from, to, centre, 0);
        if (byRadius) {
            line += " R";
            Rounded(radius * unit, decimals, line);
        } else {
            for (const int axis : {first, second}) {
                line += std::string(" ") + "IJK"[axis];
                const double offset = Rounded((centre[static_cast<size_t>(axis)] - from[static_cast<size_t>(axis)]) * unit,
                                              decimals, line) / unit;
                arc.centre[static_cast<size_t>(axis)] = from[static_cast<size_t>(axis)] + offset;
            }
        }
        arc.centre[static_cast<size_t>(third)] = 0;
        arc.sweep = sweep >= 360 ? 2 * std::numbers::pi : arc_path::SweepOf(arc);
        char sweepText[40];
        std::snprintf(sweepText, sizeof sweepText, " (%.4f degrees)", arc.sweep / kDegree);
        arc.label = "#" + std::to_string(n) + " " + line.substr(0, line.find('\n')) + " then " +
                    line.substr(line.find('\n') + 1) + sweepText;
        row.program += line + "\n";
        row.arcs.push_back(arc);
    }
    row.program += "M2\n";
    return row;
}

// Arcs by R words near half circles: R from a hair short of half the chord to the tolerance (0.0003) over it, the
// chord across any direction of the plane, in the three planes, both ways round, R positive (the short way) and
// negative (the long way), radii from 0.25 to 40; first the issue's two arcs. Each arc lies about the centre R
// gives, worked out exactly from the program's own numbers (ArcLinesOfProgram), whose distance from the chord's
// middle is sqrt(2 R excess): 0.08 at R 10 for 0.0003. Only where that is within the tolerance may the machine
// take the middle itself.
Row RadiusRow()
{
    Row row{"R words near half circles",
            "G20 G90 F10\nG17 G0 X0 Y0 Z0\nG2 X20 Y0 R10.00029\nG0 X0 Y0\nG3 X2 Y0 R1.0001\n", {}};
    const double radii[] = {0.25, 1, 3.5, 10, 40};
    const double overHalf[] = {-0.0002, -0.000001, 0, 0.000001, 0.00001, 0.00005, 0.0001, 0.0002, 0.0003};
    int n = 0;
    for (const double radius : radii) {
        for (const double excess : overHalf) {
            const int plane = n % 3;
            const bool clockwise = (n / 3) % 2 == 1, longWay = (n / 6) % 2 == 1;
            const arc_path::PlaneAxes axes = arc_path::AxesOf(plane);
            const double direction = 0.37 + 0.61 * n;  // of the chord, radians
            Point from{}, to{};
            for (Point* p : {&from, &to}) (*p)[static_cast<size_t>(axes.third)] = 0.1 * (n % 5) - 0.2;
            const double middle[2] = {0.3 * std::cos(1.3 * n), 0.3 * std::sin(1.7 * n)};
            std::string line = "G0";
            for (int axis = 0; axis < 3; ++axis) {
                const size_t k = static_cast<size_t>(axis);
                const int along = axis == axes.first ? 0 : axis == axes.second ? 1 : 2;
                if (along < 2) {
                    const double reach = radius * (along == 0 ? std::cos(direction) : std::sin(direction));
                    from[k] = middle[along] - reach;
                    to[k] = middle[along] + reach;
                }
                line += std::string(" ") + "XYZ"[axis];
                from[k] = Rounded(from[k], 6, line);
            }
            line += std::string("\nG") + std::to_string(17 + plane) + (clockwise ? " G2" : " G3");
            for (int axis = 0; axis < 3; ++axis) {
                line += std::string(" ") + "XYZ"[axis];
                to[static_cast<size_t>(axis)] = Rounded(to[static_cast<size_t>(axis)], 6, line);
            }
            const double half = std::hypot(to[static_cast<size_t>(axes.first)] - from[static_cast<size_t>(axes.first)],
                                            to[static_cast<size_t>(axes.second)] - from[static_cast<size_t>(axes.second)]) /
                                 2;
            line += " R";
            Rounded((longWay ? -1 : 1) * (half + excess), 7, line);
            row.program += line + "\n";
            ++n;
        }
    }
    row.program += "M2\n";
    std::string error;
    EXPECT_TRUE(arc_path::ArcLinesOfProgram(row.program, {0, 0, 0}, row.arcs, error)) << error;
    return row;
}

// The table. Mill points are X, Y, Z; the lathe's Z, X. Centres are absolute, sweeps in degrees.
std::vector<Row> Rows()
{
    std::vector<Row> rows;
    rows.push_back({"quarter helix and a full helical turn in XY",
                    "G20 G17 G90 F10\nG0 X0 Y0 Z0\nG2 X1 Y-1 J-1 Z-0.5\nG2 X1 Y-1 I0 J-1 Z-1.0\nM2\n",
                    {Arc("quarter helix about 0,-1", 0, true, {0, 0, 0}, {1, -1, -0.5}, {0, -1, 0}, 90),
                     Arc("full turn about 1,-2", 0, true, {1, -1, -0.5}, {1, -1, -1}, {1, -2, 0}, 360)}});
    // G18: the arc in Z (first) and X (second), Y moving; G19: Y (first) and Z (second), X moving.
    rows.push_back({"helix in ZX",
                    "G20 G90 F10\nG0 X0 Y0 Z0\nG18 G3 X1 Z1 I1 K0 Y0.5\nM2\n",
                    {Arc("ZX helix about X1 Z0", 1, false, {0, 0, 0}, {1, 0.5, 1}, {1, 0, 0}, 90)}});
    rows.push_back({"helix in YZ",
                    "G20 G90 F10\nG0 X0 Y0 Z0\nG19 G2 Y-1 Z1 J0 K1 X-0.5\nM2\n",
                    {Arc("YZ helix about Y0 Z1", 2, true, {0, 0, 0}, {-0.5, -1, 1}, {0, 0, 1}, 90)}});
    rows.push_back({"an arc that repeats the current Z is a plain arc",
                    "G20 G17 G90 F10\nG0 X0 Y0 Z-0.25\nG2 X1 Y1 I1 Z-0.25\nM2\n",
                    {Arc("plain arc about 1,0", 0, true, {0, 0, -0.25}, {1, 1, -0.25}, {1, 0, 0}, 90)}});
    // Incremental centres: a word left out is an offset of 0, whatever an earlier line gave.
    rows.push_back({"J left out after a line that gave I and J",
                    "G20 G17 G90 F10\nG0 X0 Y0 Z0\nG2 X1 Y-1 I0 J-1\nG2 X0 Y-2 I-1\nM2\n",
                    {Arc("first", 0, true, {0, 0, 0}, {1, -1, 0}, {0, -1, 0}, 90),
                     Arc("J left out: centre 0,-1", 0, true, {1, -1, 0}, {0, -2, 0}, {0, -1, 0}, 90)}});
    rows.push_back({"I left out after a line that gave I and J",
                    "G20 G17 G90 F10\nG0 X0 Y0 Z0\nG2 X1 Y1 I1 J0\nG1 X2\nG2 X2 Y-1 J-1\nM2\n",
                    {Arc("first", 0, true, {0, 0, 0}, {1, 1, 0}, {1, 0, 0}, 90),
                     Arc("I left out: half circle about 2,0", 0, true, {2, 1, 0}, {2, -1, 0}, {2, 0, 0}, 180)}});
    rows.push_back({"J left out after a line that gave only J, then I",
                    "G20 G17 G90 F10\nG0 X0 Y0 Z0\nG2 X1 Y-1 J-1\nG1 X2\nG2 X4 Y-1 I1\nM2\n",
                    {Arc("first", 0, true, {0, 0, 0}, {1, -1, 0}, {0, -1, 0}, 90),
                     Arc("half circle about 3,-1", 0, true, {2, -1, 0}, {4, -1, 0}, {3, -1, 0}, 180)}});
    rows.push_back({"J left out after a scaling line with I and J factors",
                    "G20 G17 G90 F10\nG0 X0 Y0 Z0\nG51 I2 J2\nG50\nG2 X2 Y0 I1\nM2\n",
                    {Arc("half circle about 1,0", 0, true, {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, 180)}});
    // Absolute centres: an axis not given is the last arc's centre, not a word an earlier line left behind.
    rows.push_back({"absolute centres: J left out takes the last arc's",
                    "G20 G17 G90 F10\nG0 X0 Y0 Z0\nG90.1\nG2 X1 Y-1 I0 J-1\nG51 I1 J3\nG50\nG2 X0 Y-2 I0\nM2\n",
                    {Arc("first", 0, true, {0, 0, 0}, {1, -1, 0}, {0, -1, 0}, 90),
                     Arc("centre 0,-1 again", 0, true, {1, -1, 0}, {0, -2, 0}, {0, -1, 0}, 90)}});
    rows.push_back({"absolute centres: a helix",
                    "G20 G17 G90 F10\nG0 X0 Y0 Z0\nG90.1\nG3 X2 Y0 I1 J0 Z-0.4\nM2\n",
                    {Arc("half helix about 1,0", 0, false, {0, 0, 0}, {2, 0, -0.4}, {1, 0, 0}, 180)}});
    // The lathe: Z (first) and X (second); K is the centre along Z, I along X.
    rows.push_back({"lathe arcs: I left out after a line that gave it",
                    "G20 G90 G18 F4\nG0 Z0 X1\nG3 Z-1 X0 K0 I-1\nG1 Z-2\nG3 Z-3 X1 K-1\nM2\n",
                    {Arc("about Z0 X0", 0, false, {0, 1, 0}, {-1, 0, 0}, {0, 0, 0}, 90),
                     Arc("I left out: about Z-3 X0", 0, false, {-2, 0, 0}, {-3, 1, 0}, {-3, 0, 0}, 90)},
                    true});
    // The arc cycles cut concentric passes, Q apart, about the centre the line gives.
    Row cove{"lathe arc cycles: I left out after a line that gave it",
             "G20 G90 G18 F4\nG0 Z0 X1\nG3 Z-1 X0 K0 I-1\nG0 Z0 X1\nG73 Z-1 X0 K-1 Q0.25\nG80\n"
             "G0 Z0 X0\nG72 Z-1 X1 K-1 Q0.25\nG80\nM2\n",
             {Arc("about Z0 X0", 0, false, {0, 1, 0}, {-1, 0, 0}, {0, 0, 0}, 90)},
             true};
    for (double r : {0.25, 0.5, 0.75, 1.0})
        cove.arcs.push_back(Arc("cove pass " + std::to_string(r), 0, true, {-1 + r, 1, 0}, {-1, 1 - r, 0},
                                {-1, 1, 0}, 90));
    // The round-over works in from the stock's corner Z0 X1 (1.414 from the centre Z-1 X0) to the arc of radius
    // 1: a pass of radius 1.414 - 0.25, then the arc itself. A pass of radius r runs from where its circle meets
    // Z0 to where it meets X1, h = sqrt(r^2 - 1) along the other axis, through 90 - 2 atan(h) degrees.
    for (double r : {std::sqrt(2.0) - 0.25, 1.0}) {
        const double h = std::sqrt(r * r - 1);
        cove.arcs.push_back(Arc("round-over pass " + std::to_string(r), 0, false, {0, h, 0}, {-1 + h, 1, 0},
                                {-1, 0, 0}, 90 - 2 * std::atan(h) / kDegree));
    }
    rows.push_back(cove);
    // A helix whose sweep is not a whole number of steps: a quarter turn of radius 0.05 takes 20-degree steps, four
    // and a half of them; the depth keeps in step with the angle from the first segment on. In each plane.
    rows.push_back({"quarter helices of four and a half steps",
                    "G20 G90 F10\nG0 X0.05 Y0 Z0\nG17 G2 X0 Y-0.05 I-0.05 J0 Z-1\n"
                    "G0 X0 Y0 Z0.05\nG18 G2 Z0 X-0.05 K-0.05 I0 Y-1\n"
                    "G0 X0 Y0.05 Z0\nG19 G2 Y0 Z-0.05 J-0.05 K0 X-1\nM2\n",
                    {Arc("XY", 0, true, {0.05, 0, 0}, {0, -0.05, -1}, {0, 0, 0}, 90),
                     Arc("ZX", 1, true, {0, 0, 0.05}, {-0.05, -1, 0}, {0, 0, 0}, 90),
                     Arc("YZ", 2, true, {0, 0.05, 0}, {-1, 0, -0.05}, {0, 0, 0}, 90)}});
    // Arcs of 0.46 degrees whose ends both lie within the near-zero threshold of one axis direction: each is cut as
    // its own short length, never as a whole circle first. By centre words and by radius, both directions, the three
    // planes, either side of an axis, on both axes, and as a helix.
    const double shortSweep = 2 * std::atan2(0.002, 0.5) / kDegree;
    rows.push_back({"short arcs near an axis direction",
                    "G20 G90 F10\n"
                    "G0 X1.002 Y-0.5 Z-0.1\nG17 G3 X0.998 Y-0.5 I-0.002 J-0.5\n"
                    "G0 X1.002 Y-0.5\nG3 X0.998 Y-0.5 R0.500004\n"
                    "G2 X1.002 Y-0.5 I0.002 J-0.5\n"
                    "G0 X0.998 Y-1.5\nG3 X1.002 Y-1.5 I0.002 J0.5\n"
                    "G0 X1.5 Y-1.002\nG3 X1.5 Y-0.998 I-0.5 J0.002\n"
                    "G0 X1.002 Y-0.5 Z0\nG3 X0.998 Y-0.5 I-0.002 J-0.5 Z-0.01\n"
                    "G0 X-0.5 Y0 Z1.002\nG18 G3 Z0.998 X-0.5 K-0.002 I-0.5\n"
                    "G0 X0 Y1.002 Z-0.5\nG19 G3 Y0.998 Z-0.5 J-0.002 K-0.5\n"
                    "G19 G2 Y1.002 Z-0.5 R0.500004\nM2\n",
                    {Arc("G17 G3 by centre", 0, false, {1.002, -0.5, -0.1}, {0.998, -0.5, -0.1}, {1, -1, 0}, shortSweep),
                     Arc("G17 G3 by radius", 0, false, {1.002, -0.5, -0.1}, {0.998, -0.5, -0.1}, {1, -1, 0}, shortSweep),
                     Arc("G17 G2 back", 0, true, {0.998, -0.5, -0.1}, {1.002, -0.5, -0.1}, {1, -1, 0}, shortSweep),
                     Arc("the minus Y side", 0, false, {0.998, -1.5, -0.1}, {1.002, -1.5, -0.1}, {1, -1, 0}, shortSweep),
                     Arc("across the X direction", 0, false, {1.5, -1.002, -0.1}, {1.5, -0.998, -0.1}, {1, -1, 0},
                         shortSweep),
                     Arc("a short helix", 0, false, {1.002, -0.5, 0}, {0.998, -0.5, -0.01}, {1, -1, 0}, shortSweep),
                     Arc("G18", 1, false, {-0.5, 0, 1.002}, {-0.5, 0, 0.998}, {-1, 0, 1}, shortSweep),
                     Arc("G19", 2, false, {0, 1.002, -0.5}, {0, 0.998, -0.5}, {0, 1, -1}, shortSweep),
                     Arc("G19 G2 by radius", 2, true, {0, 0.998, -0.5}, {0, 1.002, -0.5}, {0, 1, -1}, shortSweep)}});
    for (const bool mm : {false, true}) rows.push_back(GeneratedRow(mm));
    return rows;
}

struct Recorded {
    NcRunResult result;
    std::vector<PathPoint> path;
};

// One run of the program with its moves recorded; the path read back from the tool's start.
Recorded Record(const Row& row, const std::vector<std::string>& mode, const std::string& name, const Point& start)
{
    const std::string program = ScratchFile(name + ".nc", row.program);
    const std::string file = ScratchFile(name + "-VERIFY.NCP", "");
    std::vector<std::string> arguments = mode;
    if (row.lathe) {
        arguments.insert(arguments.end(), {"--config", "zorlathe", "--ini", LatheIni()});
    } else {
        arguments.insert(arguments.end(), {"--ini", WideMachine()});
    }
    // The stepper emulates every step pulse: under the sanitizers the table takes most of ncrun's default minute.
    arguments.insert(arguments.end(), {"--record", file, "--timeout", "600", program});
    Recorded r;
    r.result = RunTool(arguments);
    std::string error;
    const bool read = row.lathe ? arc_path::ReadLatheRecording(file, start, r.path, error)
                                : arc_path::ReadMillRecording(file, start, r.path, error);
    EXPECT_TRUE(read) << error;
    fs::remove(file);
    fs::remove(program);
    return r;
}

void ExpectOnTheArcs(const Recorded& r, const Row& row)
{
    EXPECT_EQ(r.result.status, 0) << r.result.out << r.result.err;
    for (const std::string& fault : arc_path::CheckArcPath(r.path, row.arcs)) ADD_FAILURE() << fault;
    ASSERT_FALSE(r.path.empty());
    const ArcLine& last = row.arcs.back();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.path.back().at[static_cast<size_t>(i)], last.end[static_cast<size_t>(i)], 0.0005);
}

// The final machine position of ncrun's report, axis by axis in its order.
std::vector<double> MachinePosition(const std::string& out)
{
    std::vector<double> values;
    const std::vector<std::string> lines = Lines(out, "machine:");
    if (lines.empty()) return values;
    const std::string& line = lines.back();
    for (size_t at = line.find(' '); at != std::string::npos; at = line.find(' ', at + 1))
        if (at + 2 < line.size()) values.push_back(std::strtod(line.c_str() + at + 2, nullptr));
    return values;
}

// The hand-worked sweeps in the table are the arcs' own.
TEST(NcRunArcPath, TheTableSweepsAreTheArcs)
{
    for (const Row& row : Rows())
        for (const ArcLine& arc : row.arcs) EXPECT_NEAR(arc_path::SweepOf(arc), arc.sweep, 1e-9) << arc.label;
}

TEST(NcRunArcPath, VerificationRecordsEveryPointOnTheHandWorkedCircles)
{
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        // The verification starts from its "InitToolPos": 0,0,0 on a new mill, the lathe samples' 0.5,1.5.
        const Point start = row.lathe ? Point{0.5, 1.5, 0} : Point{0, 0, 0};
        ExpectOnTheArcs(Record(row, {"--verify"}, "arc-verify", start), row);
    }
}

TEST(NcRunArcPath, RunsOnBothControllersCutTheSameArcs)
{
    for (const Row& row : Rows()) {
        for (const char* controller : {"simulated", "stepper"}) {
            SCOPED_TRACE(std::string(row.name) + " on the " + controller + " controller");
            const Recorded r = Record(row, {"--controller", controller}, std::string("arc-run-") + controller, {0, 0, 0});
            ExpectOnTheArcs(r, row);
            // The machine ends where the program does: the stepper within one step (4000 a inch) and the
            // report's rounding.
            const std::vector<double> machine = MachinePosition(r.result.out);
            ASSERT_GE(machine.size(), row.lathe ? 2u : 3u) << r.result.out;
            const Point& end = row.arcs.back().end;
            const double reach = std::string(controller) == "stepper" ? 1 / 4000.0 + 0.00005 : 0.00005;
            for (size_t i = 0; i < (row.lathe ? 2u : 3u); ++i) EXPECT_NEAR(machine[i], end[i], reach) << i;
        }
    }
}

// The estimate (its shortcut for arc segments included) goes the same way as the verification draws, segment for
// segment.
TEST(NcRunArcPath, EstimateMeasuresTheVerifiedPath)
{
    for (const Row& row : Rows()) {
        if (row.lathe) continue;  // the lathe's estimate is the turning verification's business
        SCOPED_TRACE(row.name);
        const Recorded verified = Record(row, {"--verify"}, "arc-estimate", {0, 0, 0});
        const std::string program = ScratchFile("arc-estimate.nc", row.program);
        const NcRunResult estimate = RunTool({"--estimate", "--ini", WideMachine(), program});
        fs::remove(program);
        const std::vector<std::string> totals = Lines(estimate.out, "totals:");
        ASSERT_EQ(totals.size(), 1u) << estimate.out << estimate.err;
        const double distance = std::strtod(totals[0].substr(totals[0].find("distance") + 9).c_str(), nullptr);
        // Within what the recording's rounding adds to each of its moves.
        EXPECT_NEAR(distance, arc_path::PathLength({0, 0, 0}, verified.path),
                    0.0005 * static_cast<double>(verified.path.size()));
    }
}

// The first helix of the table is as long as a helix is: the quarter and the full turn, each the hypotenuse of
// its unrolled arc and its drop.
TEST(NcRunArcPath, EstimateOfAHelixIsItsLength)
{
    const std::string program = ScratchFile("arc-helix-length.nc", Rows()[0].program);
    const NcRunResult estimate = RunTool({"--estimate", "--ini", WideMachine(), program});
    fs::remove(program);
    const std::vector<std::string> totals = Lines(estimate.out, "totals:");
    ASSERT_EQ(totals.size(), 1u) << estimate.out;
    const double distance = std::strtod(totals[0].substr(totals[0].find("distance") + 9).c_str(), nullptr);
    const double helix = std::hypot(std::numbers::pi / 2, 0.5) + std::hypot(2 * std::numbers::pi, 0.5);
    EXPECT_NEAR(distance, helix, 0.001);
}

// A helix whose end lies below the Z soft limit: the arc's own check tests only its plane, so the segment that
// crosses the limit stops the run. A turn about 1,0 from 0,0 down to Z-1.4 in segments of 1 degree crosses Z-1 in
// its 258th segment; the machine stands at the end of the 257th: 257 degrees round, Z -257 x 1.4 / 360.
TEST(NcRunArcPath, HelixPastTheZSoftLimitStopsWhereItCrosses)
{
    std::string ini = "[Axis2]\nSoftLimNeg=-1\nSoftLimPos=20\nStroke=40\n";
    for (int axis = 0; axis < 2; ++axis)
        ini += "[Axis" + std::to_string(axis) + "]\nSoftLimNeg=-20\nSoftLimPos=20\nStroke=40\n";
    const std::string machine = ScratchFile("arc-soft-limit.ini", ini);
    const std::string program =
        ScratchFile("arc-soft-limit.nc", "G20 G17 G90 F10\nG0 X0 Y0 Z0\nG2 X0 Y0 I1 Z-1.4\nM2\n");
    const double angle = (180 - 257) * kDegree, z = -257 * 1.4 / 360;
    const Point stop{1 + std::cos(angle), std::sin(angle), z};
    for (const char* controller : {"simulated", "stepper"}) {
        SCOPED_TRACE(controller);
        const std::string file = ScratchFile("arc-soft-limit-VERIFY.NCP", "");
        const NcRunResult r = RunTool({"--controller", controller, "--ini", machine, "--record", file, program});
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(Lines(r.out, "stop: 28 Motion Exceeds Soft Limits!").size(), 1u) << r.out;
        const std::vector<double> at = MachinePosition(r.out);
        ASSERT_EQ(at.size(), 3u) << r.out;
        const double reach = std::string(controller) == "stepper" ? 1 / 4000.0 + 0.00005 : 0.00005;
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(at[i], stop[i], 0.0005 + reach) << i;
        // Up to there the tool went along the helix.
        std::vector<PathPoint> path;
        std::string error;
        ASSERT_TRUE(arc_path::ReadMillRecording(file, {0, 0, 0}, path, error)) << error;
        fs::remove(file);
        for (const std::string& fault :
             arc_path::CheckArcPath(path, {Arc("helix up to the limit", 0, true, {0, 0, 0}, stop, {1, 0, 0}, 257)}))
            ADD_FAILURE() << fault;
    }
    fs::remove(program);
    fs::remove(machine);
}

// Every point cut along an R arc near a half circle lies within 0.0005 of the arc R gives, in the verification and
// on both controllers.
TEST(NcRunArcPath, RArcsNearHalfCirclesLieAboutTheCentreRGives)
{
    const Row row = RadiusRow();
    ASSERT_EQ(row.arcs.size(), 47u);
    // The issue's two: 0.0762 below the chord and 0.0141 above it.
    EXPECT_NEAR(row.arcs[0].centre[1], -0.0762, 0.0001);
    EXPECT_NEAR(row.arcs[1].centre[1], 0.0141, 0.0001);
    for (const char* mode : {"verify", "simulated", "stepper"}) {
        SCOPED_TRACE(mode);
        const std::vector<std::string> arguments =
            std::string(mode) == "verify" ? std::vector<std::string>{"--verify"}
                                          : std::vector<std::string>{"--controller", mode};
        ExpectOnTheArcs(Record(row, arguments, std::string("arc-radius-") + mode, {0, 0, 0}), row);
    }
}

// The installed samples and the 100,000-line benchmark program: every arc line, read from the program on its own,
// against what the verification, the simulated machine and the stepper controller record. The stepper, which
// emulates every step pulse, takes the benchmark program's first tenth.
TEST(NcRunArcPath, SamplesAndTheBenchmarkProgramCutTheirArcs)
{
    const std::string samples = std::string(WKAV_SOURCE_DIR) + "/resources/samples/";
    std::vector<std::string> programs;
    for (const char* name : {"pocket", "island", "subprog", "drill", "toolchange"}) programs.push_back(samples + name);
    std::string big;
    for (const std::string& candidate : {std::string(WKAV_SOURCE_DIR) + "/bench/programs/big100k",
                                         std::string(WKAV_SOURCE_DIR) + "/../shared/bench/big100k"})
        if (fs::exists(candidate + ".ngc")) {
            big = candidate + ".ngc";
            break;
        }
    std::string bigTenth;
    if (!big.empty()) {
        std::ifstream in(big);
        std::string text, line;
        for (int n = 0; n < 10000 && std::getline(in, line); ++n) text += line + "\n";
        bigTenth = ScratchFile("big10k.ngc", text + "M2\n");
    }
    const std::string wide = WideMachine();
    int arcs = 0;
    for (const char* mode : {"verify", "simulated", "stepper"}) {
        std::vector<std::string> run = programs;
        if (!big.empty()) run.push_back(std::string(mode) == "stepper" ? bigTenth : big);
        for (const std::string& base : run) {
            const bool toolChanger = base.find("toolchange") != std::string::npos;
            // The tool changer needs the accessory board only the stepper controller's emulated machine has.
            if (toolChanger && std::string(mode) == "simulated") continue;
            SCOPED_TRACE(base + " by the " + mode);
            const std::string program = fs::exists(base + ".nc") ? base + ".nc" : base;
            std::vector<std::string> arguments;
            if (std::string(mode) == "verify")
                arguments = {"--verify"};
            else
                arguments = {"--controller", mode};
            // The samples with their own settings; the benchmark program, which reaches past a new machine's
            // travel, on the wide one.
            const std::string ini = base + ".ini";
            if (program != base + ".nc" || !fs::exists(ini)) {
                if (program == big || program == bigTenth) arguments.insert(arguments.end(), {"--ini", wide});
            } else {
                arguments.insert(arguments.end(), {"--ini", ini});
            }
            if (toolChanger && std::string(mode) == "stepper") arguments.push_back("--homed");
            const std::string file = ScratchFile("arc-sample-VERIFY.NCP", "");
            arguments.insert(arguments.end(), {"--record", file, "--timeout", "600", program});
            const NcRunResult r = RunTool(arguments);
            EXPECT_EQ(Lines(r.out, "stop: 1 Normal Program Stop").size(), 1u) << r.out << r.err;
            std::vector<PathPoint> path;
            std::string error;
            ASSERT_TRUE(arc_path::ReadMillRecording(file, {0, 0, 0}, path, error)) << error;
            fs::remove(file);
            std::vector<ArcLine> lines;
            std::ifstream in(program);
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            ASSERT_TRUE(arc_path::ArcLinesOfProgram(text, {0, 0, 0}, lines, error)) << error;
            arcs += static_cast<int>(lines.size());
            const std::vector<std::string> faults = arc_path::CheckArcPath(path, lines);
            for (size_t i = 0; i < faults.size() && i < 10; ++i) ADD_FAILURE() << faults[i];
            EXPECT_TRUE(faults.empty()) << faults.size() << " arcs off their circles";
        }
    }
    if (!bigTenth.empty()) fs::remove(bigTenth);
    fs::remove(wide);
    EXPECT_GE(arcs, 36);  // the pocket's and the island's corners at least, in each of the three
}

}  // namespace
