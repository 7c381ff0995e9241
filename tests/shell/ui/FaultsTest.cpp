// Faults of the shell mended: each shown as it happened before and as it goes now.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/context/ControllerHooks.h"
#include "core/context/MachineContext.h"
#include "core/context/PositionServer.h"
#include "core/machine/CControl.h"
#include "core/run/MachinePoll.h"
#include "shell/app/CMainFrame.h"
#include "shell/displays/CWndPosView.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/editor/EditorControl.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"

namespace {

namespace fs = std::filesystem;

// The rotary axis is shown in degrees: its position times the machine's degrees per unit ("DPI").
TEST(Faults, RotaryAxisShowsDegrees)
{
    TestApplication();
    MachineContext context;
    context.axisCount = 4;
    const char letters[] = {'X', 'Y', 'Z', 'A'};
    for (int i = 0; i < 4; ++i) context.axes[i].letter = letters[i];
    context.degreesPerUnit = 50;
    context.positionServer = std::make_unique<PositionServer>();
    CWndPosView view(&context, 12);
    const double positions[4] = {1.0, 0.0, 0.0, 0.5};
    context.positionServer->SetPositions(positions, 0xF);
    view.OnPositionsChanged();
    EXPECT_EQ(view.RowText(0), "X  1.0000 in");
    EXPECT_EQ(view.RowText(3), "A  25.00 deg");  // not 0.50
    context.positionServer->SetUnits(0);
    view.OnPositionsChanged();
    EXPECT_EQ(view.RowText(3), "A  25.00 deg");  // degrees in either unit
    view.Detach();
}

// A poll thread stuck in the controller no longer holds the shut-down for ever: it is given up on after
// its time-out (5 s in use, shorter here), the program ends, and the context it is in stays allocated.
std::atomic<bool> g_pollInside{false};
std::atomic<bool> g_pollFree{false};

TEST(Faults, StuckPollIsGivenUpOnAtExit)
{
    TestApplication();
    ShellRig rig;
    auto app = rig.Started();
    ASSERT_NE(app, nullptr);
    app->MainFrame()->pollStopTimeout = std::chrono::milliseconds(50);
    MachineContext* context = app->Control()->Context();
    // A controller whose position read hangs until the test lets it go.
    static ControllerHooks hanging;
    {
        std::lock_guard<std::mutex> lock(context->hooksLock);
        hanging = *context->hooks;
        hanging.updatePosition = [](MachineContext*) {
            g_pollInside = true;
            while (!g_pollFree) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 1;
        };
        context->hooks = &hanging;
    }
    ASSERT_TRUE(PumpUntil([] { return g_pollInside.load(); }));
    EXPECT_EQ(app->ExitInstance(), 0);
    const auto& trace = app->exitTrace;
    EXPECT_NE(std::find(trace.begin(), trace.end(), "poll given up"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "mutex"), trace.end());
    EXPECT_EQ(MachinePoll::StrayThreads(), 1);
    app.reset();
    // Let go, the stray thread finishes its pass on the context kept for it, and ends.
    g_pollFree = true;
    EXPECT_TRUE(PumpUntil([] { return MachinePoll::StrayThreads() == 0; }));
}

// An old automatic copy that cannot be deleted is reported (string 2260) instead of left behind silently.
TEST(Faults, OldAutosaveCopyThatCannotBeDeletedIsReported)
{
    TestApplication();
    ShellRig rig;
    auto app = rig.Started();
    ASSERT_NE(app, nullptr);
    CMDIOwnerDrawChildWnd* window = app->MainFrame()->NewDocument();
    CNCDoc* doc = window->Document();
    window->Editor()->setText("G0 X1\n");
    const fs::path first = rig.root / "first.bak", second = rig.root / "second.bak";
    ASSERT_TRUE(doc->AutoSave(first));
    // The first copy can no longer be deleted: it is a folder with something in it now.
    fs::remove(first);
    fs::create_directories(first / "inside");
    ASSERT_TRUE(doc->AutoSave(second));
    ASSERT_FALSE(rig.BoxTexts().empty());
    EXPECT_EQ(rig.BoxTexts().back(),
              "Unable to delete autosave file: " + first.string() + "\nYou need to delete this file manually.");
    EXPECT_EQ(doc->AutoSavePath(), second);
    doc->SetModifiedFlag(false);
    window->close();
    app->ExitInstance();
}

// A lock file that cannot be opened is not another program running: the box says what happened.
TEST(Faults, UnopenableLockFileIsReportedAsSuch)
{
    TestApplication();
    ShellRig rig;
    const fs::path file = rig.root / "not-a-folder";
    std::ofstream(file) << "x";
    rig.env.runtimeFolder = file / "run";
    EXPECT_EQ(rig.Started(), nullptr);
    ASSERT_FALSE(rig.BoxTexts().empty());
    const std::string text = rig.BoxTexts().back();
    EXPECT_EQ(text.find("Application Already Running"), std::string::npos);
    EXPECT_NE(text.find("cannot be opened"), std::string::npos) << text;
    EXPECT_NE(text.find("not-a-folder"), std::string::npos) << text;
}

}  // namespace
