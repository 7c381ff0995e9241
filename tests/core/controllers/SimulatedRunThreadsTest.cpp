// Runs on simulated time, as ncrun makes them: the run thread moves the virtual clock itself and the machine poll
// runs on it when due, with no thread of its own. The simulated machine's moves and dwells take their time, and
// a run's course is the same on every try, whatever else the computer does.
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/SimulatedTime.h"
#include "core/controllers/TestController.h"
#include "core/engine/Interpreter.h"
#include "core/language/ProgramText.h"
#include "core/machine/MachineConfig.h"
#include "core/run/CRunThread.h"
#include "core/run/MachinePoll.h"
#include "core/run/RunControl.h"
#include "core/testing/RecordingDocument.h"
#include "core/testing/RecordingOperator.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>

namespace {

using namespace std::chrono_literals;

struct Outcome {
    long long endMs = -1;
    double x = 0, y = 0;
    int stop = -1;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out)
{
    *out << "stop " << o.stop << " at " << o.endMs << " ms, X" << o.x << " Y" << o.y;
}

// One run of a program on a freshly set-up simulated machine.
Outcome RunOnSimulatedTime(const std::string& program, bool verify = false)
{
    RecordingOperator op;
    ScopedOperator useOp(op);
    const ContextExtensions saved = GetContextExtensions();
    RegisterMachineConfig();
    RegisterInterpreterExtensions();
    RegisterTestController();
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd) || chdir(WKAV_SOURCE_DIR "/resources") != 0) return {};

    plat::VirtualClock clock(plat::VirtualClock::Mode::AutoAdvance);
    SimulatedTime time(clock);
    Outcome outcome;
    {
        MachineContext context;
        context.clock = &clock;
        context.simulatedTime = &time;
        if (InitMachineContext(&context, kControllerTest) == 1) {
            SetProgramTextString(context.program, program.c_str());
            MachinePoll poll(&context);
            poll.Start();
            RecordingDocument document;
            if (verify) SetMachineFlags(&context, kFlagVerify, 1);
            if (StartDocumentRun(&context, &document) && RunThread().WaitIdle(60s)) {
                outcome.endMs =
                    std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
                outcome.x = context.axes[0].position.load();
                outcome.y = context.axes[1].position.load();
                outcome.stop = LastRunStopCode();
            }
            EXPECT_TRUE(poll.Stop());
        }
        ShutdownMachineContext(&context);
        SetMachineContext(nullptr);
    }
    GetContextExtensions() = saved;
    (void)chdir(cwd);
    return outcome;
}

TEST(SimulatedRunThreads, MovesAndDwellsTakeTheirTimeTheSameOnEveryTry)
{
    // sqrt(5) inches at 60 in/min, half a second of dwell, and a rapid back.
    const std::string program = "G1 X2 Y-1 F60\nG4 P500\nG0 X0 Y0\nM30\n";
    const Outcome first = RunOnSimulatedTime(program);
    EXPECT_EQ(first.stop, 1);
    EXPECT_EQ(first.x, 0.0);
    EXPECT_EQ(first.y, 0.0);
    EXPECT_GE(first.endMs, 2236 + 500);   // the feed's 2.236 s and the dwell at least
    EXPECT_LT(first.endMs, 6000);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(RunOnSimulatedTime(program), first);
}

// A verification completes its moves at once: no simulated time passes for them.
TEST(SimulatedRunThreads, AVerificationTakesNoSimulatedTime)
{
    const Outcome verify = RunOnSimulatedTime("G1 X2 Y-1 F1\nG0 X0 Y0\nM30\n", true);
    EXPECT_EQ(verify.stop, 1);
    EXPECT_LT(verify.endMs, 1000);
}

}  // namespace
