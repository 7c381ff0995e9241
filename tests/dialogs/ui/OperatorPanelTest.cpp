// The operator panel and the I/O bars on the simulated mill: the knobs set the overrides the machine runs
// with, the run options and program keys act on the machine, outputs switch from their bar, and input
// indicators take no click but the simulated E-Stop's.
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "DialogRig.h"
#include "core/controllers/SimClock.h"
#include "core/controllers/TestController.h"
#include "dialogs/commands/OperatingCommands.h"
#include "dialogs/operating/CDlgPanel.h"
#include "dialogs/operating/CRotaryWnd.h"
#include "dialogs/operating/CWndIoBar.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"
#include "shell/widgets/CODCheckBox.h"

namespace {

using OperatorPanel = DialogFixture;
using IoBars = DialogFixture;

// Selecting the old text first makes the typed keys replace it instead of adding to it. Return
// then ends the entry, as it would for an operator at the keyboard.
void Enter(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Draws the icon at 22 x 26 and stops at the first pixel that is not fully transparent. An icon
// without any picture gives an image of no size, so the loops never run and it counts as clear
// too.
bool AllClear(const QIcon& icon)
{
    const QImage image = icon.pixmap(22, 26).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return false;
    return true;
}

TEST_F(OperatorPanel, KnobsSetTheOverridesTheMachineRunsWith)
{
    Start();
    CDlgPanel* panel = PanelOf(*app);
    ASSERT_NE(panel, nullptr);
    Enter(panel->FeedKnob()->NumberBox(), "150");
    // The knob counts in percent and the override is a factor: 150 becomes 1.5. The simulated
    // clock takes the percentage itself.
    EXPECT_DOUBLE_EQ(context->feedOverride.load(), 1.5);
    EXPECT_EQ(GetSimClock().Speed(), 150) << "the simulated machine moves half as fast again";
    Enter(panel->SpindleKnob()->NumberBox(), "20");
    EXPECT_DOUBLE_EQ(context->spindleOverride.load(), 0.5) << "held to 50 .. 150";
    // A click with Ctrl puts the knob back to 100 percent, here from the 50 it was held at.
    QTest::mouseClick(panel->SpindleKnob(), Qt::LeftButton, Qt::ControlModifier, QPoint(3, 3));
    EXPECT_DOUBLE_EQ(context->spindleOverride.load(), 1.0);
    // The main window's feed-override keys turn the knob with them.
    ASSERT_TRUE(Run(cmd::FeedOverrideDown));
    // The key changes the machine's override; the knob is read after the panel's refresh. One step
    // down is 5 percent, from 150 to 145.
    panel->UpdateIndicators();
    EXPECT_EQ(panel->FeedKnob()->Value(), 145);
    // Locked overrides grey both knobs.
    SetExtraFlags(context, 0x100, 1);
    panel->UpdateIndicators();
    EXPECT_FALSE(panel->FeedKnob()->EnabledLook());
    EXPECT_FALSE(panel->SpindleKnob()->isEnabled());
    SetExtraFlags(context, 0x100, 0);
    panel->UpdateIndicators();
    EXPECT_TRUE(panel->FeedKnob()->EnabledLook());
}

TEST_F(OperatorPanel, RunOptionsToggleTheirFlagsAndLamps)
{
    Start();
    CDlgPanel* panel = PanelOf(*app);
    const std::pair<int, std::uint32_t> options[] = {
        {CDlgPanel::kOptSkip, kFlagOptionalSkip}, {CDlgPanel::kOptStop, kFlagOptionalStop}, {CDlgPanel::kSingleStep, kFlagSingleStep}};
    for (const auto& [id, flag] : options) {
        // The state is read first, so the test holds whether the option starts on or off.
        const bool before = context->flags.load() & flag;
        QTest::mouseClick(panel->Button(id), Qt::LeftButton, {}, QPoint(5, 5));
        // The masked value is the flag's own bit, not 1, so it has to become a bool before it is
        // compared with one.
        EXPECT_NE(static_cast<bool>(context->flags.load() & flag), before) << id;
        EXPECT_EQ(panel->Button(id)->CheckState(), !before) << id;
        // The second click puts the option back, so the next one is tested from an unchanged
        // state.
        QTest::mouseClick(panel->Button(id), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(static_cast<bool>(context->flags.load() & flag), before) << id;
    }
}

TEST_F(OperatorPanel, ProgramKeysHoldContinueAndStopARun)
{
    Start();
    CDlgPanel* panel = PanelOf(*app);
    context->capabilities.fetch_or(kCapFeedholdFlag);  // a machine that holds its feed
    // Two incremental moves of 0.5 at 3 per minute take 10 seconds apiece, which leaves time to
    // press the keys during the run.
    ASSERT_TRUE(RunProgram("G91 G1 X0.5 F3\nG1 X0.5\n"));
    // The hold is pressed once the axis has visibly moved, so it catches a move under way and not
    // the start of the run.
    ASSERT_TRUE(PumpUntil([this] { return Machine(0) > 0.01; }));
    QTest::mouseClick(panel->Button(CDlgPanel::kFeedHold), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(PumpUntil([this] { return (context->flags.load() & kFlagPaused) && (context->flags.load() & kFlagFeedhold); }));
    panel->UpdateIndicators();
    EXPECT_TRUE(panel->Button(CDlgPanel::kFeedHold)->CheckState());
    // Cycle Start is lit during the hold as well, since it is the key that continues the run.
    EXPECT_TRUE(panel->Button(CDlgPanel::kCycleStart)->CheckState());
    // The poll's last pass may have read the position before the hold froze the move (a loaded machine puts
    // its next pass off): read it as the poll does, so the held position is where the machine stopped.
    UpdateMachinePosition(context);
    const double held = Machine(0);
    // At 3 per minute the axis would cover 0.015 in these 300 ms, fifteen times the tolerance
    // below, so a move that had not stopped would show.
    QTest::qWait(300);
    EXPECT_NEAR(Machine(0), held, 1e-3) << "held";
    QTest::mouseClick(panel->Button(CDlgPanel::kCycleStart), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(PumpUntil([this] { return !(context->flags.load() & kFlagPaused); }));
    ASSERT_TRUE(PumpUntil([&] { return Machine(0) > held + 0.01; })) << "goes on";
    QTest::mouseClick(panel->Button(CDlgPanel::kStop), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(WaitForRunEnd());
    // The whole program ends at 1.0; a position below 0.9 shows that the stop cut it short.
    EXPECT_LT(Machine(0), 0.9);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Operator Requested Stop");
}

TEST_F(OperatorPanel, CycleStartRunsOrWithShiftVerifies)
{
    Start();
    CDlgPanel* panel = PanelOf(*app);
    int runs = 0, verifies = 0;
    // Counters on the frame's command target show which command a click sends. Both are checked
    // after the second click, so a shifted click that also started a run would give two runs.
    frame->FrameTarget().On(cmd::RunContinue, [&runs] { ++runs; });
    frame->FrameTarget().On(cmd::Verify, [&verifies] { ++verifies; });
    QTest::mouseClick(panel->Button(CDlgPanel::kCycleStart), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(panel->Button(CDlgPanel::kCycleStart), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(verifies, 1);
}

TEST_F(IoBars, ButtonsKeepTheirEntrysCommandAndAPictureOffTheStripIsBlank)
{
    Start();
    // Input entries 1 and 4 have no picture; entry 2's lies past the strip of six.
    context->inputEntries = {{0, 0}, {1, -1}, {2, 9}, {3, 3}, {4, -1}};
    CWndInputs inputs(frame);
    ASSERT_TRUE(inputs.Create(context));
    // A command is the base 39300 plus the entry's place in the list, not the button's place on
    // the bar. Entry 1 gets no button, yet entry 2 keeps 39302.
    EXPECT_EQ(inputs.Commands(), (std::vector<int>{39300, 39302, 39303}));
    EXPECT_TRUE(AllClear(inputs.Button(39302)->icon()));
    EXPECT_FALSE(AllClear(inputs.Button(39303)->icon()));
    EXPECT_EQ(inputs.Button(39300)->size(), QSize(29, 32));
    context->outputEntries = {{5, -1}, {6, -1}};
    CWndOutputs outputs(frame);
    ASSERT_TRUE(outputs.Create(context));
    // The bar is still created when no entry has a picture; it just has no buttons.
    EXPECT_TRUE(outputs.Commands().empty());
    EXPECT_EQ(outputs.windowTitle(), "Outputs");
    EXPECT_EQ(inputs.windowTitle(), "Inputs");
}

TEST_F(IoBars, AnOutputSwitchedFromItsBarReachesTheMachine)
{
    Start();
    CWndIoBar* outputs = OutputsBarOf(*app);
    ASSERT_NE(outputs, nullptr);
    ASSERT_GE(context->outputEntries.size(), 3u);
    // Entry 2 belongs to button 39002, but the output it switches is the entry's own number, which
    // need not be 2.
    const int output = context->outputEntries[2].number;
    QToolButton* button = outputs->Button(39002);
    ASSERT_NE(button, nullptr);
    ASSERT_FALSE(TestOutputBit(context, output));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(TestOutputBit(context, output));
    // The pressed look follows from the command update, while the status tip is checked after the
    // bar's own `Refresh`.
    frame->Commands().UpdateAll();
    EXPECT_TRUE(button->isChecked()) << "shown pressed while on";
    outputs->Refresh();
    EXPECT_NE(button->statusTip().indexOf("currently ON"), -1) << button->statusTip().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(TestOutputBit(context, output));
    // The View menu hides and shows the bar.
    ASSERT_TRUE(Run(cmd::ViewOutputs));
    EXPECT_TRUE(outputs->isHidden());
    ASSERT_TRUE(Run(cmd::ViewOutputs));
    EXPECT_FALSE(outputs->isHidden());
}

TEST_F(IoBars, InputsTakeNoClickButTheSimulatedEStopStopsARun)
{
    Start();
    CWndIoBar* inputs = InputsBarOf(*app);
    ASSERT_NE(inputs, nullptr);
    // An ordinary input's indicator neither changes nor switches anything.
    QToolButton* sensor = inputs->Button(39302);
    ASSERT_NE(sensor, nullptr);
    QTest::mouseClick(sensor, Qt::LeftButton);
    EXPECT_FALSE(TestInputBit(context, context->inputEntries[2].number));
    EXPECT_FALSE(sensor->isChecked());
    // The simulated E-Stop (input 0) and shield (input 1) stop a running program when switched on.
    for (const int input : {0, 1}) {
        SCOPED_TRACE(input);
        int entry = 0;
        // Buttons go by entry, so the input number has to be turned into its place in the list
        // first. If no entry has it, `entry` ends one past the last, and the null check below
        // reports the missing button.
        while (entry < static_cast<int>(context->inputEntries.size()) &&
               context->inputEntries[static_cast<std::size_t>(entry)].number != input)
            ++entry;
        QToolButton* indicator = inputs->Button(CWndIoBar::kInputsBase + entry);
        ASSERT_NE(indicator, nullptr);
        // The second pass begins wherever the first was stopped, so the distances are measured
        // from here.
        const double start = Machine(0);
        // Emptied so that the last box checked below must come from this run.
        boxes.clear();
        ASSERT_TRUE(RunProgram("G91 G1 X0.5 F3\n"));
        ASSERT_TRUE(PumpUntil([&] { return Machine(0) > start + 0.01; }));
        QTest::mouseClick(indicator, Qt::LeftButton);
        ASSERT_TRUE(WaitForRunEnd());
        EXPECT_TRUE(TestInputBit(context, input));
        EXPECT_EQ(context->stopCode.load(), 2);
        // The move is 0.5 long; less than 0.45 of it travelled means the click ended it early.
        EXPECT_LT(Machine(0), start + 0.45);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, "Operator Requested Stop");
        // Switched off again, so the first input is no longer on when the second pass starts its
        // program.
        QTest::mouseClick(indicator, Qt::LeftButton);
        EXPECT_FALSE(TestInputBit(context, input));
    }
}

}  // namespace
