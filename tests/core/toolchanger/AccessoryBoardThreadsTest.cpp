// The board from several threads: exchanges never interleave, and the 3D animation of an output runs
// with the board lock free, so the thread serving it may use the board meanwhile.
#include "BoardRig.h"

#include "core/testing/RecordingCellModel.h"
#include "core/toolchanger/AccessoryBoard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

TEST(AccessoryBoardThreads, ExchangesOfTwoThreadsNeverInterleave)
{
    BoardRig rig;
    ASSERT_EQ(AccOpen(0), 1);
    rig.board.ClearLog();
    std::thread outputs([] {
        for (int i = 0; i < 40; ++i) AccSetOutput(i % 2 ? 8 : 9, i % 3 == 0);
    });
    std::thread inputs([] {
        for (int i = 0; i < 40; ++i) AccReadInput(i % 32);
    });
    outputs.join();
    inputs.join();

    // Every output write is its data byte, then the clock on and off with the same data; an input's
    // select may come only between two exchanges.
    const auto log = rig.board.Log();
    int exchanges = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        if (!(log[i].flags & 1) || (log[i].data & 0x0F) < 8 || (log[i].data & 0x0F) > 9 || (log[i].data & 0x70))
            continue;
        ASSERT_LT(i + 2, log.size());
        EXPECT_EQ(log[i + 1].flags, 2) << i;
        EXPECT_EQ(log[i + 1].control & 1, 1) << i;
        EXPECT_EQ(log[i + 1].data, log[i].data) << i;
        EXPECT_EQ(log[i + 2].control & 1, 0) << i;
        EXPECT_EQ(log[i + 2].data, log[i].data) << i;
        ++exchanges;
    }
    EXPECT_EQ(exchanges, 40);
}

TEST(AccessoryBoardThreads, AnimationRunsWithTheBoardLockFree)
{
    BoardRig rig;
    ASSERT_EQ(AccOpen(0), 1);
    RecordingCellModel model;
    ScopedCellModel use(&model);
    std::atomic<int> calls{0}, busy{0};
    // The 3D calls are served elsewhere: another thread looks at the board lock at every call.
    model.OnCall([&](const std::string&) {
        ++calls;
        if (std::async(std::launch::async, AccBoardBusy).get()) ++busy;
    });
    AccSetOutput(6, 1);
    AccSetOutput(6, 0);
    EXPECT_EQ(calls.load(), 4) << "two outputs, each: is the model shown, move the station";
    EXPECT_EQ(busy.load(), 0);
}

}  // namespace
