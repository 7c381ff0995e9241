// Programs run on the stepper controller over the emulated card, tick by tick on the virtual clock: the steps
// the card lets through, the ramp of every segment, overrides, holds, stops and faults during a run, and the
// split of moves longer than the step counters hold.
#include "StepperMachine.h"

#include "core/base/GeomLib.h"
#include "core/context/MachineSettingsReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

using namespace std::chrono_literals;

const std::string kRunIni = std::string(kMachineIni) + "Flags=0\n";

// Every segment that finished, in order, as the step generator planned it.
struct Finished {
    std::array<std::int64_t, 4> start;
    std::array<std::int64_t, 4> target;
    std::uint8_t mask;
    bool arc;
    int levelCount;
    int peak;
    int finish;
};

struct Recorded {
    explicit Recorded(StepperMachine& machine) : m(machine)
    {
        m.Card().SetSegmentListener([this](const StepSegment& s) {
            // The axes leave the mask as they finish: the moving ones are those with steps.
            std::uint8_t mask = 0;
            for (int i = 0; i < 3; ++i)
                if (s.steps[static_cast<std::size_t>(i)]) mask |= static_cast<std::uint8_t>(1u << i);
            segments.push_back({s.start, s.target, mask, s.arc, s.levelCount, s.peakLevel, s.finishLevel});
        });
    }
    ~Recorded() { m.Card().SetSegmentListener(nullptr); }

    // What the card must have let through for these segments: each one's steps, and the take-up steps where an
    // axis with backlash reverses (the first direction counts as positive). Net positions too.
    void Expect(std::array<std::int64_t, 3> takeUp, std::array<std::uint64_t, 3>& emitted,
                std::array<std::int64_t, 3>& net) const
    {
        emitted = {};
        net = {};
        std::array<bool, 3> negative{};
        for (const Finished& f : segments)
            for (std::size_t i = 0; i < 3; ++i) {
                if (!(f.mask & (1u << i))) continue;
                const std::int64_t d = f.target[i] - f.start[i];
                if (takeUp[i] && (d < 0) != negative[i]) {
                    emitted[i] += static_cast<std::uint64_t>(takeUp[i]);
                    net[i] += d < 0 ? -takeUp[i] : takeUp[i];
                }
                negative[i] = d < 0;
                emitted[i] += static_cast<std::uint64_t>(std::llabs(d));
                net[i] += d;
            }
    }

    StepperMachine& m;
    std::vector<Finished> segments;
};

// Rapids, feeds and a half circle that reverses X and Y.
const char* kProgram =
    "G0 X1 Y-0.5 Z-0.25\n"
    "G1 X2 Y-1 F20\n"
    "G3 X2 Y0 I0 J0.5 F12\n"
    "G1 X0.5 Y-0.25 Z-0.5 F30\n"
    "G0 X0 Y0 Z0\n";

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
        Recorded seen(m);
        m.Load(kProgram);
        m.Run();
        EXPECT_EQ(m.context.stopCode.load(), 1);   // "Normal Program Stop"
        std::array<std::uint64_t, 3> emitted{};
        std::array<std::int64_t, 3> net{};
        seen.Expect(c.takeUp, emitted, net);
        for (int i = 0; i < 3; ++i) {
            const auto k = static_cast<std::size_t>(i);
            EXPECT_EQ(m.Emu().StepsEmitted(i), emitted[k]) << "axis " << i;
            EXPECT_EQ(m.Emu().StepPosition(i), net[k]) << "axis " << i;
            EXPECT_EQ(m.Card().CurrentSteps()[k], 0) << "axis " << i;
        }
        int arcSegments = 0;
        for (const Finished& f : seen.segments) {
            arcSegments += f.arc ? 1 : 0;
            EXPECT_EQ(f.peak, f.levelCount - 1) << "a segment ending at " << f.target[0] << " " << f.target[1];
            EXPECT_EQ(f.finish, 0) << "a segment ending at " << f.target[0] << " " << f.target[1];
        }
        EXPECT_GE(arcSegments, 10);
    }
}

// The geometry tolerance the control programs run with, for one test.
struct ProgramTolerance {
    explicit ProgramTolerance(MachineContext* context) { LoadGeometryTolerance(context); }
    ~ProgramTolerance() { SetTolerance(kInitialTolerance); }
};

// Steps of a programmed coordinate on the 4000-a-inch grid of the test machine.
std::int64_t GridSteps(double value) { return std::llround(value * 4000); }

// Arcs broken into segments with the programs' tolerance: the per-axis 2-step minimum carries its remainder, so
// every quarter arc (each quadrant, both ways, with and without backlash) ends within one step of its end point,
// and the card lets through exactly the steps of the segments: a segment loading a count of 0 would run 65,536.
TEST(StepperRun, QuarterArcsEndWithinOneStepOfTheirEndPoint)
{
    constexpr double cx = 2, cy = -2, r = 1.1;
    const std::array<double, 2> points[] = {{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}};
    const struct {
        const char* what;
        const char* backlash;
        std::array<std::int64_t, 3> takeUp;
    } settings[] = {{"no backlash", "", {}}, {"backlash on X and Y", "BacklashDist=0.01 0.005 0\n", {40, 20, 0}}};
    for (const auto& setting : settings)
        for (int quadrant = 0; quadrant < 4; ++quadrant)
            for (const bool clockwise : {false, true}) {
                const auto& from = points[clockwise ? (quadrant + 1) % 4 : quadrant];
                const auto& to = points[clockwise ? quadrant : (quadrant + 1) % 4];
                char program[256];
                std::snprintf(program, sizeof program, "G0 X%.4f Y%.4f\nG%d X%.4f Y%.4f I%.4f J%.4f F20\nM30\n",
                              from[0], from[1], clockwise ? 2 : 3, to[0], to[1], cx - from[0], cy - from[1]);
                SCOPED_TRACE(std::string(setting.what) + ": " + program);
                StepperMachine m(kRunIni + setting.backlash);
                ASSERT_TRUE(m.started);
                ProgramTolerance tolerance(&m.context);
                Recorded seen(m);
                m.Load(program);
                m.Run();
                EXPECT_EQ(m.context.stopCode.load(), 1);
                EXPECT_LE(std::llabs(m.Card().CurrentSteps()[0] - GridSteps(to[0])), 1);
                EXPECT_LE(std::llabs(m.Card().CurrentSteps()[1] - GridSteps(to[1])), 1);
                std::array<std::uint64_t, 3> emitted{};
                std::array<std::int64_t, 3> net{};
                seen.Expect(setting.takeUp, emitted, net);
                for (int i = 0; i < 2; ++i) EXPECT_EQ(m.Emu().StepsEmitted(i), emitted[static_cast<std::size_t>(i)]);
                int arcSegments = 0;
                for (const Finished& f : seen.segments) arcSegments += f.arc ? 1 : 0;
                EXPECT_GE(arcSegments, 10);
            }
}

// A wave of tangent quarter arcs and the same wave back: each arc's last segments change an axis by less than the
// tolerance, and the remainders are carried, never lost: the chain ends where it began.
TEST(StepperRun, AChainOfTangentArcsAccumulatesNothing)
{
    StepperMachine m(kRunIni);
    ASSERT_TRUE(m.started);
    ProgramTolerance tolerance(&m.context);
    m.Load("G0 X0.5 Y-3\n"
           "G3 X1.6 Y-1.9 I0 J1.1 F30\nG2 X2.7 Y-0.8 I1.1 J0\nG2 X3.8 Y-1.9 I0 J-1.1\nG3 X4.9 Y-3 I1.1 J0\n"
           "G2 X3.8 Y-1.9 I0 J1.1\nG3 X2.7 Y-0.8 I-1.1 J0\nG3 X1.6 Y-1.9 I0 J-1.1\nG2 X0.5 Y-3 I-1.1 J0\n"
           "M30\n");
    m.Run();
    EXPECT_EQ(m.context.stopCode.load(), 1);
    EXPECT_LE(std::llabs(m.Card().CurrentSteps()[0] - GridSteps(0.5)), 1);
    EXPECT_LE(std::llabs(m.Card().CurrentSteps()[1] - GridSteps(-3)), 1);
    EXPECT_EQ(m.Emu().StepPosition(0), m.Card().CurrentSteps()[0]);
    EXPECT_EQ(m.Emu().StepPosition(1), m.Card().CurrentSteps()[1]);
}

// The level of the segment running now (-1: none).
int Level(StepperMachine& m)
{
    StepSegment* s = m.Card().CurrentSegment();
    return s ? s->level : -1;
}

// The operator's Pause on the machine: the step generator holds before its next entry, so the move in progress
// ends on its target and the run waits there with its prompt, the moves behind it not begun.
TEST(StepperRun, PauseHoldsAtTheEndOfTheMoveInProgress)
{
    StepperMachine m(kRunIni);
    ASSERT_TRUE(m.started);
    m.Load("G1 X1 F30\nX2\nX3\nX0\n");
    ASSERT_TRUE(m.Begin());
    int ticks = 0;
    while (m.Emu().StepPosition(0) < 1000 && ticks++ < 4000) m.Tick();
    ASSERT_GT(m.Emu().StepPosition(0), 0);
    constexpr std::int64_t perInch = 4000;  // "AxisSPU" by default
    SetMachineFlags(&m.context, kFlagPauseRequested, 1);
    m.Tick();
    ASSERT_FALSE(m.context.flags.load() & kFlagPaused);
    EXPECT_EQ(m.op.CallsOf("run-status").back().text, kPausePendingText);  // the segment still runs
    for (ticks = 0; ticks < 4000 && !(m.context.flags.load() & kFlagPaused); ++ticks) m.Tick();
    ASSERT_TRUE(m.context.flags.load() & kFlagPaused);
    EXPECT_EQ(m.op.CallsOf("run-status").back().text, "Pause at Line 1");
    EXPECT_EQ(m.Emu().StepPosition(0), perInch);
    m.Idle(20);
    EXPECT_EQ(m.Emu().StepPosition(0), perInch);

    ResumeAfterWait(&m.context);
    for (ticks = 0; ticks < 40000 && m.Tick(); ++ticks) {
    }
    m.Finish();
    EXPECT_EQ(m.context.stopCode.load(), 1);
    EXPECT_EQ(m.Emu().StepPosition(0), 0);
}

TEST(StepperRun, FeedOverrideMidMoveAndAFeedholdWithResume)
{
    StepperMachine m(kRunIni);
    ASSERT_TRUE(m.started);
    Recorded seen(m);
    m.Load("G1 X4 F30\nY-3\nG0 X0 Y0\n");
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
    // The line of the move held (numbered from 1).
    EXPECT_EQ(prompts.back().text, "Feedhold at Line 2");
    const std::int64_t heldAt = m.Emu().StepPosition(1);
    m.Idle(20);
    EXPECT_EQ(m.Emu().StepPosition(1), heldAt);
    EXPECT_TRUE(m.Card().IsHeld());

    ResumeAfterWait(&m.context);
    for (ticks = 0; ticks < 20000 && m.Tick(); ++ticks) {
    }
    m.Finish();
    EXPECT_EQ(m.context.stopCode.load(), 1);
    std::array<std::uint64_t, 3> emitted{};
    std::array<std::int64_t, 3> net{};
    seen.Expect({}, emitted, net);
    EXPECT_EQ(emitted[0], 32000u);
    EXPECT_EQ(emitted[1], 24000u);
    EXPECT_EQ(m.Emu().StepsEmitted(0), emitted[0]);
    EXPECT_EQ(m.Emu().StepsEmitted(1), emitted[1]);
    EXPECT_EQ(m.Emu().StepPosition(0), 0);
    EXPECT_EQ(m.Emu().StepPosition(1), 0);
    ASSERT_EQ(seen.segments.size(), 3u);
    for (const Finished& f : seen.segments) EXPECT_EQ(f.finish, 0);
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
        m.Load("M3\nG1 X3 F30\nY-3\n");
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
            // What the controller reports is where those pulses put the machine (4000 steps an inch).
            UpdateMachinePosition(&m.context);
            double at[kMaxAxes] = {};
            GetMachinePosition(&m.context, at);
            for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(at[i], m.Emu().StepPosition(i) / 4000.0) << "axis " << i;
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
        std::function<void(StepperMachine&)> move;
        std::vector<std::int64_t> ends;   // target of each segment, in order, on the moving axis (steps)
        int axis;
    };
    auto program = [](const char* nc) {
        return [nc](StepperMachine& m) {
            m.Load(nc);
            m.Run();
        };
    };
    const Case cases[] = {
        {"program, 20 in at 4000", "", program("G1 X20 F40"), {40000, 80000}, 0},
        {"program, 40 in at 4000", "", program("G1 X40 F40"), {40000, 80000, 120000, 160000}, 0},
        {"program, 20 in on an 8000 axis", "AxisSPU=4000 -8000 4000\n", program("G1 Y-20 F40"),
         {-40000, -80000, -120000, -160000}, 1},
        {"direct move, 20 in", "",
         [](StepperMachine& m) {
             const double to[3] = {20, 0, 0};
             ASSERT_EQ(MoveAxesNow(&m.context, to, false, 40), 1);
             m.Idle(2400);
         },
         {40000, 80000}, 0},
        {"continuous jog on an 8000 axis", "AxisSPU=4000 8000 4000\nLinearFeed=40\n",
         [](StepperMachine& m) {
             m.context.jogMode = 0;
             ASSERT_EQ(JogAxes(&m.context, 0x2, 0), 1);
             m.Idle(1400);   // Y at twice the reference steps runs at half the table's feed
         },
         {65534}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepperMachine m(kRunIni + c.ini);
        ASSERT_TRUE(m.started);
        Recorded seen(m);
        m.Emu().SetAccessLog(true);
        c.move(m);
        std::vector<std::int64_t> ends;
        for (const Finished& f : seen.segments) ends.push_back(f.target[static_cast<std::size_t>(c.axis)]);
        EXPECT_EQ(ends, c.ends);
        for (long count : LoadedCounts(m.Emu().TakeAccessLog())) EXPECT_LE(count + 1, 65535);
        EXPECT_EQ(m.Card().CurrentSteps()[static_cast<std::size_t>(c.axis)], c.ends.back());
        EXPECT_EQ(std::llabs(m.Emu().StepPosition(c.axis)), std::llabs(c.ends.back()));
    }
}

// More lines than the block pool holds at once: reading waits for room, so no line is lost and the run ends.
TEST(StepperRun, ALongProgramRunsToItsEnd)
{
    StepperMachine m(kRunIni);
    ASSERT_TRUE(m.started);
    std::string program = "G1 F30\n";
    for (int i = 0; i < 200; ++i)
        program += "X" + std::to_string(0.05 * (i % 4)) + " Y" + std::to_string(-0.05 * (i % 3)) + "\n";
    m.Load(program);
    Recorded seen(m);
    m.Run();
    EXPECT_EQ(m.context.stopCode.load(), 1);
    std::array<std::uint64_t, 3> emitted{};
    std::array<std::int64_t, 3> net{};
    seen.Expect({}, emitted, net);
    EXPECT_EQ(m.Emu().StepsEmitted(0), emitted[0]);
    EXPECT_EQ(m.Emu().StepsEmitted(1), emitted[1]);
    // The last line: X0.15 Y-0.1 (line 199: 199 % 4 = 3, 199 % 3 = 1).
    EXPECT_EQ(m.Card().CurrentSteps()[0], 600);
    EXPECT_EQ(m.Card().CurrentSteps()[1], -200);
    EXPECT_GE(seen.segments.size(), 190u);
    EXPECT_EQ(GetFreeBlockCount(), kBlockPoolSize);
}

}  // namespace
