// The two set-up wizards on the simulated machine: the reference-point wizard walks the axes in the homing
// order and homes the machine; the tool-height wizard inserts and removes tools by their exact NC lines and
// measures a tool against the reference height. Cancel, No and Finish do what the wizards promise.
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdlib>

#include "DialogRig.h"
#include "core/language/ProgramText.h"
#include "core/machine/CToolLibrary.h"
#include "core/machine/HardwareIO.h"
#include "core/run/RunControl.h"
#include "core/toolchanger/ToolChanger.h"
#include "dialogs/commands/OperatingCommands.h"
#include "dialogs/operating/CDlgJog.h"
#include "dialogs/setup/CDlgRefPt.h"
#include "dialogs/tools/CListTools.h"
#include "dialogs/wizards/CWizardRefPt.h"
#include "dialogs/wizards/CWizardTool.h"
#include "platform/Profile.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/widgets/CODCheckBox.h"

namespace {

using Wizards = DialogFixture;

std::string WizardLineRun(MachineContext* context)
{
    char line[256] = {};
    if (!context->spareProgram || GetProgramLine(context->spareProgram, 0, line) < 0) return {};
    return line;
}

TEST(ToolWizardText, LinesAndHeights)
{
    EXPECT_EQ(CWizardTool::ToolChangeLine(0, true), "M6T0                    Q1234");
    EXPECT_EQ(CWizardTool::ToolChangeLine(7, false), "M6T7                    Q4321");
    const std::tuple<double, bool, const char*> heights[] = {
        {1.25, false, "1.25"}, {2, false, "2"}, {1.25, true, "31.75"}, {-0.123456, false, "-0.12346"}, {0, true, "0"}};
    for (const auto& [inches, metric, text] : heights) EXPECT_EQ(CWizardTool::HeightText(inches, metric), text);
}

// Waits for the tool change a wizard page started: its prompt is answered as the operator does, and the run
// ends.
bool AnswerToolChange(CMainFrame* frame, MachineContext* context)
{
    if (!PumpUntil([&] { return frame->MessageBar()->PauseShown() || !(context->flags.load() & kFlagRunning); }))
        return false;
    if (frame->MessageBar()->PauseShown()) frame->MessageBar()->ContinueFromPause();
    return PumpUntil([&] { return !IsRunInProgress() && !DocumentInUse(); });
}

class WizardWalk : public DialogFixture {
protected:
    void StepBy(int button)
    {
        CDlgJog* pad = JogPadOf(*app);
        QTest::mousePress(pad->Button(button), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(PumpUntil([this] { return !GetMovingAxes(context, 0xF); }));
        QTest::mouseRelease(pad->Button(button), Qt::LeftButton, {}, QPoint(5, 5));
    }
    // The jog page has floated the jog bar beside the wizard and turned keyboard jogging on.
    void JogPageReady(CWizardSheet* wizard)
    {
        CDockFloat* bar = frame->DockingBar(CMainFrame::Docking::Jog);
        ASSERT_TRUE(PumpUntil([this] { return JogPadOf(*app)->JogActive(); }));
        EXPECT_FALSE(bar->IsDocked());
        EXPECT_TRUE(bar->IsBarVisible());
        ASSERT_NE(bar->FloatingFrame(), nullptr);
        EXPECT_EQ(bar->FloatingFrame()->frameGeometry().left(), wizard->frameGeometry().right() + 1);
        QTest::mouseClick(JogPadOf(*app)->Button(CDlgJog::kStepB), Qt::LeftButton, {}, QPoint(5, 5));
    }
    template <class T>
    T* Wizard()
    {
        return frame->findChild<T*>();
    }
    // The tool wizard opened from the main window and on at its reference-tool page; null when it did not open.
    CWizardTool* ToolWizardAtTheReferenceToolPage()
    {
        if (!Run(cmd::ToolWizard)) return nullptr;
        auto* wizard = Wizard<CWizardTool>();
        if (wizard) wizard->NextButton()->click();
        return wizard && wizard->ActivePageId() == 263 ? wizard : nullptr;
    }
    // The wizard's window has gone (deleted once the events in hand are handled).
    bool Gone()
    {
        return PumpUntil([this] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !Wizard<CWizardSheet>();
        });
    }
};

TEST_F(WizardWalk, ReferencePointWizardVisitsTheAxesInTheHomingOrderAndHomes)
{
    Start();
    ASSERT_FALSE(Homed());
    CDockFloat* jogBar = frame->DockingBar(CMainFrame::Docking::Jog);
    const bool dockedBefore = jogBar->IsDocked();
    OnDialog<CDlgRefPt>([](CDlgRefPt& d) { Click(d, 1010); });
    ASSERT_TRUE(Run(cmd::SetCheckHome));
    auto* wizard = Wizard<CWizardRefPt>();
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(app->AppFlags() & (kAppWizardOpen | kAppRefWizardOpen), kAppWizardOpen | kAppRefWizardOpen);
    EXPECT_EQ(wizard->windowTitle(), "Reference Point Setup Wizard");
    EXPECT_EQ(wizard->ActivePageId(), 284);
    EXPECT_EQ(wizard->WizardButtons(), CWizardSheet::kNext);
    EXPECT_NE(wizard->Page(284)->findChild<QLabel*>()->text().indexOf("your Zorvane Machining Center."), -1);
    // While it is open the idle rule holds the commands back, and the main window stays open.
    frame->Commands().UpdateAll();
    EXPECT_FALSE(frame->Commands().State(cmd::Backlash).enabled);
    frame->close();
    EXPECT_TRUE(frame->isVisible());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "You must close the Wizard Dialog before exiting.");

    const auto* jogPage = static_cast<CWizRefPt2*>(wizard->Page(285));
    const auto stepText = [&] { return wizard->Page(285)->findChild<QLabel*>("1100")->text(); };
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 285);
    EXPECT_EQ(stepText(), "\tZ - Positive ");
    JogPageReady(wizard);
    StepBy(1074);  // Z down one step
    wizard->NextButton()->click();
    EXPECT_EQ(stepText(), "\tX - Negative ");
    wizard->BackButton()->click();
    EXPECT_EQ(stepText(), "\tZ - Positive ") << "back to the first axis, on the same page";
    EXPECT_EQ(wizard->ActivePageId(), 285);
    wizard->NextButton()->click();
    StepBy(1075);  // X right one step
    wizard->NextButton()->click();
    EXPECT_EQ(stepText(), "\tY - Positive ");
    EXPECT_EQ(jogPage->Step(), 2);
    EXPECT_EQ(wizard->VisitedMask(), 0x5);
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 286);
    EXPECT_EQ(jogBar->IsDocked(), dockedBefore) << "the bar is put back when the jog page is left";
    EXPECT_FALSE(Homed());

    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 287);
    EXPECT_TRUE(Homed());
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(Machine(axis), context->refPointPos[static_cast<std::size_t>(axis)], 1e-9);
    EXPECT_EQ(wizard->WizardButtons(), CWizardSheet::kFinish);
    EXPECT_FALSE(wizard->CancelButton()->isVisible());
    wizard->FinishButton()->click();
    ASSERT_TRUE(Gone());
    EXPECT_EQ(app->AppFlags() & (kAppWizardOpen | kAppRefWizardOpen), 0u);
    EXPECT_TRUE(Homed());
}

TEST_F(WizardWalk, ReferencePointCancelGivesBackOnlyTheHomedStateItFound)
{
    Start();
    for (const bool homed : {true, false}) {
        SetHomed(context, homed ? 1 : 0);
        app->SetAppFlags(kAppWizardOpen | kAppRefWizardOpen);
        StartReferenceWizard(*app);
        auto* wizard = Wizard<CWizardRefPt>();
        ASSERT_NE(wizard, nullptr);
        EXPECT_FALSE(Homed()) << "not homed while the wizard is open";
        wizard->NextButton()->click();
        wizard->CancelButton()->click();
        ASSERT_TRUE(Gone());
        EXPECT_EQ(Homed(), homed);
        EXPECT_EQ(app->AppFlags() & (kAppWizardOpen | kAppRefWizardOpen), 0u);
    }
}

TEST_F(WizardWalk, AHiddenJogBarShowsBesideTheJogPageOnlyWhileItIsOpen)
{
    Start();
    CDockFloat* bar = frame->DockingBar(CMainFrame::Docking::Jog);
    bar->ShowBar(false);
    QCoreApplication::processEvents();
    ASSERT_FALSE(bar->IsBarVisible());
    const bool docked = bar->IsDocked();
    app->SetAppFlags(kAppWizardOpen | kAppRefWizardOpen);
    StartReferenceWizard(*app);
    auto* wizard = Wizard<CWizardRefPt>();
    ASSERT_NE(wizard, nullptr);
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 285);
    JogPageReady(wizard);
    wizard->BackButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 284);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->IsBarVisible());
    EXPECT_EQ(bar->IsDocked(), docked);
    wizard->CancelButton()->click();
    ASSERT_TRUE(Gone());
}

// However the operator leaves the tool wizard's jog page, the keyboard jogging the page turned on ends with it
// (left on, it would refuse the wizard's next tool change); jogging the operator had on before the page stays on.
TEST_F(WizardWalk, LeavingAJogPageEndsOnlyTheKeyboardJoggingItTurnedOn)
{
    Start();
    SetHomed(context, 1);
    enum class Leave { Next, Back, Cancel, CloseBox };
    const std::pair<Leave, const char*> ways[] = {
        {Leave::Next, "Next"}, {Leave::Back, "Back"}, {Leave::Cancel, "Cancel"}, {Leave::CloseBox, "close box"}};
    CDlgJog* pad = JogPadOf(*app);
    for (const bool onBefore : {false, true}) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(way.second) + (onBefore ? ", jogging on before" : ""));
            CWizardTool* wizard = ToolWizardAtTheReferenceToolPage();
            ASSERT_NE(wizard, nullptr);
            // The reference tool is in already: straight to the jog page.
            wizard->Page(263)->findChild<QRadioButton*>("1274")->click();
            if (onBefore) {
                ASSERT_TRUE(pad->SetJogActive(true));
            }
            wizard->NextButton()->click();
            ASSERT_EQ(wizard->ActivePageId(), 265);
            ASSERT_TRUE(PumpUntil([&] { return pad->JogActive(); }));
            switch (way.first) {
            case Leave::Next: wizard->NextButton()->click(); break;
            case Leave::Back: wizard->BackButton()->click(); break;
            case Leave::Cancel: wizard->CancelButton()->click(); break;
            case Leave::CloseBox: wizard->close(); break;
            }
            EXPECT_NE(wizard->ActivePageId(), 265);
            EXPECT_EQ(pad->JogActive(), onBefore);
            EXPECT_EQ((context->flags.load() & kFlagContinuousJog) != 0, onBefore);
            EXPECT_EQ(pad->Button(CDlgJog::kKeyPad)->CheckState(), onBefore) << "KeyPad shows the state";
            if (!onBefore) {
                // Nothing holds a run back: a line runs at once.
                const double x = Machine(0);
                ASSERT_TRUE(RunLineList(context, {"G91 G0 X0.01"}, false));
                EXPECT_TRUE(WaitForRunEnd());
                EXPECT_NEAR(Machine(0), x + 0.01, 1e-6) << "the line ran";
            }
            if (Wizard<CWizardTool>()) wizard->CancelButton()->click();
            ASSERT_TRUE(Gone());
            pad->EndKeyboardJog();
        }
    }
}

TEST_F(WizardWalk, ReferencePointStepsFollowTheHomingOrderOfTheMachinesAxes)
{
    Start();
    struct Case {
        std::uint8_t axes;
        std::vector<std::uint8_t> order;
        const char* letters;
    };
    // A damaged order names an axis twice or one the machine lacks: each axis is still visited once.
    const Case cases[] = {{3, {2, 0, 1, 3}, "ZXY"}, {4, {2, 0, 1, 3}, "ZXYA"}, {3, {1, 7, 1, 0}, "YXZ"}, {2, {2, 0, 1, 3}, "XY"}};
    context->axes[3].letter = 'A';  // the rotary axis of a four-axis mill
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        context->axisCount = c.axes;
        context->homingOrder = c.order;
        app->SetAppFlags(kAppWizardOpen | kAppRefWizardOpen);
        StartReferenceWizard(*app);
        auto* wizard = Wizard<CWizardRefPt>();
        ASSERT_NE(wizard, nullptr);
        wizard->NextButton()->click();
        std::string visited;
        while (wizard->ActivePageId() == 285 && visited.size() < 8) {
            visited += wizard->Page(285)->findChild<QLabel*>("1100")->text().toStdString().substr(1, 1);
            wizard->NextButton()->click();
        }
        EXPECT_EQ(visited, c.letters);
        EXPECT_EQ(wizard->ActivePageId(), 286);
        EXPECT_EQ(wizard->VisitedMask(), (1 << c.axes) - 1);
        // Back from the check returns to the last axis.
        wizard->BackButton()->click();
        EXPECT_EQ(wizard->Page(285)->findChild<QLabel*>("1100")->text().toStdString().substr(1, 1),
                  std::string(1, c.letters[c.axes - 1]));
        wizard->CancelButton()->click();
        ASSERT_TRUE(Gone());
    }
    context->axisCount = 3;
}

TEST_F(WizardWalk, TheLathesWizardWelcomesItsOwnMachineAndWalksItsTwoAxes)
{
    Start({"-MT"}, ProgramId::Zorlathe);
    app->SetAppFlags(kAppWizardOpen | kAppRefWizardOpen);
    StartReferenceWizard(*app);
    auto* wizard = Wizard<CWizardRefPt>();
    ASSERT_NE(wizard, nullptr);
    EXPECT_NE(wizard->Page(284)->findChild<QLabel*>()->text().indexOf("your Zorvane Turning Center."), -1);
    ASSERT_EQ(context->axisCount, 2);
    std::vector<int> order;
    for (std::uint8_t axis : context->homingOrder)
        if (axis < 2) order.push_back(axis);
    EXPECT_EQ(wizard->Order(), order) << "the homing order's axes this machine has";
    EXPECT_EQ(wizard->Order().size(), 2u);
    wizard->NextButton()->click();
    wizard->NextButton()->click();
    EXPECT_EQ(wizard->ActivePageId(), 285);
    wizard->NextButton()->click();
    EXPECT_EQ(wizard->ActivePageId(), 286);
    wizard->CancelButton()->click();
    ASSERT_TRUE(Gone());
}

TEST_F(WizardWalk, ToolWizardMeasuresAToolAgainstTheReferenceHeight)
{
    Start();
    SetHomed(context, 1);
    CToolLibrary* library = app->ToolLibrary();
    ASSERT_NEAR(library->GetTool(1).height, 0.5, 1e-9);
    ASSERT_TRUE(Run(cmd::ToolWizard));
    auto* wizard = Wizard<CWizardTool>();
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->windowTitle(), "Set Tool Offset");
    EXPECT_EQ(app->AppFlags() & kAppWizardOpen, kAppWizardOpen);
    EXPECT_TRUE(wizard->Page(262)->findChild<QRadioButton*>("1271")->isChecked());
    wizard->NextButton()->click();
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 264);
    EXPECT_EQ(wizard->WizardButtons(), CWizardSheet::kBack);

    // The reference tool goes in by hand.
    wizard->Page(264)->findChild<QPushButton*>("1242")->click();
    EXPECT_EQ(frame->MessageBar()->MessageButton()->Shown(), "Inserting Reference Tool...");
    EXPECT_FALSE(wizard->CancelButton()->isEnabled()) << "no Cancel while the tool changes";
    wizard->close();
    QTest::keyClick(wizard, Qt::Key_Escape);
    EXPECT_TRUE(wizard->isVisible()) << "nor by the close box or Escape";
    ASSERT_TRUE(AnswerToolChange(frame, context));
    EXPECT_EQ(WizardLineRun(context), "M6T0                    Q1234");
    ASSERT_TRUE(PumpUntil([&] { return wizard->NextButton()->isEnabled(); }));
    EXPECT_TRUE(wizard->CancelButton()->isEnabled());
    wizard->NextButton()->click();

    // Down to the reference height, which becomes zero.
    ASSERT_EQ(wizard->ActivePageId(), 265);
    JogPageReady(wizard);
    StepBy(1074);
    StepBy(1074);
    StepBy(1074);
    const double reference = Machine(2);
    EXPECT_NEAR(reference, -0.03, 1e-6);
    wizard->NextButton()->click();
    EXPECT_NEAR(context->activeOffset[2], reference, 1e-9);

    // Out again; on to the tools. Leaving the jog page ended its keyboard jogging, so the removal runs.
    ASSERT_EQ(wizard->ActivePageId(), 271);
    EXPECT_FALSE(JogPadOf(*app)->JogActive());
    wizard->Page(271)->findChild<QPushButton*>("1277")->click();
    EXPECT_EQ(frame->MessageBar()->MessageButton()->Shown(), "Removing Reference Tool...");
    ASSERT_TRUE(AnswerToolChange(frame, context));
    EXPECT_EQ(WizardLineRun(context), "M6T0                    Q4321");
    ASSERT_TRUE(PumpUntil([&] { return wizard->NextButton()->isEnabled(); }));
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 266);
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 267);
    auto* list = wizard->Page(267)->findChild<CListTools*>("1146");
    ASSERT_EQ(list->ToolNumberAt(list->currentRow()), 1);
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 268);
    EXPECT_EQ(GetToolLengthOffset(1), 0.0) << "cleared for measuring";
    EXPECT_NEAR(library->GetTool(1).height, 0.5, 1e-9) << "only its offset: the tool itself is as long as before";
    wizard->Page(268)->findChild<QPushButton*>("1242")->click();
    EXPECT_EQ(frame->MessageBar()->MessageButton()->Shown(), "Inserting Tool 1...");
    ASSERT_TRUE(AnswerToolChange(frame, context));
    EXPECT_EQ(WizardLineRun(context), "M6T1                    Q1234");
    ASSERT_TRUE(PumpUntil([&] { return wizard->NextButton()->isEnabled(); }));
    wizard->NextButton()->click();

    // The tool's tip one step above the reference height: its height.
    ASSERT_EQ(wizard->ActivePageId(), 269);
    JogPageReady(wizard);
    ASSERT_NEAR(Machine(2), 0, 1e-9) << "the tool change left the spindle at the top";
    while (Machine(2) > reference + 0.011) StepBy(1074);
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 270);
    EXPECT_EQ(wizard->Page(270)->findChild<QLabel*>("1273")->text(), "Tool length offset for tool 1 set to:");
    EXPECT_EQ(wizard->Page(270)->findChild<QLineEdit*>("1272")->text(), "0.01");
    EXPECT_EQ(wizard->WizardButtons(), CWizardSheet::kBack | CWizardSheet::kFinish);
    const std::size_t asked = boxes.size();
    wizard->FinishButton()->click();
    ASSERT_TRUE(Gone());
    EXPECT_EQ(boxes.size(), asked) << "Finish saves without a question";
    EXPECT_EQ(app->AppFlags() & kAppWizardOpen, 0u);
    CToolLibrary stored;
    ASSERT_TRUE(LoadToolLibrary(&stored, app->ProgramIniPath()));
    EXPECT_NEAR(stored.GetTool(1).height, 0.01, 1e-9);
}

// A tool measured with "I've already defined a reference height" counts from where the reference tool touched, as
// the settings keep it, not from the work zero in force; where none is kept, or what is kept is no number, the Z
// reading against the work zero is the height, as it always was. The spindle stands at the top of a new machine's Z
// travel, where tool 1 reads Z 0 with its offset out of force. Enter on the last page finishes with the height saved.
TEST_F(WizardWalk, ToolWizardMeasuresFromTheReferenceHeightKept)
{
    Start();
    SetHomed(context, 1);
    const std::pair<const char*, const char*> cases[] = {{"-0.25", "0.25"}, {nullptr, "0"}, {"abc", "0"}};
    for (const auto& [kept, height] : cases) {
        SCOPED_TRACE(kept ? kept : "none kept");
        plat::Profile settings(app->ProgramIniPath());
        if (kept)
            settings.WriteString("Tools", "ReferenceHeight", kept);
        else
            settings.DeleteKey("Tools", "ReferenceHeight");
        ASSERT_TRUE(Run(cmd::ToolWizard));
        auto* wizard = Wizard<CWizardTool>();
        ASSERT_NE(wizard, nullptr);
        wizard->Page(262)->findChild<QRadioButton*>("1270")->click();
        wizard->NextButton()->click();
        wizard->NextButton()->click();
        ASSERT_EQ(wizard->ActivePageId(), 268);
        wizard->Page(268)->findChild<QPushButton*>("1242")->click();
        ASSERT_TRUE(AnswerToolChange(frame, context));
        ASSERT_TRUE(PumpUntil([&] { return wizard->NextButton()->isEnabled(); }));
        wizard->NextButton()->click();
        ASSERT_EQ(wizard->ActivePageId(), 269);
        ASSERT_NEAR(Machine(2), 0, 1e-9);
        wizard->NextButton()->click();
        ASSERT_EQ(wizard->ActivePageId(), 270);
        auto* shown = wizard->Page(270)->findChild<QLineEdit*>("1272");
        EXPECT_EQ(shown->text(), height);
        const std::size_t asked = boxes.size();
        QTest::keyClick(shown, Qt::Key_Return);
        ASSERT_TRUE(Gone()) << "Enter finishes";
        EXPECT_EQ(boxes.size(), asked);
        CToolLibrary stored;
        ASSERT_TRUE(LoadToolLibrary(&stored, app->ProgramIniPath()));
        EXPECT_NEAR(stored.GetTool(1).height, std::stod(height), 1e-9);
    }
}

// A new user straight after the first start: the machine is not homed and stands at the top of its Z travel, where
// the default soft limits end. Inserting the reference tool must not be refused as a move beyond them.
TEST_F(WizardWalk, ANewUserInsertsTheReferenceToolBeforeHoming)
{
    Start();
    ASSERT_FALSE(Homed());
    ASSERT_TRUE(context->flags.load() & kFlagSoftLimits);
    ASSERT_TRUE(Run(cmd::ToolWizard));
    auto* wizard = Wizard<CWizardTool>();
    ASSERT_NE(wizard, nullptr);
    wizard->NextButton()->click();
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 264);
    const std::size_t asked = boxes.size();
    wizard->Page(264)->findChild<QPushButton*>("1242")->click();
    ASSERT_TRUE(AnswerToolChange(frame, context));
    for (std::size_t i = asked; i < boxes.size(); ++i) ADD_FAILURE() << "a box during the insert: " << boxes[i].text;
    EXPECT_EQ(LastRunStopCode(), 1);
    ASSERT_TRUE(PumpUntil([&] { return wizard->NextButton()->isEnabled(); }));
    EXPECT_LE(Machine(2), context->axes[2].softLimitPos + 1e-9) << "the retract stays within the travel";
    // With WKAV_SCREENSHOTS naming a folder the page is pictured there, ready to go on.
    if (const char* folder = std::getenv("WKAV_SCREENSHOTS")) {
        QCoreApplication::processEvents();
        wizard->grab().save(QString::fromLocal8Bit(folder) + "/zormill-tool-wizard-reference-inserted.png");
    }
    wizard->NextButton()->click();
    EXPECT_EQ(wizard->ActivePageId(), 265);
    wizard->CancelButton()->click();
    ASSERT_TRUE(Gone());
}

// A tool change that does not end normally has not put the tool in: Next stays off, the insert can be tried again.
TEST_F(WizardWalk, AStoppedToolChangeDoesNotLetTheWizardGoOn)
{
    Start();
    ASSERT_TRUE(Run(cmd::ToolWizard));
    auto* wizard = Wizard<CWizardTool>();
    ASSERT_NE(wizard, nullptr);
    wizard->NextButton()->click();
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 264);
    auto* insert = wizard->Page(264)->findChild<QPushButton*>("1242");
    insert->click();
    ASSERT_TRUE(PumpUntil([&] { return frame->MessageBar()->PauseShown(); }));
    StopRun(context);
    ASSERT_TRUE(PumpUntil([&] { return !IsRunInProgress() && insert->isEnabled(); }));
    EXPECT_NE(LastRunStopCode(), 1);
    EXPECT_EQ(wizard->WizardButtons(), CWizardSheet::kBack);
    EXPECT_TRUE(wizard->CancelButton()->isEnabled());

    // Tried again and finished: now Next.
    insert->click();
    ASSERT_TRUE(AnswerToolChange(frame, context));
    ASSERT_TRUE(PumpUntil([&] { return wizard->NextButton()->isEnabled(); }));
    EXPECT_EQ(wizard->WizardButtons(), CWizardSheet::kBack | CWizardSheet::kNext);
    wizard->CancelButton()->click();
    ASSERT_TRUE(Gone());
}

TEST_F(WizardWalk, ToolWizardSkipsTheInsertWhenTheReferenceToolIsInBothWays)
{
    Start();
    SetHomed(context, 1);
    CWizardTool* wizard = ToolWizardAtTheReferenceToolPage();
    ASSERT_NE(wizard, nullptr);
    wizard->Page(263)->findChild<QRadioButton*>("1274")->click();
    wizard->NextButton()->click();
    EXPECT_EQ(wizard->ActivePageId(), 265);
    wizard->BackButton()->click();
    EXPECT_EQ(wizard->ActivePageId(), 263);
    // Inserted after all: through the insert page, and back to it.
    wizard->Page(263)->findChild<QRadioButton*>("1275")->click();
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 264);
    wizard->SetWizardButtons(CWizardSheet::kBack | CWizardSheet::kNext);
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 265);
    wizard->BackButton()->click();
    EXPECT_EQ(wizard->ActivePageId(), 264);
    wizard->CancelButton()->click();
    ASSERT_TRUE(Gone());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WizardWalk, WithAToolChangerTheReferenceToolMustBeInTheSpindle)
{
    Start({"-MT", "-SIMATC"});
    ASSERT_EQ(IsAtcActive(), 1);
    const std::uint8_t before = GetSimulatedSensorByte(0);
    const auto toolInSpindle = [](bool on) {
        const std::uint8_t sensors = GetSimulatedSensorByte(0);
        SetSimulatedSensorByte(0, on ? (sensors | 0x40) : (sensors & ~0x40));
    };
    toolInSpindle(false);
    ASSERT_TRUE(Run(cmd::ToolWizard));
    auto* wizard = Wizard<CWizardTool>();
    ASSERT_NE(wizard, nullptr);
    wizard->NextButton()->click();
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 264);
    // As after a tool change that left the spindle empty.
    wizard->SetWizardButtons(CWizardSheet::kBack | CWizardSheet::kNext);
    wizard->Page(264)->findChild<QPushButton*>("1242")->setEnabled(false);
    wizard->NextButton()->click();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "You must insert a tool before you can continue");
    EXPECT_EQ(wizard->ActivePageId(), 264);
    EXPECT_EQ(wizard->WizardButtons(), CWizardSheet::kBack);
    EXPECT_TRUE(wizard->Page(264)->findChild<QPushButton*>("1242")->isEnabled()) << "the insert can be tried again";
    toolInSpindle(true);
    wizard->SetWizardButtons(CWizardSheet::kBack | CWizardSheet::kNext);
    wizard->NextButton()->click();
    EXPECT_EQ(wizard->ActivePageId(), 265);
    wizard->CancelButton()->click();
    ASSERT_TRUE(Gone());
    SetSimulatedSensorByte(0, before);
}

TEST_F(WizardWalk, ToolWizardCancelPutsHeightsBackAndNoReloadsTheLibrary)
{
    Start();
    SetHomed(context, 1);
    const auto toTool = [this](CWizardTool* wizard) {
        // A reference height defined before: straight to the tools.
        wizard->Page(262)->findChild<QRadioButton*>("1270")->click();
        wizard->NextButton()->click();
        ASSERT_EQ(wizard->ActivePageId(), 267);
        wizard->BackButton()->click();
        ASSERT_EQ(wizard->ActivePageId(), 262) << "back from the list to the start";
        wizard->NextButton()->click();
        wizard->NextButton()->click();
        ASSERT_EQ(wizard->ActivePageId(), 268);
    };
    ASSERT_TRUE(Run(cmd::ToolWizard));
    auto* wizard = Wizard<CWizardTool>();
    toTool(wizard);
    EXPECT_EQ(GetToolLengthOffset(1), 0.0);
    wizard->CancelButton()->click();
    ASSERT_TRUE(Gone());
    EXPECT_NEAR(GetToolLengthOffset(1), 0.5, 1e-9) << "the old height is back";
    EXPECT_TRUE(boxes.empty()) << "nothing stored, nothing asked";

    ASSERT_TRUE(Run(cmd::ToolWizard));
    wizard = Wizard<CWizardTool>();
    toTool(wizard);
    wizard->Page(268)->findChild<QPushButton*>("1242")->click();
    ASSERT_TRUE(AnswerToolChange(frame, context));
    ASSERT_TRUE(PumpUntil([&] { return wizard->NextButton()->isEnabled(); }));
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 269);
    // A reading of 4.5 inches is asked about; No keeps the page.
    context->activeOffset[2] = Machine(2) - 4.5;
    Answer(AnswerNo);
    wizard->NextButton()->click();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Are you sure you want to set this tool's height to 4.5?");
    EXPECT_EQ(boxes.back().defaultButton, 1);
    EXPECT_EQ(wizard->ActivePageId(), 269);
    context->activeOffset[2] = Machine(2) - 1.25;
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 270);
    EXPECT_EQ(wizard->Page(270)->findChild<QLineEdit*>("1272")->text(), "1.25");
    EXPECT_NEAR(GetToolLengthOffset(1), 1.25, 1e-9);
    // Back to measure it again: out of force once more; Cancel now would put the old height back.
    wizard->BackButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 269);
    EXPECT_EQ(GetToolLengthOffset(1), 0.0);
    EXPECT_NEAR(app->ToolLibrary()->GetTool(1).height, 1.25, 1e-9);
    // Cancel asks whether to keep the change; No loads the library from its file again.
    Answer(AnswerNo);
    wizard->CancelButton()->click();
    ASSERT_TRUE(Gone());
    EXPECT_EQ(boxes.back().text, "Do you want to keep the tool library changes you made?");
    EXPECT_NEAR(GetToolLengthOffset(1), 0.5, 1e-9);
    EXPECT_EQ(app->ToolLibrary()->MeasuredTool(), 0) << "no tool is left out of force";
}

}  // namespace
