// The stepper controller's sequences as golden traces on the virtual clock: what starts when, what the operator
// is shown, and when the card's outputs change, in milliseconds from the start of the run.
#include "StepperMachine.h"

#include "core/controllers/StepperSequences.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace {

using namespace std::chrono_literals;

struct Timeline;
Timeline* g_timeline = nullptr;

// Records, with the time, the blocks that start, the texts the operator is shown and the card's output changes.
struct Timeline : RecordingOperator {
    explicit Timeline(StepperMachine& machine) : m(machine)
    {
        g_timeline = this;
        // Kind 57's entry is the tool-change sequence's step, not a block's handler: it stays.
        BlockHandler* table = m.context.handlerTable.data();
        for (int k = 0; k < kBlockKindCount; ++k) {
            original[k] = table[k];
            if (table[k] && k != BlockToolChange) table[k] = Started;
        }
        m.Emu().SetAccessLog(true);
        start = m.clock.now();
    }
    ~Timeline() { g_timeline = nullptr; }

    long Ms() const
    {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(m.clock.now() - start).count());
    }
    void Add(const std::string& event)
    {
        events.emplace_back(Ms(), event);
    }

    static int Started(void* context, BlockLink* item, int phase)
    {
        Timeline& t = *g_timeline;
        CommandBlock* block = phase == 6 ? AsBlock(item) : static_cast<QueueNode*>(item)->block;
        const int kind = block->kind;
        if (phase == 1) {
            char text[160];
            switch (kind) {
            case BlockFeedMove:
            case BlockRapidMove: {
                const AxisVector& v = block->move.target;
                std::string axes;
                for (int i = 0; i < 3; ++i)
                    if (v.mask & (1u << i)) {
                        std::snprintf(text, sizeof text, " %c%g", "XYZ"[i], v.values[i]);
                        axes += text;
                    }
                t.Add(std::string(kind == BlockRapidMove ? "rapid" : "feed") + axes);
                break;
            }
            case BlockSpindleWait: t.Add("spindle " + std::to_string(block->spindleWait.on)); break;
            case BlockLine: t.Add("line " + std::to_string(block->line.line)); break;
            case BlockMessage: t.Add(std::string("message \"") + block->message.text + "\""); break;
            case BlockBarrier: t.Add("barrier"); break;
            case BlockLimitOverride: t.Add("limit override " + std::to_string(block->onOff.on)); break;
            case BlockFeedOverride: t.Add("feed override " + std::to_string(block->onOff.on)); break;
            case BlockOutputSyncOn: t.Add("drives on"); break;
            default: t.Add("kind " + std::to_string(kind)); break;
            }
        }
        BlockHandler h = t.original[kind];
        return h ? h(context, item, phase) : 1;
    }

    void PostRunStatus(int flags, const std::string* text) override
    {
        Add(text ? "shows \"" + *text + "\"" : "clears");
        RecordingOperator::PostRunStatus(flags, text);
    }
    void SendRunPrompt(const std::string& text) override
    {
        Add("prompt \"" + text + "\"");
        RecordingOperator::SendRunPrompt(text);
    }

    // Runs the loaded program to its end; the operator continues every pause after idleTicks service periods.
    bool RunContinuing(int idleTicks)
    {
        if (!m.Begin()) return false;
        for (int ticks = 0; ticks < 4000; ++ticks) {
            if (m.context.flags.load() & kFlagPaused) {
                m.Idle(idleTicks);
                Add("continue");
                ResumeAfterWait(&m.context);
            }
            if (!m.Tick()) break;
        }
        m.Finish();
        return true;
    }

    // The events with the card's output changes merged in by time (bit 1, an axis mode bit on this box, left out).
    std::vector<std::string> Trace()
    {
        std::vector<std::pair<long, std::string>> all = events;
        const auto origin = start.time_since_epoch().count();
        std::uint8_t last = 0;
        for (const auto& a : m.Emu().TakeAccessLog()) {
            const std::uint8_t outputs = a.value & 0xFD;
            if (!a.write || a.reg != 8 || outputs == last) continue;
            last = outputs;
            char text[32];
            std::snprintf(text, sizeof text, "outputs 0x%02x", outputs);
            all.emplace_back(static_cast<long>((a.timeNs - origin) / 1000000), text);
        }
        std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> out;
        for (const auto& [ms, e] : all) out.push_back(std::to_string(ms) + " " + e);
        return out;
    }

    StepperMachine& m;
    BlockHandler original[kBlockKindCount] = {};
    plat::TimePoint start;
    std::vector<std::pair<long, std::string>> events;
};

const std::string kIni = std::string(kMachineIni) + "Flags=0\n[Spindle]\nCycleDelay=2000\nSpinUpTime=3000\n";

TEST(StepperSequence, SpindleStartWaitsOutTheDelayAndTheSpinUp)
{
    StepperMachine m(kIni);
    ASSERT_TRUE(m.started);
    Timeline t(m);
    ScopedOperator use(t);
    m.Load("M5\nM3\nG1 X0.1 F20");
    m.Run();
    EXPECT_EQ(m.context.stopCode.load(), 1);
    // The start waits, alone, for the rest of the 2 s after the stop; the spin-up is timed from the switch.
    const std::vector<std::string> want = {
        "0 line 0",
        "25 spindle 0",
        "25 line 1",
        "25 shows \"Waiting for Spindle to Start...\"",
        "2025 clears",
        "2025 spindle 1",
        "2025 outputs 0x08",
        "2050 shows \"Waiting for Spindle to be At Speed...\"",
        "5050 clears",
        "5050 line 2",
        "5075 feed X0.1",
        "6050 clears",
    };
    EXPECT_EQ(t.Trace(), want);
}

TEST(StepperSequence, SingleStepHoldsAtEachLineMarker)
{
    StepperMachine m(kIni);
    ASSERT_TRUE(m.started);
    SetMachineFlags(&m.context, kFlagSingleStep, 1);
    Timeline t(m);
    ScopedOperator use(t);
    m.Load("G1 X0.1 F20\nY-0.1\nM8");
    ASSERT_TRUE(m.Begin());
    std::vector<std::int64_t> heldAt;
    for (int ticks = 0; ticks < 2000; ++ticks) {
        if (m.context.flags.load() & kFlagPaused) {
            // Held: nothing moves while the operator has not continued.
            const std::int64_t x = m.Emu().StepPosition(0), y = m.Emu().StepPosition(1);
            m.Idle(8);
            EXPECT_EQ(m.Emu().StepPosition(0), x);
            EXPECT_EQ(m.Emu().StepPosition(1), y);
            heldAt.push_back(x * 10000 + y);
            t.Add("continue");
            ResumeAfterWait(&m.context);
        }
        if (!m.Tick()) break;
    }
    m.Finish();
    EXPECT_EQ(m.context.stopCode.load(), 1);
    // Each line's marker holds the machine with the single-step prompt before the line's blocks run.
    const std::vector<std::string> want = {
        "0 line 0",
        "25 shows \"Single Step Pause at Line 1\"",
        "25 prompt \"Program Paused\"",
        "250 continue",
        "250 feed X0.1",
        "1225 line 1",
        "1225 clears",  // the message bar clears a text at the second block after it
        "1225 shows \"Single Step Pause at Line 2\"",
        "1225 prompt \"Program Paused\"",
        "1450 continue",
        "1450 feed Y-0.1",
        "2425 line 2",
        "2425 clears",
        "2425 shows \"Single Step Pause at Line 3\"",
        "2425 prompt \"Program Paused\"",
        "2650 continue",
        "2650 kind 14",
        "2650 outputs 0x04",
        "2700 clears",
    };
    EXPECT_EQ(t.Trace(), want);
    EXPECT_EQ(heldAt, (std::vector<std::int64_t>{0, 400 * 10000, 400 * 10000 - 400}));
}

TEST(StepperSequence, ReferenceMovesEachAxisInTheHomingOrder)
{
    StepperMachine m(kIni + "[Homing]\nOrder=2 0 1 3\n");
    ASSERT_TRUE(m.started);
    const double at[4] = {1, -1, -0.5, 0};
    SetMachinePosition(&m.context, at);
    SetHomed(&m.context, 1);
    Timeline t(m);
    ScopedOperator use(t);
    m.Load("G28");
    m.Run();
    EXPECT_EQ(m.context.stopCode.load(), 1);
    // Z, X, Y each alone at the rapid feed to machine 0, each announced; then the barrier and a cleared text.
    const std::vector<std::string> want = {
        "0 line 0",
        "25 message \"Moving to Z Axis Reference Point...\"",
        "25 shows \"Moving to Z Axis Reference Point...\"",
        "25 rapid Z0",
        "1950 message \"Moving to X Axis Reference Point...\"",
        "1950 shows \"Moving to X Axis Reference Point...\"",
        "1950 rapid X0",
        "4600 message \"Moving to Y Axis Reference Point...\"",
        "4600 shows \"Moving to Y Axis Reference Point...\"",
        "4600 rapid Y0",
        "7250 barrier",
        "7250 message \"\"",
        "7250 clears",  // an empty message clears the message bar
        "7275 clears",
    };
    EXPECT_EQ(t.Trace(), want);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.Emu().StepPosition(i), -std::llround(at[i] * 4000)) << i;
    EXPECT_EQ(StepIoMap(&m.context)->referenceMark.load(), 0);
}

TEST(StepperSequence, ReferenceRefusedOnAnUnhomedMachine)
{
    for (const bool warningsAreErrors : {false, true}) {
        SCOPED_TRACE(warningsAreErrors ? "warnings are errors" : "warnings wait");
        StepperMachine m(kIni);
        ASSERT_TRUE(m.started);
        SetMachineFlags(&m.context, kFlagWarningsAreErrors, warningsAreErrors);
        Timeline t(m);
        ScopedOperator use(t);
        m.Load("G28");
        ASSERT_TRUE(m.Begin());
        for (int i = 0; i < 40 && m.Tick(); ++i) {
        }
        EXPECT_EQ(m.context.stopCode.load(), warningsAreErrors ? 36 : 0);
        EXPECT_EQ((m.context.flags.load() & kFlagPaused) != 0, !warningsAreErrors);
        ASSERT_FALSE(t.CallsOf("run-status").empty());
        EXPECT_EQ(t.CallsOf("run-status")[0].text, kReferenceUnhomedText);
        EXPECT_EQ(m.Emu().StepsEmitted(0) + m.Emu().StepsEmitted(1) + m.Emu().StepsEmitted(2), 0u);
        m.Finish();
    }
}

TEST(StepperSequence, ManualToolChangeWithTheSpindleOn)
{
    StepperMachine m(std::string(kMachineIni) + "Flags=0\nM6RetractDist=1\nM6RetractFeed=20\n"
                     "[Spindle]\nCycleDelay=2000\nSpinUpTime=3000\n");
    ASSERT_TRUE(m.started);
    Timeline t(m);
    ScopedOperator use(t);
    m.Load("M3\nM6 T3 X0.25\nG1 Y-0.1 F20");
    ASSERT_TRUE(t.RunContinuing(4));
    EXPECT_EQ(m.context.stopCode.load(), 1);
    // Override and spindle off, Z up by "M6RetractDist" under the limit override, the positions taken back behind
    // the barrier, a step back down, the prompt; then the spindle on again (waiting for it) and the move to X.
    const std::vector<std::string> want = {
        "0 line 0",
        "25 spindle 1",
        "25 outputs 0x08",
        "50 shows \"Waiting for Spindle to be At Speed...\"",
        "3050 clears",
        "3050 line 1",
        "3075 feed override 0",
        "3075 spindle 0",
        "3075 outputs 0x00",
        "3100 limit override 1",
        "3100 feed Z1",
        "6725 barrier",
        "6725 drives on",
        "6750 limit override 0",
        "6750 rapid Z0.875",
        "7800 message \"\\bInsert Tool 3 now\"",
        "7800 shows \"Insert Tool 3 now\"",
        "7800 prompt \"Program Paused\"",
        "7925 continue",
        "7925 clears",
        "7925 spindle 1",
        "7925 outputs 0x08",
        "7950 shows \"Waiting for Spindle to be At Speed...\"",
        "10950 clears",
        "10950 feed override 1",
        "10950 feed X0.25",
        "12825 line 2",
        "12825 feed Y-0.1",
        "13800 clears",
    };
    EXPECT_EQ(t.Trace(), want);
    EXPECT_EQ(m.Emu().StepPosition(2), 3500);
    EXPECT_EQ(m.context.toolChangeMark.load(), 0);
}

// A change by hand (Q1234) gives the feed override and the tool-change mark back before its prompt and ends
// there: the spindle stays off and the run goes on from where Z stopped.
TEST(StepperSequence, ManualToolChangeByHandEndsAtItsPrompt)
{
    StepperMachine m(std::string(kMachineIni) + "Flags=0\nM6RetractDist=1\nM6RetractFeed=20\n");
    ASSERT_TRUE(m.started);
    Timeline t(m);
    ScopedOperator use(t);
    m.Load("M3\nM6 T0 Q1234\nG1 Y-0.1 F20");
    ASSERT_TRUE(t.RunContinuing(0));
    EXPECT_EQ(m.context.stopCode.load(), 1);
    const std::vector<std::string> want = {
        "0 line 0",
        "25 spindle 1",
        "25 outputs 0x08",
        "50 line 1",
        "50 feed override 0",
        "50 spindle 0",
        "50 outputs 0x00",
        "75 limit override 1",
        "75 feed Z1",
        "3700 barrier",
        "3700 drives on",
        "3725 limit override 0",
        "3725 rapid Z0.875",
        "4775 feed override 1",
        "4775 message \"\\bInsert the Reference Tool now\"",
        "4775 shows \"Insert the Reference Tool now\"",
        "4775 prompt \"Program Paused\"",
        "4800 continue",
        "4800 line 2",
        "4800 clears",
        "4825 feed Y-0.1",
        "5800 clears",
    };
    EXPECT_EQ(t.Trace(), want);
    EXPECT_EQ(m.context.toolChangeMark.load(), 0);
}

// The retract runs onto the top limit switch: the switch stops Z, the run goes on, and the tool comes back down
// from where it stopped.
TEST(StepperSequence, ManualToolChangeRetractStoppedByTheLimitSwitch)
{
    StepperMachine m(std::string(kMachineIni) + "Flags=0\nM6RetractDist=1\nM6RetractFeed=20\n");
    ASSERT_TRUE(m.started);
    m.Emu().AddPositionSwitch(2, emu::EmulatedCard::kInPositiveLimit, 2000, false);
    m.Load("M6 T3\nG1 Y-0.1 F20");
    ASSERT_TRUE(m.Begin());
    for (int ticks = 0; ticks < 4000; ++ticks) {
        if (m.context.flags.load() & kFlagPaused) ResumeAfterWait(&m.context);
        if (!m.Tick()) break;
    }
    m.Finish();
    EXPECT_EQ(m.context.stopCode.load(), 1);
    const std::int64_t z = m.Emu().StepPosition(2);
    EXPECT_GT(z, 2000 - 500);
    EXPECT_LT(z, 2200 - 500);
    EXPECT_EQ(m.Card().CurrentSteps()[2], z);
    EXPECT_EQ(m.Emu().StepPosition(1), -400);
    EXPECT_EQ(m.context.limitOverride.load(), 0);
}

}  // namespace
