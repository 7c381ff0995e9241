/*
 * Checks the thread that polls a button record and turns its bits into a queue of press, repeat
 * and release actions. Time is a virtual clock: a test sets the button bits, advances the clock
 * one poll interval at a time, waits until the thread has finished its pass and sleeps again, and
 * then drains the queue. This lockstep makes the repeat timing exact. The last tests cover
 * switching the monitor off during a read, and the exit event.
 */
#include "core/controllers/CJogMonitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Event.h"

namespace {

using namespace std::chrono_literals;

class Buttons : public JogButtonSource {
public:
    std::uint32_t JogButtonState() override
    {
        // The count lets a test tell whether the monitor still polls the record.
        reads.fetch_add(1);
        return state.load();
    }
    std::atomic<std::uint32_t> state{0};
    std::atomic<int> reads{0};
};

struct JogFixture {
    plat::VirtualClock clock;
    std::shared_ptr<plat::Event> exit = std::make_shared<plat::Event>();
    Buttons buttons;
    CJogMonitor monitor{clock, exit};

    JogFixture()
    {
        monitor.SetMonitoring(&buttons, true);
        // The first pass must be over and the thread asleep before a test advances the clock, or
        // the first tick could be missed.
        WaitPassAfter(0);
    }
    // Real-time wait for the thread to finish a pass and go back to its 10 ms sleep on the virtual clock.
    void WaitPassAfter(std::uint64_t before)
    {
        while (monitor.Passes() <= before) std::this_thread::sleep_for(100us);
        // The pass counter alone isn't enough: the thread may have counted its pass but not yet be
        // asleep, and an advance at that moment would not wake it.
        clock.awaitBlocked(1);
    }
    void Tick(int passes = 1)
    {
        for (int i = 0; i < passes; ++i) {
            // Read before the clock moves. If it were read afterwards, a fast pass could already
            // be included and the wait would never end.
            const std::uint64_t before = monitor.Passes();
            clock.advance(CJogMonitor::kPollInterval);
            WaitPassAfter(before);
        }
    }
    std::vector<JogAction> Drain()
    {
        std::vector<JogAction> out;
        // PopAction returns 0 on an empty queue, which ends the loop; action codes are therefore
        // never 0.
        int button = -1;
        while (int code = monitor.PopAction(&button)) out.push_back({code, button});
        return out;
    }
};

std::uint32_t Bit(int n) { return 1u << n; }

TEST(CJogMonitorThreads, ButtonSequences)
{
    struct Step {
        std::uint32_t state;
        int passes;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<JogAction> expected;
    };
    // A pass takes 10 ms, so 15 passes after the press make the 150 ms for one repeat; in the
    // first case the last 14 passes are 140 ms and give none. Among the repeating buttons the
    // lowest one held acts: adding 3 to a held 5 releases 5 and presses 3, and letting go of 3
    // presses 5 anew. The table order of the other buttons is not numeric: 14 and 23 come before
    // 16.
    const Case cases[] = {
        {"held button repeats every 150 ms, then releases",
         {{Bit(3), 1}, {Bit(3), 15}, {Bit(3), 15}, {Bit(3), 14}, {0, 1}},
         {{JogPress, 3}, {JogRepeat, 3}, {JogRepeat, 3}, {JogRelease, 3}}},
        {"a lower button pressed while another repeats takes over, and gives it back",
         {{Bit(5), 1}, {Bit(5), 15}, {Bit(5) | Bit(3), 1}, {Bit(5), 1}, {0, 1}},
         {{JogPress, 5}, {JogRepeat, 5}, {JogRelease, 5}, {JogPress, 3}, {JogRelease, 3}, {JogPress, 5},
          {JogRelease, 5}}},
        {"a higher button pressed while another repeats restarts the lowest",
         {{Bit(2), 1}, {Bit(2) | Bit(9), 1}},
         {{JogPress, 2}, {JogRelease, 2}, {JogPress, 2}}},
        {"button 20 gives press and release, never a repeat",
         {{Bit(20), 1}, {Bit(20), 40}, {0, 1}},
         {{JogPress, 20}, {JogRelease, 20}}},
        {"non-repeating buttons changing together report in table order",
         {{Bit(16) | Bit(23) | Bit(14), 1}, {0, 1}},
         {{JogPress, 14}, {JogPress, 23}, {JogPress, 16}, {JogRelease, 14}, {JogRelease, 23}, {JogRelease, 16}}},
        {"bits 25 to 31 give nothing",
         {{0xFE000000u, 1}, {0xFE000000u, 40}, {0x80000000u, 1}, {0, 1}},
         {}},
        {"a held button 14 to 24 never becomes the repeating one",
         {{Bit(3), 1}, {Bit(3) | Bit(20), 1}, {Bit(20), 1}, {Bit(20), 40}, {0, 1}},
         {{JogPress, 3}, {JogPress, 20}, {JogRelease, 3}, {JogRelease, 20}}},
        {"a held high bit does not disturb a repeating button",
         {{Bit(30) | Bit(4), 1}, {Bit(30) | Bit(4), 15}, {Bit(30), 1}},
         {{JogPress, 4}, {JogRepeat, 4}, {JogRelease, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh monitor for each case, so no held button or queued action carries over.
        JogFixture f;
        for (const Step& s : c.steps) {
            f.buttons.state = s.state;
            f.Tick(s.passes);
        }
        EXPECT_EQ(f.Drain(), c.expected);
    }
}

TEST(CJogMonitorThreads, EveryNonRepeatingButtonOnlyPressesAndReleases)
{
    JogFixture f;
    for (int button = 14; button <= 24; ++button) {
        SCOPED_TRACE(button);
        f.buttons.state = Bit(button);
        // 40 passes are 400 ms, long enough for two repeats if the button were a repeating one.
        f.Tick(40);
        EXPECT_EQ(f.monitor.IsJogging(), 1) << "the press is queued";
        f.buttons.state = 0;
        f.Tick();
        EXPECT_EQ(f.Drain(), (std::vector<JogAction>{{JogPress, button}, {JogRelease, button}}));
        // With the queue drained and no repeatable button held, neither reason for jogging
        // remains.
        EXPECT_EQ(f.monitor.IsJogging(), 0);
    }
}

TEST(CJogMonitorThreads, QueueKeepsOrderPastItsFirstSize)
{
    JogFixture f;
    // Twenty presses and releases queue 40 actions with none taken out, which forces the queue to
    // grow while it holds entries.
    for (int i = 0; i < 20; ++i) {
        f.buttons.state = Bit(21);
        f.Tick();
        f.buttons.state = 0;
        f.Tick();
    }
    int button = -1;
    // Peeking leaves the action in the queue, so the drain below still finds all 40.
    EXPECT_EQ(f.monitor.PeekAction(&button), JogPress);
    EXPECT_EQ(button, 21);
    const std::vector<JogAction> got = f.Drain();
    ASSERT_EQ(got.size(), 40u);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], (JogAction{i % 2 == 0 ? JogPress : JogRelease, 21})) << i;
    EXPECT_EQ(f.monitor.PopAction(&button), 0);
}

TEST(CJogMonitorThreads, HeldRepeatableButtonCountsAsJoggingAndClearQueueEmpties)
{
    JogFixture f;
    f.buttons.state = Bit(0);
    f.Tick();
    // Clearing drops the queued press but not the knowledge that the button is down, so IsJogging
    // still answers 1.
    f.monitor.ClearQueue();
    int button = -1;
    EXPECT_EQ(f.monitor.PeekAction(&button), 0);
    EXPECT_EQ(f.monitor.IsJogging(), 1) << "button 0 is still held";
}

TEST(CJogMonitorThreads, SwitchingReportsOnlyChanges)
{
    JogFixture f;
    // The fixture has already switched monitoring on. The result is 1 only if the call changes the
    // state.
    EXPECT_EQ(f.monitor.SetMonitoring(&f.buttons, true), 0);
    EXPECT_EQ(f.monitor.SetMonitoring(&f.buttons, false), 1);
    // Read after the stop has returned, when no pass can still be adding to the count.
    const int reads = f.buttons.reads.load();
    f.buttons.state = Bit(3);
    f.clock.advance(1s);
    EXPECT_EQ(f.monitor.SetMonitoring(&f.buttons, false), 0);
    EXPECT_EQ(f.buttons.reads.load(), reads) << "a stopped monitor does not read the record";
    EXPECT_EQ(f.Drain(), std::vector<JogAction>{});
}

// A record that holds the pass inside its read until the test lets it go.
class BlockingButtons : public JogButtonSource {
public:
    std::uint32_t JogButtonState() override
    {
        std::unique_lock lock(mutex);
        inside = true;
        cv.notify_all();
        // Waiting gives up the mutex, so the test can look at inside and set released while the
        // pass is held here.
        cv.wait(lock, [&] { return released; });
        inside = false;
        return 0;
    }
    std::mutex mutex;
    std::condition_variable cv;
    bool inside = false;
    bool released = false;
};

TEST(CJogMonitorThreads, StopWaitsForThePassInProgress)
{
    plat::VirtualClock clock;
    auto exit = std::make_shared<plat::Event>();
    auto record = std::make_unique<BlockingButtons>();
    CJogMonitor monitor(clock, exit);
    monitor.SetMonitoring(record.get(), true);
    {
        // The stop must meet a pass that is already reading, so the test waits for it to get
        // there.
        std::unique_lock lock(record->mutex);
        record->cv.wait(lock, [&] { return record->inside; });
    }
    // Starts as true, so the check at the end fails unless the stopper really wrote what it saw.
    std::atomic<bool> readStillRunningAtReturn{true};
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        monitor.SetMonitoring(record.get(), false);
        std::lock_guard lock(record->mutex);
        // Looked up straight after SetMonitoring returns: by then the pass must have left the
        // record, because the caller may destroy it next.
        readStillRunningAtReturn = record->inside;
        stopped = true;
    });
    std::this_thread::sleep_for(20ms);  // lets the stopper reach the monitor
    EXPECT_FALSE(stopped.load());
    {
        std::lock_guard lock(record->mutex);
        record->released = true;
    }
    record->cv.notify_all();
    stopper.join();
    EXPECT_FALSE(readStillRunningAtReturn.load());
    record.reset();  // the dialog closes: the monitor must not touch it again
    clock.advance(1s);
}

TEST(CJogMonitorThreads, ExitEventEndsTheThread)
{
    plat::VirtualClock clock;
    auto exit = std::make_shared<plat::Event>();
    Buttons buttons;
    {
        CJogMonitor monitor(clock, exit);
        monitor.SetMonitoring(&buttons, true);
        exit->set();
        // The thread sleeps on the virtual clock, so time has to move for it to wake and notice
        // the event.
        clock.advance(1s);
        // The destructor joins a thread that already ended.
    }
    const int reads = buttons.reads.load();
    clock.advance(1s);
    EXPECT_EQ(buttons.reads.load(), reads);
}

}  // namespace
