/*
 * Runs the program's main window in a test rig and checks how it reacts to the machine's state.
 * The tests send commands through the frame's command table or call its timer tick, then read the
 * result from the shared MachineContext, the menus, the recorded message boxes or the program INI.
 * Run and wizard states are simulated by setting flags by hand, so no NC program is started. Each
 * test must call Start() first, as it fills the pointers that the rest uses.
 */
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QToolBar>

#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"

namespace {

class FrameFixture : public ::testing::Test {
protected:
    // frame and context are borrowed from app and are good only until it is destroyed. Before a
    // second Start() the old app must be exited and reset, because assigning rig destroys the rig
    // that app was started from.
    void Start(int edition = 0)
    {
        rig = std::make_unique<ShellRig>(ProgramId::Zormill, edition);
        app = rig->Started();
        ASSERT_NE(app, nullptr);
        frame = app->MainFrame();
        context = app->Control()->Context();
    }
    void TearDown() override
    {
        if (app) {
            // A test may end, or fail, with the running flag still set; it is cleared so that
            // ExitInstance() does not meet a program that seems to run.
            context->flags.fetch_and(~uint32_t(kFlagRunning));
            app->ExitInstance();
        }
    }
    QStringList MenuTitles() const
    {
        QStringList titles;
        for (QAction* a : frame->menuBar()->actions()) titles << a->text();
        return titles;
    }
    // An action knows the widgets it was added to, so one that is only on a tool bar gives false.
    // A command without an action gives false too.
    bool InMenus(int id) const
    {
        QAction* action = frame->Commands().Action(id);
        if (!action) return false;
        const QList<QObject*> owners = action->associatedObjects();
        return std::any_of(owners.begin(), owners.end(), [](QObject* o) { return qobject_cast<QMenu*>(o) != nullptr; });
    }
    std::unique_ptr<ShellRig> rig;
    std::unique_ptr<CWKAV32App> app;
    CMainFrame* frame = nullptr;
    MachineContext* context = nullptr;
};

TEST_F(FrameFixture, EditionDecidesTheMenus)
{
    Start(0);
    EXPECT_EQ(MenuTitles(), (QStringList{"&File", "&Edit", "&View", "&Program", "&Tools", "&Setup", "&Window", "&Help"}));
    EXPECT_FALSE(InMenus(cmd::RunEditScreen));
    EXPECT_FALSE(InMenus(cmd::GraphicScreen));
    EXPECT_FALSE(InMenus(cmd::StockAndVise));
    EXPECT_EQ(frame->StandardBar()->actions().size(), 18);
    // The first program is shut down by hand, since TearDown() sees only the one that app holds at
    // the end.
    app->ExitInstance();
    app.reset();

    Start(1);
    EXPECT_TRUE(MenuTitles().contains("&3D Image"));
    EXPECT_TRUE(InMenus(cmd::RunEditScreen));
    EXPECT_FALSE(InMenus(cmd::SaveWorkpiece));  // only with "Defaults"/"Save3D"
    EXPECT_EQ(frame->StandardBar()->actions().size(), 22);
}

TEST_F(FrameFixture, ClosingIsRefusedWhileRunningOrWithAWizard)
{
    Start();
    context->flags.fetch_or(kFlagRunning);
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(rig->op.Boxes().back().text, "You must stop running or verifying the program first.");
    context->flags.fetch_and(~uint32_t(kFlagRunning));
    // The running flag is cleared first, so this refusal can only come from the wizard; the text
    // of the last box tells the two reasons apart.
    app->SetAppFlags(kAppWizardOpen);
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(rig->op.Boxes().back().text, "You must close the Wizard Dialog before exiting.");
    app->ClearAppFlags(kAppWizardOpen);
    // Read-only settings still keep the last screen.
    app->SetAppFlags(kAppSettingsReadOnly);
    frame->SetScreenType(3);
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(rig->ReadProgramIni("Settings", "LastScreenPos"), "3");
}

TEST_F(FrameFixture, FeedOverrideStepsAreHeldToTheRange)
{
    Start();
    // A step is 0.05 and the result is held between 0 and 2: 1.0 goes to 1.05, 2.0 stays, and 0.03
    // would go to -0.02 but ends at 0.
    const struct {
        double start;
        int id;
        double result;
    } cases[] = {{1.0, cmd::FeedOverrideUp, 1.05}, {2.0, cmd::FeedOverrideUp, 2.0}, {0.03, cmd::FeedOverrideDown, 0.0},
                 {0.0, cmd::FeedOverrideDown, 0.0}};
    for (const auto& c : cases) {
        context->feedOverride.store(c.start);
        EXPECT_TRUE(frame->Commands().Execute(c.id));
        EXPECT_NEAR(context->feedOverride.load(), c.result, 1e-9) << c.start;
    }
    context->extraFlags.fetch_or(0x100);  // override keys switched off
    context->feedOverride.store(1.0);
    frame->Commands().Execute(cmd::FeedOverrideUp);
    EXPECT_DOUBLE_EQ(context->feedOverride.load(), 1.0);
}

TEST_F(FrameFixture, IdleRuleFollowsRunWizardAndSecurity)
{
    Start();
    EXPECT_TRUE(frame->Commands().State(cmd::Inch).enabled);
    context->flags.fetch_or(kFlagRunning);
    EXPECT_FALSE(frame->Commands().State(cmd::Inch).enabled);
    EXPECT_TRUE(frame->Commands().State(cmd::FileNew).enabled);  // always
    context->flags.fetch_and(~uint32_t(kFlagRunning));
    app->SetAppFlags(kAppWizardOpen);
    EXPECT_FALSE(frame->Commands().State(cmd::Metric).enabled);
    app->ClearAppFlags(kAppWizardOpen);
    app->Security().SetMode(0);
    app->Security().SetAllowed(cmd::CoordSetup, 0);
    // The rule is asked directly here, which shows the security table's answer apart from the
    // command's own state.
    EXPECT_FALSE(frame->IdleRule(cmd::CoordSetup));
    EXPECT_TRUE(frame->IdleRule(cmd::ZeroPosition));  // not in the table: always allowed
    // A command nothing handles is disabled.
    EXPECT_FALSE(frame->Commands().State(cmd::ToolWizard).enabled);
}

TEST_F(FrameFixture, CoordinateSystemSelection)
{
    Start();
    // The commands for the coordinate systems are numbered in a row from CoordWork, and the offset
    // is the index stored in the context: + 1 selects system 1.
    ASSERT_TRUE(frame->Commands().Execute(cmd::CoordWork + 1));
    EXPECT_EQ(context->currentCoordSystem.load(), 1);
    EXPECT_TRUE(frame->Commands().State(cmd::CoordWork + 1).checked);
}

TEST_F(FrameFixture, ControlInputsSwitchOutputsOnEdgesOnly)
{
    Start();
    // Output 5 is to follow input 40. The ticks below see the input as on, on, off, on, and only
    // the last is a change from off to on that a tick has seen.
    context->outputEntries = {OutputEntry{5, -1, 40}};
    {
        std::lock_guard guard(context->ioLock);
        context->outputs.valid.SetBit(5, true);
        context->inputs.valid.SetBit(40, true);
        context->inputs.state.SetBit(40, true);  // on already at the first tick
    }
    // The first tick only takes in the input's level. Were it counted as an edge, an input that is
    // on at start-up would switch its output at once.
    frame->OnTimerTick(true);
    QApplication::processEvents();
    EXPECT_FALSE(TestOutputBit(context, 5));
    frame->OnTimerTick(true);
    QApplication::processEvents();
    EXPECT_FALSE(TestOutputBit(context, 5));  // no change, no switch
    {
        std::lock_guard guard(context->ioLock);
        context->inputs.state.SetBit(40, false);
    }
    // This tick is needed for the off level to be seen; without it the input would look on all the
    // time and the last tick would find no edge.
    frame->OnTimerTick(true);
    {
        std::lock_guard guard(context->ioLock);
        context->inputs.state.SetBit(40, true);
    }
    frame->OnTimerTick(true);
    QApplication::processEvents();
    EXPECT_TRUE(TestOutputBit(context, 5));
}

TEST_F(FrameFixture, SimulatedEStopAndShieldInputsStop)
{
    Start();
    context->inputEntries = {InputEntry{0, -1}, InputEntry{1, -1}, InputEntry{2, -1}};
    int stops = 0;
    // The handler counts the Stop commands that reach the frame, so the test needs no running
    // program to stop.
    frame->FrameTarget().On(cmd::Stop, [&] { ++stops; });
    const struct {
        int entry;
        bool stops;
    } cases[] = {{0, true}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        stops = 0;
        // InputToggle plus the entry's index picks the simulated input. Entry 2 is the
        // counter-case: toggling an input does not stop by itself.
        frame->Commands().Execute(cmd::InputToggle + c.entry);
        QApplication::processEvents();
        EXPECT_EQ(stops, c.stops ? 1 : 0) << c.entry;
    }
}

}  // namespace
