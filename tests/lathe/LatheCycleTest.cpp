// The lathe cycles' step machines on their own, against pass lists and limits worked out by hand from the rules
// of the cycles (Z is axis 0, X axis 1; "R" a rapid, "F" a feed, "T" a threading feed; an axis not named stays).
#include "core/base/EngineErrors.h"
#include "lathe/LatheCycles.h"
#include "lathe/LatheInterpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

CycleWorkRecord Record(int command, double sz, double sx, double tz, double tx)
{
    CycleWorkRecord r;
    r.command = command;
    r.start[0] = sz;
    r.start[1] = sx;
    r.target[0] = tz;
    r.target[1] = tx;
    r.current[0] = sz;
    r.current[1] = sx;
    return r;
}

std::string Text(const LatheMove& m)
{
    std::string line = m.kind == LatheMove::Rapid ? "R" : m.threading ? "T" : "F";
    char value[32];
    for (int axis = 0; axis < 2; ++axis) {
        if (!(m.mask & (1u << axis))) continue;
        std::snprintf(value, sizeof value, " %c%.4f", axis == 0 ? 'Z' : 'X', m.target[axis] + 0.0);
        line += value;
    }
    return line;
}

// Every move of one repetition.
template <class Step>
std::vector<std::string> Passes(CycleWorkRecord& r, Step step)
{
    std::vector<std::string> out;
    for (int calls = 0; calls < 1000 && r.step != -1; ++calls) {
        LatheMove m;
        if (step(r, m)) out.push_back(Text(m));
    }
    return out;
}

// Turning from Z0.1 X1.0 to Z-1.0 X0.8 by 0.05: three passes at X0.95, 0.90, 0.85, each fed along Z, backed off
// by 0.05 and brought back to Z0.1; the last pass at X0.8 is fed to the target, and the tool returns to the start.
TEST(LatheCycleSteps, TurningPassesWorkedByHand)
{
    CycleWorkRecord r = Record(15, 0.1, 1.0, -1.0, 0.8);
    ASSERT_EQ(TurnCycleSetup(r, 0, false, 0.05, true), 0);
    EXPECT_EQ(r.command, 15);
    const std::vector<std::string> expected = {
        "R X0.9500", "F Z-1.0000", "R X1.0000", "R Z0.1000",
        "R X0.9000", "F Z-1.0000", "R X0.9500", "R Z0.1000",
        "R X0.8500", "F Z-1.0000", "R X0.9000", "R Z0.1000",
        "R Z0.1000 X0.8000", "F Z-1.0000 X0.8000", "R X1.0000", "R Z0.1000 X1.0000",
    };
    EXPECT_EQ(Passes(r, TurnCycleStep), expected);
}

// Facing from Z0.1 X1.1 to Z0 X-0.02 by 0.05: the depth is along Z and the cuts along X.
TEST(LatheCycleSteps, FacingPassesWorkedByHand)
{
    CycleWorkRecord r = Record(16, 0.1, 1.1, 0.0, -0.02);
    ASSERT_EQ(TurnCycleSetup(r, 0, false, 0.05, true), 0);
    EXPECT_EQ(r.command, 15) << "no taper: the straight machine";
    const std::vector<std::string> expected = {
        "R Z0.0500", "F X-0.0200", "R Z0.1000", "R X1.1000",
        "R Z0.0000 X1.1000", "F Z0.0000 X-0.0200", "R Z0.1000", "R Z0.1000 X1.1000",
    };
    EXPECT_EQ(Passes(r, TurnCycleStep), expected);
}

// Threading from Z0.1 X0.5 to Z-0.5 X0.45 by 0.02: passes at X0.48 and X0.46 and the last at X0.45, each a
// threading feed along Z from the start.
TEST(LatheCycleSteps, ThreadingPassesAreThreadingFeeds)
{
    CycleWorkRecord r = Record(17, 0.1, 0.5, -0.5, 0.45);
    ASSERT_EQ(TurnCycleSetup(r, 0, false, 0.02, true), 0);
    const std::vector<std::string> expected = {
        "R X0.4800", "T Z-0.5000 X0.4800", "R X0.5000", "R Z0.1000",
        "R X0.4600", "T Z-0.5000 X0.4600", "R X0.5000", "R Z0.1000",
        "R Z0.1000 X0.4500", "T Z-0.5000 X0.4500", "R X0.5000", "R Z0.1000",
    };
    EXPECT_EQ(Passes(r, TurnCycleStep), expected);
}

// A taper R of 0.1 against a depth of -0.2 (Z0 X1.0 to Z-1 X0.8): passes parallel to the taper, each starting
// further along Z, down to the taper from Z0 X0.9 to the target.
TEST(LatheCycleSteps, ATaperAgainstTheDepthRunsTheBackTaperMachine)
{
    CycleWorkRecord r = Record(15, 0.0, 1.0, -1.0, 0.8);
    ASSERT_EQ(TurnCycleSetup(r, 0.1, true, 0.05, true), 0);
    ASSERT_EQ(r.command, 16);
    const std::vector<std::string> expected = {
        "R X1.0500", "R Z-0.5000", "F X1.0000", "F Z-1.0000 X0.9500",
        "R X1.0500", "R Z0.0000",  "F X1.0000", "F Z-1.0000 X0.9000",
        "R X1.0500", "R Z0.0000",  "F X0.9500", "F Z-1.0000 X0.8500",
        "R X1.0000", "R Z0.0000",  "F X0.9000", "F Z-1.0000 X0.8000",
        "R X1.0000", "R Z0.0000",
    };
    EXPECT_EQ(Passes(r, TurnCycleStepBackTaper), expected);
}

TEST(LatheCycleSteps, TurningSetUpRefusals)
{
    struct Case {
        int command;
        double tz, tx, r;
        int error;
        int machine;
    };
    // From Z0 X1.0. R 0.2 with a depth of 0.1 the same way: 28; against it: the back-taper machine. A thread
    // without travel along Z: 10.
    const Case cases[] = {
        {15, -1, 1.1, 0.2, kErrTaperTooLarge, 0},
        {15, -1, 1.1, -0.2, 0, 16},
        {15, -1, 1.1, 0.05, 0, 15},
        {17, -1, 1.1, 0.2, 0, 15},   // a thread's R is no taper of the depth
        {17, 0, 0.9, 0, ErrCycleNeedsZ, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " R" + std::to_string(c.r));
        CycleWorkRecord r = Record(c.command, 0, 1.0, c.tz, c.tx);
        EXPECT_EQ(TurnCycleSetup(r, c.r, true, 0.05, true), c.error);
        if (!c.error) {
            EXPECT_EQ(r.command, c.machine);
        }
    }
}

// The arc cycles' limits: radii of S and T about C that differ by 0.005 fail, by 0.003 run; an arc of 100 degrees
// fails, a quarter runs (either way round).
TEST(LatheCycleSteps, ArcCycleRadiiAndQuadrant)
{
    struct Case {
        double tz, tx;
        int error;
    };
    const double a100 = 100 * std::numbers::pi / 180;
    // C = Z-1 X1, S = Z0 X1: a = (1, 0).
    const Case cases[] = {
        {-1, -0.005, kErrArcRadiiDiffer},
        {-1, -0.003, 0},
        {-1 + std::cos(a100), 1 + std::sin(a100), kErrArcNotInQuadrant},
        {-1, 2, 0},    // 90 degrees counter-clockwise
        {-1, 0, 0},    // 90 degrees clockwise (270 counter-clockwise)
        {-2, 1, kErrArcNotInQuadrant},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tz) + " " + std::to_string(c.tx));
        CycleWorkRecord r = Record(14, 0, 1, c.tz, c.tx);
        r.centre[0] = -1;
        r.centre[1] = 1;
        r.cycleQ = 0.25;
        EXPECT_EQ(ArcCycleSetup(r), c.error);
    }
    CycleWorkRecord onCentre = Record(14, -1, 1, -1, 1);
    onCentre.centre[0] = -1;
    onCentre.centre[1] = 1;
    EXPECT_EQ(ArcCycleSetup(onCentre), kErrArcRadiiDiffer) << "S on C: no radius";
}

// Clockwise passes (G73) of 0.25 about C = Z-1 X1 from S = Z0 X1 to T = Z-1 X0: from the corner p = C, each
// pass a quarter of radius 0.25, 0.5, 0.75 and 1 from the X line to the Z line.
TEST(LatheCycleSteps, ArcPassesWorkedByHand)
{
    CycleWorkRecord r = Record(14, 0, 1, -1, 0);
    r.centre[0] = -1;
    r.centre[1] = 1;
    r.cycleQ = 0.25;
    ASSERT_EQ(ArcCycleSetup(r), 0);
    std::vector<std::string> passes;
    for (int calls = 0; calls < 100 && r.step != -1; ++calls) {
        LatheMove m;
        if (!ArcCycleStep(r, m)) continue;
        std::string text = Text(m);
        if (m.kind == LatheMove::Arc) text = (m.arcKind == 5 ? "CW" : "CCW") + text.substr(1);
        passes.push_back(text);
    }
    std::vector<std::string> expected;
    for (const char* radius : {"0.2500", "0.5000", "0.7500", "1.0000"}) {
        const double v = std::stod(radius);
        char start[48], end[48];
        std::snprintf(start, sizeof start, "R Z%.4f X1.0000", -1 + v);
        std::snprintf(end, sizeof end, "CW Z-1.0000 X%.4f", 1 - v);
        expected.insert(expected.end(), {"R Z-1.0000 X1.0000", start, end});
    }
    EXPECT_EQ(passes, expected);
}

// Counter-clockwise passes (G72) about C = Z-1 X0 from S = Z0 X0 to T = Z-1 X1: from the outer corner Z0 X1 the
// radius shrinks by 0.25 to the programmed arc.
TEST(LatheCycleSteps, ArcPassesFromTheOuterCorner)
{
    CycleWorkRecord r = Record(13, 0, 0, -1, 1);
    r.centre[0] = -1;
    r.centre[1] = 0;
    r.cycleQ = 0.25;
    ASSERT_EQ(ArcCycleSetup(r), 0);
    EXPECT_DOUBLE_EQ(r.radius, std::sqrt(2.0));
    EXPECT_EQ(r.radiusStep, -0.25);
    LatheMove m;
    std::vector<std::string> moves;
    for (int calls = 0; calls < 100 && r.step != -1; ++calls)
        if (ArcCycleStep(r, m)) moves.push_back(Text(m) + (m.kind == LatheMove::Arc ? (m.arcKind == 6 ? " ccw" : " cw") : ""));
    const double first = std::sqrt(2.0) - 0.25;
    const double side = std::sqrt(first * first - 1);
    char start[48], end[48];
    std::snprintf(start, sizeof start, "R Z0.0000 X%.4f", side);
    std::snprintf(end, sizeof end, "F Z%.4f X1.0000 ccw", -1 + side);
    const std::vector<std::string> expected = {"R Z0.0000 X1.0000", start, end,
                                               "R Z0.0000 X1.0000", "R Z0.0000 X0.0000", "F Z-1.0000 X1.0000 ccw"};
    EXPECT_EQ(moves, expected);
}

}  // namespace
