/*
 * Steps a canned cycle move by move and compares the sequence with lists written out by hand.
 * RunCycle starts a stepper from the parameters and collects moves until NextCycleMove returns
 * false, reducing each to a kind and one number. Feeds and spindle values are lost in that
 * reduction, so the second test steps by hand to check them. The last test covers the error
 * reported when a cycle lacks a word.
 */
#include "core/engine/CannedCycles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

struct Move {
    int kind;
    double z;
    // In doubles 0.1 - 0.25 need not equal the literal -0.15, so z is compared with a small
    // tolerance.
    bool operator==(const Move& o) const { return kind == o.kind && std::abs(z - o.z) < 1e-12; }
};

void PrintTo(const Move& m, std::ostream* os) { *os << "{" << m.kind << ", " << m.z << "}"; }

std::vector<Move> RunCycle(const CycleParams& p)
{
    CycleStepper s;
    StartCycle(&s, p);
    // A stepper that never finishes fails the comparison at 100 moves instead of hanging. Only a
    // dwell records its value; a spindle move records z, which is why both S entries below read 0.
    std::vector<Move> out;
    CycleMove m;
    while (NextCycleMove(&s, &m) && out.size() < 100) out.push_back({m.kind, m.kind == CycleDwell ? m.value : m.z});
    return out;
}

constexpr int R = CycleRapid, F = CycleFeed, D = CycleDwell, P = CyclePause, S = CycleSpindle;

TEST(CannedCycles, MovesOfEachCycle)
{
    // For code 6 the pecks feed to 0.1 - 0.25 = -0.15, then -0.4, and the third stops at the depth
    // -0.5 instead of -0.65.
    struct Case {
        int code;
        bool returnInitial;
        std::vector<Move> moves;
    } cases[] = {
        {4, true, {{R, 0.1}, {F, -0.5}, {R, 1}}},
        {4, false, {{R, 0.1}, {F, -0.5}, {R, 0.1}}},
        {5, true, {{R, 0.1}, {F, -0.5}, {D, 2}, {R, 1}}},
        {6, true, {{R, 0.1}, {F, -0.15}, {R, 0.1}, {R, -0.1505}, {F, -0.4}, {R, 0.1}, {R, -0.4005}, {F, -0.5}, {R, 1}}},
        {6, false, {{R, 0.1}, {F, -0.15}, {R, 0.1}, {R, -0.1505}, {F, -0.4}, {R, 0.1}, {R, -0.4005}, {F, -0.5}, {R, 0.1}}},
        {7, true, {{R, 0.1}, {F, -0.5}, {F, 0.1}, {R, 1}}},
        {8, false, {{R, 0.1}, {F, -0.5}, {F, 0.1}}},
        {9, true, {{R, 0.1}, {F, -0.5}, {S, 0}, {P, 0}, {R, 1}, {S, 0}}},
        {12, true, {{R, 0.1}, {F, -0.5}, {D, 2}, {F, 0.1}, {R, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CycleParams p;
        p.code = c.code;
        p.r = 0.1;
        p.depth = -0.5;
        p.initial = 1;
        p.peck = 0.25;
        p.dwell = 2;
        p.feed = 10;
        p.returnInitial = c.returnInitial;
        EXPECT_EQ(RunCycle(p), c.moves);
    }
}

TEST(CannedCycles, FeedOutIsFasterAndSpindleComesBackInItsDirection)
{
    CycleParams p;
    p.code = 7;
    p.r = 0.1;
    p.depth = -0.5;
    p.feed = 10;
    CycleStepper s;
    StartCycle(&s, p);
    CycleMove m;
    // The first two moves are the rapid to r and the feed down; the third feeds out at 1.6 times
    // the feed.
    NextCycleMove(&s, &m);
    NextCycleMove(&s, &m);
    EXPECT_DOUBLE_EQ(m.feed, 10);
    NextCycleMove(&s, &m);
    EXPECT_DOUBLE_EQ(m.feed, 16);

    p.code = 9;
    p.spindleState = 2;
    StartCycle(&s, p);
    std::vector<double> spindle;
    while (NextCycleMove(&s, &m))
        if (m.kind == CycleSpindle) spindle.push_back(m.value);
    EXPECT_EQ(spindle, (std::vector<double>{0, 2}));
}

TEST(CannedCycles, RequiredWordsInOrder)
{
    // The first missing word decides the error: code 6 without any word gives 21 for Z, and with Z
    // alone 20 for R.
    struct Case {
        int code;
        std::uint32_t flags;
        int error;
    } cases[] = {
        {5, kCycleNeedsZ | kCycleNeedsR, 17},
        {5, kCycleNeedsR | kCycleNeedsP, 21},
        {6, kCycleNeedsZ, 20},
        {6, kCycleNeedsZ | kCycleNeedsR, 18},
        {6, 0, 21},
        {4, kCycleNeedsZ | kCycleNeedsR, 0},
        {12, kCycleNeedsZ | kCycleNeedsR | kCycleNeedsP, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CheckCycleWords(CycleRequiredWords(c.code), c.flags), c.error);
    }
}

}  // namespace
