// Programs run on the stepper controller over the emulated card, tick by tick on the virtual clock: the steps
// the card lets through, the ramp of every segment, overrides, holds, stops and faults during a run, and the
// split of moves longer than the step counters hold.
#include "StepperMachine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

using namespace std::chrono_literals;

const std::string kRunIni = std::string(kMachineIni) + "Flags=0\n";

// What the card must emit for a list of move ends: per axis the steps of every move of at least two steps, and
// the take-up steps at each reversal of an axis with backlash (the first direction counts as positive).
struct Commanded {
    std::array<std::uint64_t, 3> emitted{};
    std::array<std::int64_t, 3> position{};
};

Commanded Expect(const std::vector<std::array<double, 3>>& points, std::array<std::int64_t, 3> takeUp = {})
{
    Commanded c;
    std::array<bool, 3> negative{};
    for (const auto& p : points)
        for (std::size_t i = 0; i < 3; ++i) {
            const std::int64_t target = std::llround(p[i] * 4000);
            const std::int64_t d = target - c.position[i];
            if (std::llabs(d) < 2) continue;
            if (takeUp[i] && (d < 0) != negative[i]) c.emitted[i] += static_cast<std::uint64_t>(takeUp[i]);
            negative[i] = d < 0;
            c.emitted[i] += static_cast<std::uint64_t>(std::llabs(d));
            c.position[i] = target;
        }
    return c;
}

struct Finished {
    std::array<std::int64_t, 4> target;
    std::array<std::int64_t, 4> steps;
    int levelCount;
    int peak;
    int finish;
};

std::vector<Finished>* Listen(StepperMachine& m)
{
    auto* seen = new std::vector<Finished>;
    m.Card().SetSegmentListener([seen](const StepSegment& s) {
        seen->push_back({s.target, s.steps, s.levelCount, s.peakLevel, s.finishLevel});
    });
    return seen;
}

// A program with rapids, feeds and an arc that reverses X and Y.
std::vector<std::vector<LineMaker>> Program(Moves& mv)
{
    std::vector<std::vector<LineMaker>> p;
    p.push_back({mv.Rapid(1, -0.5, -0.25)});
    p.push_back({mv.Feed(2, -1, -0.25, 20)});
    p.push_back(mv.Arc(2, -0.5, std::acos(-1.0) / 2, 12, 12));   // half a circle about (2, -0.5) to (2, 0)
    p.push_back({mv.Feed(0.5, -0.25, -0.5, 30)});
    p.push_back({mv.Rapid(0, 0, 0)});
    return p;
}

TEST(StepperRun, EmitsExactlyTheCommandedStepsThroughEveryRamp)
{
    struct Case {
        const char* what;
        const char* backlash;
        std::array<std::int64_t, 3> takeUp;
    };
    const Case cases[] = {
        {"no backlash", "", {}},
        {"backlash on X and Y", "BacklashDist=0.01 0.005 0\n", {40, 20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepperMachine m(kRunIni + c.backlash);
        ASSERT_TRUE(m.started);
        std::unique_ptr<std::vector<Finished>> seen(Listen(m));
        Moves mv;
        m.Load(Program(mv));
        m.Run();
        EXPECT_EQ(m.context.stopCode.load(), 1);   // "Normal Program Stop"
        const Commanded want = Expect(mv.points, c.takeUp);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m.Emu().StepsEmitted(i), want.emitted[static_cast<std::size_t>(i)]) << "axis " << i;
            EXPECT_EQ(m.Card().CurrentSteps()[static_cast<std::size_t>(i)], want.position[static_cast<std::size_t>(i)]);
        }
        ASSERT_GE(seen->size(), 15u);
        for (const Finished& f : *seen) {
            EXPECT_EQ(f.peak, f.levelCount - 1) << "a segment ending at " << f.target[0] << " " << f.target[1];
            EXPECT_EQ(f.finish, 0) << "a segment ending at " << f.target[0] << " " << f.target[1];
        }
        m.Card().SetSegmentListener(nullptr);
    }
}

// The level of the segment running now (-1: none).
int Level(StepperMachine& m)
{
    StepSegment* s = m.Card().CurrentSegment();
    return s ? s->level : -1;
}

TEST(StepperRun, FeedOverrideMidMoveAndAFeedholdWithResume)
{
    StepperMachine m(kRunIni);
    ASSERT_TRUE(m.started);
    std::unique_ptr<std::vector<Finished>> seen(Listen(m));
    Moves mv;
    m.Load({{mv.Feed(4, 0, 0, 30)}, {mv.Feed(4, -3, 0, 30)}, {mv.Rapid(0, 0, 0)}});
    ASSERT_TRUE(m.Begin());
    int ticks = 0;
    while (Level(m) < 4 && ticks++ < 200) m.Tick();
    ASSERT_EQ(Level(m), 4);   // F30 runs at the top of the table's first five levels

    // A quarter of the feed: the segment re-plans at the next tick and steps down one level per tick.
    SetFeedOverride(&m.context, 0.25);
    std::vector<int> levels;
    for (int i = 0; i < 4; ++i) {
        m.Tick();
        levels.push_back(Level(m));
    }
    EXPECT_EQ(levels, (std::vector<int>{3, 2, 2, 2}));
    SetFeedOverride(&m.context, 1.0);

    // Feedhold on the second move: decelerate, hold, prompt; the run waits.
    while (m.Card().CurrentSteps()[1] > -2000 && ticks++ < 4000) m.Tick();
    SetMachineFlags(&m.context, kFlagFeedhold | kFlagPauseRequested, 1);
    for (int i = 0; i < 40 && !(m.context.flags.load() & kFlagPaused); ++i) m.Tick();
    ASSERT_TRUE(m.context.flags.load() & kFlagPaused);
    const auto prompts = m.op.CallsOf("run-status");
    ASSERT_FALSE(prompts.empty());
    // The line of the last line marker passed (a line's marker follows the line's blocks).
    EXPECT_EQ(prompts.back().text, "Feedhold at Line 1");
    const std::int64_t heldAt = m.Emu().StepPosition(1);
    m.Idle(20);
    EXPECT_EQ(m.Emu().StepPosition(1), heldAt);
    EXPECT_TRUE(m.Card().IsHeld());

    ResumeAfterWait(&m.context);
    for (ticks = 0; ticks < 20000 && m.Tick(); ++ticks) {
    }
    m.Finish();
    EXPECT_EQ(m.context.stopCode.load(), 1);
    const Commanded want = Expect(mv.points);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m.Emu().StepsEmitted(i), want.emitted[static_cast<std::size_t>(i)]) << "axis " << i;
    EXPECT_EQ(m.Emu().StepPosition(0), 0);
    EXPECT_EQ(m.Emu().StepPosition(1), 0);
    ASSERT_EQ(seen->size(), 3u);
    for (const Finished& f : *seen) EXPECT_EQ(f.finish, 0);
    m.Card().SetSegmentListener(nullptr);
}

TEST(StepperRun, StopsAndFaultsDuringARun)
{
    struct Case {
        const char* what;
        std::function<void(StepperMachine&)> act;
        int code;
        bool homedAfter;
    };
    const Case cases[] = {
        {"operator stop", [](StepperMachine& m) { m.context.stopCode.store(2); HaltMachine(&m.context); }, 2, true},
        {"emergency stop", [](StepperMachine& m) { m.Emu().SetEmergencyStop(true); }, 3, false},
        {"positive limit", [](StepperMachine& m) { m.Emu().SetPositiveLimit(true); }, 6, false},
        {"negative limit", [](StepperMachine& m) { m.Emu().SetNegativeLimit(true); }, 7, false},
        {"shield open", [](StepperMachine& m) { m.Emu().SetShieldOpen(true); }, 23, false},
        {"failing device", [](StepperMachine& m) { m.Emu().SetFailing(true); }, 22, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepperMachine m(kRunIni);
        ASSERT_TRUE(m.started);
        SetHomed(&m.context, 1);
        Moves mv;
        m.Load({{Spindle(1)}, {mv.Feed(3, 0, 0, 30)}, {mv.Feed(3, -3, 0, 30)}});
        ASSERT_TRUE(m.Begin());
        for (int i = 0; i < 30; ++i) m.Tick();
        ASSERT_GT(Level(m), 0);
        ASSERT_EQ(m.Emu().PortC() & 0x08, 0x08);
        c.act(m);
        int ticks = 0;
        while (m.Tick() && ticks++ < 400) {
        }
        EXPECT_LT(ticks, 400) << "the run did not end";
        EXPECT_EQ(m.context.stopCode.load(), c.code);
        EXPECT_FALSE(m.Card().HasCurrentSegment());
        if (c.code != 22) {
            // The position is what the card let through and the spindle is off. (A card that does not answer
            // cannot be switched off: a real one then needs its controller box switched off.)
            EXPECT_EQ(m.Card().CurrentSteps()[0], m.Emu().StepPosition(0));
            EXPECT_EQ(m.Emu().PortC() & 0x08, 0);
        }
        m.Emu().SetFailing(false);
        PollSwitches(&m.context);
        EXPECT_EQ((m.context.flags.load() & kFlagHomed) != 0, c.homedAfter);
        m.Finish();
    }
}

// Counts loaded into the step counters (registers 4 to 6, low byte then high byte), from the card's access log.
std::vector<long> LoadedCounts(const std::vector<emu::EmulatedCard::Access>& log)
{
    std::vector<long> counts;
    std::map<int, int> low;
    for (const auto& a : log) {
        if (!a.write || a.reg < 4 || a.reg > 6) continue;
        auto it = low.find(a.reg);
        if (it == low.end()) {
            low[a.reg] = a.value;
        } else {
            counts.push_back(it->second | (a.value << 8));
            low.erase(it);
        }
    }
    return counts;
}

TEST(StepperRun, LongMovesAreSplitWithinTheCounters)
{
    struct Case {
        const char* what;
        const char* ini;
        std::function<void(StepperMachine&, Moves&)> move;
        std::vector<double> pieces;   // travel of each segment, in order, along the moving axis
        int axis;
    };
    auto program = [](std::array<double, 3> to) {
        return [to](StepperMachine& m, Moves& mv) {
            m.Load({{mv.Feed(to[0], to[1], to[2], 40)}});
            m.Run();
        };
    };
    const Case cases[] = {
        {"program, 20 in at 4000", "", program({20, 0, 0}), {10, 10}, 0},
        {"program, 40 in at 4000", "", program({40, 0, 0}), {10, 10, 10, 10}, 0},
        {"program, 20 in on an 8000 axis", "AxisSPU=4000 -8000 4000\n", program({0, -20, 0}), {-5, -5, -5, -5}, 1},
        {"direct move, 20 in", "",
         [](StepperMachine& m, Moves&) {
             const double to[3] = {20, 0, 0};
             ASSERT_EQ(MoveAxesNow(&m.context, to, false, 40), 1);
             m.Idle(2400);
         },
         {10, 10}, 0},
        {"continuous jog on an 8000 axis", "AxisSPU=4000 8000 4000\nLinearFeed=40\n",
         [](StepperMachine& m, Moves&) {
             m.context.jogMode = 0;
             ASSERT_EQ(JogAxes(&m.context, 0x2, 0), 1);
             m.Idle(1400);   // Y at twice the reference steps runs at half the table's feed
         },
         {65534.0 / 8000}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepperMachine m(kRunIni + c.ini);
        ASSERT_TRUE(m.started);
        std::unique_ptr<std::vector<Finished>> seen(Listen(m));
        m.Emu().SetAccessLog(true);
        Moves mv;
        c.move(m, mv);
        const double spu = c.axis == 1 && std::string(c.ini).find("8000") != std::string::npos ? 8000 : 4000;
        ASSERT_EQ(seen->size(), c.pieces.size());
        std::int64_t at = 0;
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            at += std::llround(c.pieces[i] * spu);
            EXPECT_EQ((*seen)[i].target[static_cast<std::size_t>(c.axis)], at) << "piece " << i;
        }
        for (long count : LoadedCounts(m.Emu().TakeAccessLog())) EXPECT_LE(count + 1, 65535);
        EXPECT_EQ(m.Card().CurrentSteps()[static_cast<std::size_t>(c.axis)], at);
        EXPECT_EQ(std::llabs(m.Emu().StepPosition(c.axis)), std::llabs(at));
        m.Card().SetSegmentListener(nullptr);
    }
}

// More lines than the block pool holds at once: reading waits for room, so no line is lost and the run ends.
TEST(StepperRun, ALongProgramRunsToItsEnd)
{
    StepperMachine m(kRunIni);
    ASSERT_TRUE(m.started);
    Moves mv;
    std::vector<std::vector<LineMaker>> program;
    for (int i = 0; i < 200; ++i) program.push_back({mv.Feed(0.05 * (i % 4), -0.05 * (i % 3), 0, 30)});
    m.Load(program);
    m.Run();
    EXPECT_EQ(m.context.stopCode.load(), 1);
    const Commanded want = Expect(mv.points);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(m.Emu().StepsEmitted(i), want.emitted[static_cast<std::size_t>(i)]) << "axis " << i;
    EXPECT_EQ(GetFreeBlockCount(), kBlockPoolSize);
}

}  // namespace
