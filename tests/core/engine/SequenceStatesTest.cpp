// The state loop of the sequences that make one block per call (tool changes by hand, the turret): states with
// nothing to do pass on at once, and a state the block pool cannot serve waits for the next call instead of being
// skipped (a skipped feed-override or spindle block would leave the machine wrong for the rest of the run).
#include "core/engine/SequenceStates.h"

#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"
#include "core/context/MachineContext.h"
#include "core/engine/EngineRecord.h"
#include "core/engine/EngineRun.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SequenceRig {
    SequenceRig() { AttachEngine(&engine, &context); }
    ~SequenceRig()
    {
        FreeBlockList(&engine.filtered);
        for (CommandBlock* b : taken) FreeBlock(b);
    }
    // 0 has nothing to do, 1 and 2 make a dwell each, then the end.
    int Step()
    {
        return RunSequenceStates(&engine, step, [&](std::int32_t now, std::int32_t& next) {
            SequenceStateResult made;
            visited.push_back(now);
            next = now < 2 ? now + 1 : -1;
            if (now == 0)
                made.wanted = false;
            else
                made.block = NewDwellBlock(now);
            return made;
        });
    }
    void DrainPool()
    {
        while (CommandBlock* b = AllocBlock(BlockDwell)) taken.push_back(b);
    }

    MachineContext context;
    EngineRecord engine;
    std::int32_t step = 0;
    std::vector<std::int32_t> visited;
    std::vector<CommandBlock*> taken;
};

TEST(SequenceStates, StatesWithNothingToDoPassOnAndOneBlockIsQueuedPerCall)
{
    SequenceRig rig;
    EXPECT_EQ(rig.Step(), 1);
    EXPECT_EQ(rig.visited, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(rig.engine.filtered.count, 1);
    EXPECT_EQ(rig.step, 2);
    rig.Step();
    EXPECT_EQ(rig.engine.filtered.count, 2);
    EXPECT_EQ(rig.step, -1);
    rig.Step();   // ended: nothing more
    EXPECT_EQ(rig.visited.size(), 3u);
}

TEST(SequenceStates, AStateWithoutABlockFromThePoolIsTriedAgain)
{
    SequenceRig rig;
    rig.DrainPool();
    rig.Step();
    rig.Step();
    EXPECT_EQ(rig.engine.filtered.count, 0);
    EXPECT_EQ(rig.step, 1);   // still the first state that wants a block
    FreeBlock(rig.taken.back());
    rig.taken.pop_back();
    rig.Step();
    EXPECT_EQ(rig.engine.filtered.count, 1);
    EXPECT_EQ(AsBlock(rig.engine.filtered.head)->mode.value, 1);
    EXPECT_EQ(rig.step, 2);
}

}  // namespace
