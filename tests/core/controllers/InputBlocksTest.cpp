// Blocks that read inputs: the skip move (G31), whose nested feed move does the motion while the skip block
// watches its input; the waits for an input (G25, G26) and the input branch (M99 P H).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineRunRig.h"
#include "core/base/BlockPool.h"
#include "core/engine/Interpreter.h"
#include "platform/Trace.h"

namespace {

void SetInput(MachineContext& context, int input, bool on)
{
    std::lock_guard<std::mutex> guard(context.ioLock);
    context.inputs.state.SetBit(input, on);
}

std::vector<std::string> MotionTrace(const EngineRunRig& rig)
{
    std::vector<std::string> out;
    for (const std::string& t : rig.trace)
        if (t.compare(0, 4, "line") != 0) out.push_back(t);
    return out;
}

}  // namespace

TEST(SkipMove, StopsItsMotionWhenTheInputArrives)
{
    struct Case {
        const char* name;
        bool inputOn;
        int moving;  // what the controller says of the moving axes
        std::vector<std::string> moves;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"the input never comes: the move runs to its end", false, 0,
         {"skip X5 input 2 on", "feed X5 F10", "rapid Y1"},
         {"Skip[Calc]: Looking for input 2 to be High\n", "Waiting for input...\n", "Skip Move Done\n"}},
        {"the input is there and nothing moves any more", true, 0, {"skip X5 input 2 on", "feed X5 F10", "rapid Y1"},
         {"Skip[Calc]: Looking for input 2 to be High\n", "Skip Input detected - stopping motion\n",
          "No motion to stop...\n", "Skip Move Done\n"}},
        {"the input stops a moving axis", true, 1, {"skip X5 input 2 on", "feed X5 F10", "rapid Y1"},
         {"Skip[Calc]: Looking for input 2 to be High\n", "Skip Input detected - stopping motion\n",
          "Motion should be stopped: Do Goto? [No]\n", "Skip Move Done\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRunRig rig;
        ASSERT_TRUE(rig.ready);
        auto sink = std::make_shared<plat::RecordingTraceSink>();
        auto previous = plat::setTraceSink(sink);
        SetInput(rig.context, 2, c.inputOn);
        rig.fixture.SetResult(7, c.moving);
        EXPECT_EQ(rig.Run("G31 X5 H3 F10\nG0 Y1\nM30\n"), 1);
        plat::setTraceSink(previous);
        EXPECT_EQ(MotionTrace(rig), c.moves);
        EXPECT_EQ(sink->texts(), c.texts);
        EXPECT_EQ(rig.fixture.WasCalled(3), c.moving != 0);  // the motion was aborted
    }
}

// With P the skip jumps to its N label (found by searching the program); the lines between are never read.
TEST(SkipMove, GotoJumpsToItsLabel)
{
    EngineRunRig rig;
    ASSERT_TRUE(rig.ready);
    SetInput(rig.context, 0, false);
    EXPECT_EQ(rig.Run("G31 X5 H-1 P7\nG0 Y1\nN7 G0 Y2\nM30\n"), 1);
    EXPECT_EQ(rig.Started("line"), (std::vector<std::string>{"line 0", "line 2", "line 3"}));
    EXPECT_EQ(rig.Started("rapid"), std::vector<std::string>{"rapid Y2"});
    EXPECT_EQ(rig.Started("skip"), std::vector<std::string>{"skip X5 input 0 off"});
}

// A skip on an input that is not configured is dropped at queue time.
TEST(SkipMove, InputNotConfiguredIsDropped)
{
    EngineRunRig rig;
    ASSERT_TRUE(rig.ready);
    auto sink = std::make_shared<plat::RecordingTraceSink>();
    auto previous = plat::setTraceSink(sink);
    EXPECT_EQ(rig.Run("G31 X5 H50\nG0 Y1\nM30\n"), 1);
    plat::setTraceSink(previous);
    EXPECT_EQ(MotionTrace(rig), std::vector<std::string>{"rapid Y1"});
    EXPECT_TRUE(sink->contains("Invalid Input - deleting\n"));
    EXPECT_EQ(GetFreeBlockCount(), kBlockPoolSize);
}

// The waits and the branch read the state of the input (not the number of an input entry).
TEST(InputWaitAndBranch, ReadTheInputState)
{
    struct Case {
        const char* name;
        const char* program;
        bool inputOn;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"G25 with the input on goes on", "G25 H3\nG0 X1\nM30\n", true, {"line 0", "line 1", "line 2"}},
        {"G25 with the input off waits", "G25 H3\nG0 X1\nM30\n", false, {"line 0"}},
        {"G26 with the input off goes on", "G26 H3\nG0 X1\nM30\n", false, {"line 0", "line 1", "line 2"}},
        {"M99 P H with the input on jumps", "M99 P7 H3\nG0 Y1\nN7 G0 Y2\nM30\n", true, {"line 0", "line 2", "line 3"}},
        {"M99 P H with the input off goes on", "M99 P7 H3\nG0 Y1\nN7 G0 Y2\nM30\n", false,
         {"line 0", "line 1", "line 2", "line 3"}},
        {"M99 P -H jumps when the input is off", "M99 P7 H-3\nG0 Y1\nN7 G0 Y2\nM30\n", false,
         {"line 0", "line 2", "line 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRunRig rig;
        ASSERT_TRUE(rig.ready);
        SetMachineFlags(&rig.context, kFlagSubPrograms, 1);
        SetInput(rig.context, 2, c.inputOn);
        rig.Run(c.program, 500);
        EXPECT_EQ(rig.Started("line"), c.lines);
    }
}
