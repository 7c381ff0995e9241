/*
 * Runs short programs with sound lines through the executor, with the sound thread on a virtual
 * clock. Produce turns each line into a block, and the spindle speed shows how far the run has
 * got. Since the clock moves only when a test advances it, a block that waits for a sound holds
 * the run for as long as the test likes.
 */
#include "core/engine/SoundBlockHandler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "core/base/BlockPool.h"
#include "core/base/ISoundPlayer.h"
#include "core/engine/BlockExecutor.h"
#include "core/extensions/CSoundThread.h"
#include "platform/Clock.h"
#include "tests/core/engine/RunRig.h"

namespace {

using namespace std::chrono_literals;

// Lines "(file,options)" play a sound as the executor's sound code builds it; "S<n>" sets the spindle speed,
// which marks how far the run got.
int Produce(EngineRecord* engine, const std::string& line, int)
{
    // The result is 0 when the line is dealt with, 1 when the block could not be queued, and
    // otherwise the parser's own error.
    if (line.empty()) return 0;
    if (line[0] == 'S') return QueueBlock(engine, NewSpindleSpeedBlock(std::stoi(line.substr(1)))) ? 0 : 1;
    SoundRequest request{};
    if (int e = ParseSoundCommand(line.c_str(), request)) return e;
    CommandBlock* block = NewSoundBlock(request.flags, request.file);
    block->sound.number = request.number;
    block->sound.track = request.track;
    return QueueBlock(engine, block) ? 0 : 1;
}

// The process's sound thread on a virtual clock: a sound lasts as long as the clock is told to move.
struct SoundRun {
    plat::VirtualClock clock;
    NullSoundPlayer player{clock};
    CSoundThread sound{player, clock};
    // Declared last and so destroyed first, while the sound thread, the player and the clock still
    // exist.
    RunRig rig;

    explicit SoundRun(const std::string& program) : rig(program, Produce)
    {
        player.SetLengthMs(1000);
        InstallSoundThread(&sound);
    }
    ~SoundRun()
    {
        // Stops the sounds while the thread is still installed; the global pointer is then cleared
        // before the thread object is destroyed.
        StopRunSounds();
        InstallSoundThread(nullptr);
    }
    bool Reached(int speed) { return rig.StepUntil([&] { return rig.context.spindleSpeed == speed; }, 30s); }
};

}  // namespace

TEST(SoundBlockThreads, WaitForTheEndHoldsTheRunUntilTheSoundEnds)
{
    SoundRun run("(chime.wav,W)\nS100\n");
    ASSERT_TRUE(run.rig.Start());
    ASSERT_TRUE(run.rig.StepUntil([&] { return run.player.Playing(); }));
    // The clock stands still, so no number of steps may carry the run past the sound.
    for (int i = 0; i < 200; ++i) run.rig.Step();
    EXPECT_EQ(run.rig.context.spindleSpeed, 0) << "the run went past a sound that had not ended";

    run.clock.advance(1000ms);
    EXPECT_TRUE(run.Reached(100));
    EXPECT_EQ(run.player.LastFile(), "chime.wav");
}

TEST(SoundBlockThreads, NoWaitFlagGoesOnAtOnce)
{
    SoundRun run("(chime.wav)\nS100\n");
    ASSERT_TRUE(run.rig.Start());
    // No time passes here either: a run that waited for the sound would never get to S100.
    EXPECT_TRUE(run.Reached(100));
    EXPECT_TRUE(run.rig.RunToEnd());
    EXPECT_EQ(run.rig.context.stopCode.load(), 1);
}

TEST(SoundBlockThreads, EmptyNameWithWaitWaitsForTheCurrentSound)
{
    SoundRun run("(long.wav)\nS100\n(,W)\nS200\n");
    ASSERT_TRUE(run.rig.Start());
    ASSERT_TRUE(run.Reached(100));
    // The run reaches S100 without waiting for the sound thread, so the first sound may not have
    // started yet.
    ASSERT_TRUE(run.rig.StepUntil([&] { return run.player.Playing(); }));
    for (int i = 0; i < 200; ++i) run.rig.Step();
    EXPECT_EQ(run.rig.context.spindleSpeed, 100);
    EXPECT_EQ(run.player.PlayCount(), 1) << "an empty name plays nothing";

    run.clock.advance(1000ms);
    EXPECT_TRUE(run.Reached(200));
}

TEST(SoundBlockThreads, EndOfRunStopsAPlayingSound)
{
    SoundRun run("(long.wav)\nS100\n");
    ASSERT_TRUE(run.rig.Start());
    ASSERT_TRUE(run.rig.RunToEnd());
    // The sound thread takes the request in its own time: the run may have ended before it starts playing.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!run.player.Playing() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(run.player.Playing()) << "the sound outlasts a run that does not wait for it";
    StopRunSounds();
    EXPECT_FALSE(run.player.Playing());
}

TEST(SoundBlockThreads, CdTrackEndsAsAnOpenFailure)
{
    SoundRun run("(CD:3,W)\nS100\n");
    ASSERT_TRUE(run.rig.Start());
    // The clock is never advanced, so the block has to complete without waiting out the length of
    // a sound, in spite of its W.
    EXPECT_TRUE(run.Reached(100)) << "a CD request that cannot open completes its block";
    EXPECT_EQ(run.player.PlayCount(), 0);
}
