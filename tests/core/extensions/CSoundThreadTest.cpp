/*
 * Plays sounds on the real sound thread, but with a null player and a virtual clock, so lengths of
 * many seconds cost no real time. Start hands a request and a ticket to SoundBlockStart, and the
 * thread completes the ticket when the block may go on. Most timing tests move in steps:
 * awaitBlocked(1) until the thread waits on the clock, advance to move time, then a look at the
 * ticket. Real time serves only to let the thread react and to bound a hang.
 */
#include "core/extensions/CSoundThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "core/engine/SoundBlockHandler.h"
#include "core/testing/RecordingOperator.h"
#include "platform/Clock.h"

namespace {

using namespace std::chrono_literals;

// A guard against hangs only: the waits below end long before it on a working thread.
constexpr plat::Duration kHangGuard = 20s;

// The order of the members matters: they are destroyed from last to first, so the sound thread
// object goes before the player and the clock it was built on.
struct SoundFixture {
    plat::VirtualClock clock;
    NullSoundPlayer player{clock};
    CSoundThread sound{player, clock};

    std::shared_ptr<SoundTicket> Start(std::uint16_t flags, const std::string& file = "chime.wav",
                                       std::uint16_t count = 0, std::uint8_t track = 0)
    {
        auto ticket = std::make_shared<SoundTicket>();
        // SoundBlockPrepare works out the final flags from the file name as well; an empty name
        // adds SoundNoFile.
        request = SoundPlayRequest{SoundBlockPrepare(flags, file), count, track, file};
        EXPECT_EQ(SoundBlockStart(sound, request, ticket), 1);
        return ticket;
    }
    // Real-time poll until the block completes (the thread works on its own; virtual time does not move).
    bool PollUntilDone(const SoundTicket& ticket)
    {
        const auto end = std::chrono::steady_clock::now() + kHangGuard;
        while (!SoundBlockPoll(sound, request, ticket)) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Holds the latest request only, so after a second Start a poll uses the second request
    // whichever ticket it is given.
    SoundPlayRequest request;
};

TEST(CSoundThreadThreads, WaitEndHoldsTheBlockUntilTheSoundEnds)
{
    SoundFixture f;
    f.player.SetLengthMs(3000);
    auto ticket = f.Start(SoundWaitEnd);
    f.clock.awaitBlocked(1);  // the thread waits for the end of the sound
    EXPECT_EQ(f.player.PlayCount(), 1);
    EXPECT_EQ(f.player.LastFile(), "chime.wav");
    EXPECT_FALSE(SoundBlockPoll(f.sound, f.request, *ticket));
    f.clock.advance(2900ms);
    // Lets the thread settle in its wait again before the poll looks, with 2900 of the 3000 ms
    // gone.
    f.clock.awaitBlocked(1);
    EXPECT_FALSE(SoundBlockPoll(f.sound, f.request, *ticket)) << "100 ms of the sound are still to play";
    f.clock.advance(100ms);
    EXPECT_TRUE(f.PollUntilDone(*ticket));
    EXPECT_GE(f.clock.now(), plat::TimePoint{} + 3000ms);
}

TEST(CSoundThreadThreads, BlockWithoutWaitFlagsCompletesAtOnce)
{
    SoundFixture f;
    f.player.SetLengthMs(60000);
    auto ticket = f.Start(0);
    ASSERT_TRUE(ticket->WaitDone(kHangGuard));  // no virtual time passes
    EXPECT_EQ(f.clock.now(), plat::TimePoint{});
    // The ticket can be done before the thread has begun its wait for the sound, so Playing is
    // looked at only after this.
    f.clock.awaitBlocked(1);
    EXPECT_TRUE(f.player.Playing()) << "the sound goes on after the block completed";
}

TEST(CSoundThreadThreads, WaitStartCompletesOncePlaying)
{
    SoundFixture f;
    f.player.SetLengthMs(5000);
    auto ticket = f.Start(SoundWaitStart);
    f.clock.awaitBlocked(1);
    // The thread is already waiting on the clock here, yet the start is not reported until time
    // moves. One millisecond is enough, far short of the 5000 ms length.
    EXPECT_FALSE(ticket->Done());
    f.clock.advance(1ms);
    ASSERT_TRUE(ticket->WaitDone(kHangGuard));
    EXPECT_TRUE(f.player.Playing());
}

TEST(CSoundThreadThreads, NoFileWithWaitEndWaitsForTheCurrentSound)
{
    SoundFixture f;
    f.player.SetLengthMs(2000);
    auto first = f.Start(0);
    ASSERT_TRUE(first->WaitDone(kHangGuard));

    auto waiter = f.Start(SoundWaitEnd, "");
    EXPECT_EQ(f.request.flags, SoundWaitEnd | SoundNoFile);
    f.clock.awaitBlocked(1);
    EXPECT_FALSE(SoundBlockPoll(f.sound, f.request, *waiter));
    EXPECT_EQ(f.player.PlayCount(), 1) << "waiting for the current sound does not stop or restart it";
    // No virtual time has passed since the first sound began, so its full length is still to run.
    f.clock.advance(2000ms);
    EXPECT_TRUE(f.PollUntilDone(*waiter));
    EXPECT_FALSE(f.player.Playing());
}

TEST(CSoundThreadThreads, NoFileWithWaitEndAndNothingPlayingCompletesAtOnce)
{
    SoundFixture f;
    auto waiter = f.Start(SoundWaitEnd, "");
    // There is no sound to wait for, so the very first poll has to answer 1, and no thread is
    // started just to find that out.
    EXPECT_EQ(SoundBlockPoll(f.sound, f.request, *waiter), 1);
    EXPECT_FALSE(f.sound.Running());
}

TEST(CSoundThreadThreads, StopAllBeforeAnySoundReturnsAtOnce)
{
    SoundFixture f;
    f.sound.StopSound(true);
    auto ticket = f.Start(SoundStopAll, "");
    EXPECT_TRUE(ticket->Done());
    EXPECT_FALSE(f.sound.Running()) << "stopping nothing starts no thread";
    EXPECT_EQ(f.player.PlayCount(), 0);
}

TEST(CSoundThreadThreads, EndOfRunStopsAPlayingSound)
{
    SoundFixture f;
    f.player.SetLengthMs(10000);
    auto ticket = f.Start(SoundWaitEnd);
    f.clock.awaitBlocked(1);
    ASSERT_TRUE(f.player.Playing());
    // The checks below follow without any wait: by the time StopSound(true) returns, the player
    // must have stopped and the ticket must be complete. The clock must still stand at its start.
    f.sound.StopSound(true);
    EXPECT_FALSE(f.player.Playing());
    EXPECT_TRUE(ticket->Done()) << "a stopped block must not hold its run";
    EXPECT_FALSE(f.sound.Ready());
    EXPECT_EQ(f.clock.now(), plat::TimePoint{});
}

TEST(CSoundThreadThreads, NewRequestStopsTheCurrentSound)
{
    SoundFixture f;
    f.player.SetLengthMs(10000);
    auto first = f.Start(SoundWaitEnd, "one.wav");
    f.clock.awaitBlocked(1);
    auto second = f.Start(SoundWaitEnd, "two.wav");
    // Starting the second sound completes the ticket of the first before the call returns, so a
    // block whose sound was replaced does not wait on.
    EXPECT_TRUE(first->Done());
    f.clock.awaitBlocked(1);
    EXPECT_EQ(f.player.LastFile(), "two.wav");
    EXPECT_FALSE(second->Done());
    f.clock.advance(10000ms);
    EXPECT_TRUE(f.PollUntilDone(*second));
}

TEST(CSoundThreadThreads, RepeatAndDelayTakeTheirVirtualTime)
{
    struct Case {
        const char* name;
        std::uint16_t flags;
        std::uint16_t count;
        int plays;
        plat::Duration end;
    };
    // The flag decides how count is read, as a number of plays or as milliseconds before the
    // sound. With a 1000 ms sound, three plays end at 3 x 1000 = 3000 ms, and a delay of 500 ends
    // at 500 + 1000 = 1500 ms.
    const Case cases[] = {
        {"repeat three times", SoundWaitEnd | SoundRepeat, 3, 3, 3000ms},
        {"delay 500 ms", SoundWaitEnd | SoundDelay, 500, 1, 1500ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No one calls advance in this test, so the clock has to move on by itself while the
        // thread waits.
        plat::VirtualClock clock(plat::VirtualClock::Mode::AutoAdvance);
        NullSoundPlayer player(clock);
        player.SetLengthMs(1000);
        CSoundThread sound(player, clock);
        auto ticket = std::make_shared<SoundTicket>();
        const SoundPlayRequest r{c.flags, c.count, 0, "tick.wav"};
        ASSERT_EQ(SoundBlockStart(sound, r, ticket), 1);
        ASSERT_TRUE(ticket->WaitDone(kHangGuard));
        EXPECT_EQ(player.PlayCount(), c.plays);
        EXPECT_EQ(clock.now(), plat::TimePoint{} + c.end);
    }
}

TEST(CSoundThreadThreads, OpenFailuresCompleteTheBlockWithoutMessage)
{
    RecordingOperator op;
    // Set before the fixture is made, so the recording operator stays in place until the sound
    // thread object is gone.
    ScopedOperator use(op);
    SoundFixture f;
    f.player.SetFileOpenFails(true);
    auto file = f.Start(SoundWaitEnd, "missing.wav");
    ASSERT_TRUE(file->WaitDone(kHangGuard));
    f.sound.StartSoundThreadEarly();
    auto cd = f.Start(SoundWaitEnd | SoundCdTrack, "CD:3", 0, 3);
    ASSERT_TRUE(cd->WaitDone(kHangGuard));
    // Neither failed open may use up the length of a sound: the clock has not moved.
    EXPECT_EQ(f.clock.now(), plat::TimePoint{});
    EXPECT_TRUE(op.Boxes().empty());
}

TEST(CSoundThreadThreads, TicketOutlivesTheBlock)
{
    // The requester lets go of its ticket (the engine freed the block) while the sound plays: the thread
    // keeps its own reference and finishes normally.
    SoundFixture f;
    f.player.SetLengthMs(1000);
    {
        auto ticket = f.Start(SoundWaitEnd);
    }
    f.clock.awaitBlocked(1);
    f.clock.advance(1000ms);
    // With the ticket let go there is nothing left to wait on, so the end of the sound is seen
    // through Busy.
    const auto end = std::chrono::steady_clock::now() + kHangGuard;
    while (f.sound.Busy() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(f.sound.Busy());
}

}  // namespace
