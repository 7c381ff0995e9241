// The tool-height wizard in simulation as a new user meets it, from a first start of the Zormill on the build
// tree's installation: two tools defined in Tools > Setup Library, 0.25 longer and 0.25 shorter than the reference
// tool, are measured in one run of the wizard by touching the top of the stock in the 3D cell, as the guide says.
// The reference tool touches where a new machine's zero puts the stock's top, each tool touches its height higher
// or lower, and the wizard stores each height within the jog step; the guide's steps then give the samples' zero
// back. Tool 2 measured once more with the samples' zero in force gets the same height, counted from where the
// reference tool touched, and Enter on the last page finishes with it stored. Every tool change's prompt ("... -
// Press F5 to Continue") is answered with F5 through the X server where the keyboard is: in the wizard, in the jog
// pad, and in the editor of a program run afterwards. With WKAV_SCREENSHOTS naming a folder every page of the
// wizard and every prompt is pictured there, the screen's size in the name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "apps/ControlProgramMain.h"
#include "cellview/scene/HostCommands.h"
#include "cellview/window/CCNC3DFrame.h"
#include "cellview/window/CellWindow.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/machine/CToolLibrary.h"
#include "core/run/RunControl.h"
#include "dialogs/operating/CDlgJog.h"
#include "dialogs/setup/CDlgSetupCS.h"
#include "dialogs/setup/CListCS.h"
#include "dialogs/tools/CDlgTools.h"
#include "dialogs/tools/CListTools.h"
#include "dialogs/wizards/CWizardTool.h"
#include "platform/Profile.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/widgets/CODCheckBox.h"
#include "sim3d/CellSim/SimulatedCell.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/World.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/programs/ModalDialogQueue.h"
#include "tests/support/XDisplayApp.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("toolheights_tests"));

// Inches: the top of a new machine's stock, in machine Z with the reference tool in the spindle, as closely as the
// cell places the stock; and the smallest jog step (A), the last one each touch is made with.
constexpr double kStockTop = -4.1;
constexpr double kStockPlaced = 0.005;
constexpr double kStepA = 0.001;
// The direction keys of the jog pad.
constexpr int kDirectionKeys[] = {1070, 1072, 1073, 1074, 1075, 1078, 1080, 1082};

class ToolHeightWizard : public FirstStartFixture<> {
protected:
    ToolHeightWizard() : FirstStartFixture("toolheights") {}
    void TearDown() override
    {
        dialogs_.Stop();
        FirstStartFixture::TearDown();
        EXPECT_TRUE(dialogs_.Empty()) << "a dialog the test waited for never showed";
    }

    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram(ProgramId::Zormill));
        frame_ = app_->MainFrame();
        context_ = app_->Control()->Context();
        SetOperator(app_->Operator());
        app_->Operator()->SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
            boxes_.push_back(box.text);
            return DefaultAnswer(box);
        });
        pad_ = frame_->findChild<CDlgJog*>();
        ASSERT_NE(pad_, nullptr);
    }

    double Machine(int axis) const { return context_->axes[static_cast<std::size_t>(axis)].position.load(); }
    bool Moving() const { return GetMovingAxes(context_, 0xF) != 0; }

    // The 3D control was last sent the machine's Z (in tenths of a micrometre) and took it (its accepted values
    // count micrometres): a touch it found has been answered.
    bool CellTookZ() const
    {
        CCNC3DFrame* window = CellWindowFrame();
        sim3d::RenderWindow* render = window ? sim3d::findRenderWindow(window->Doc().Control()->renderWindow()) : nullptr;
        const sim3d::CellState* cell = render ? sim3d::CellStateOf(*render->context()) : nullptr;
        const long z = long(std::trunc(Machine(2) * CncAxisScales()[2]));
        return cell && cell->commandValues[2] == z && cell->axes.jointValues[1][2] == z / 10;
    }

    // The pad's direction key that moves the axes of the mask (negative: those going down).
    CODCheckBox* Key(std::uint32_t axes, std::uint32_t negative) const
    {
        for (int id : kDirectionKeys) {
            std::uint32_t a = 0, n = 0;
            pad_->CodeAxes(CDlgJog::CodeOfButton(id), a, n);
            if (a == axes && n == negative) return pad_->Button(id);
        }
        return nullptr;
    }
    void Choose(int control) { QTest::mouseClick(pad_->Button(control), Qt::LeftButton, {}, QPoint(5, 5)); }

    // A key held in continuous mode, fast, until the condition holds or the machine stops; then let go.
    void Hold(CODCheckBox* key, const std::function<bool()>& until)
    {
        ASSERT_NE(key, nullptr);
        Choose(CDlgJog::kContinuous);
        Choose(CDlgJog::kFast);
        QTest::mousePress(key, Qt::LeftButton, {}, QPoint(5, 5));
        const bool started = PumpUntil([this] { return Moving(); }, 20000);
        PumpUntil([&] { return until() || !Moving(); }, 60000);
        QTest::mouseRelease(key, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(started) << "the jog never started";
        ASSERT_TRUE(PumpUntil([this] { return !Moving() && CellTookZ(); }, 20000));
    }
    // One press of a key in the step mode chosen, until the machine stands and the cell has its Z.
    void Press(CODCheckBox* key)
    {
        QTest::mouseClick(key, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(PumpUntil([this] { return !Moving() && CellTookZ(); }, 20000));
    }
    // Raised one step of the mode, then down step by step until the pad holds the tool at the surface.
    void StepDownOntoTheSurface(int mode)
    {
        Choose(mode);
        Press(Key(0x4, 0));
        ASSERT_FALSE(pad_->HeldAtSurface()) << "raising frees the tool";
        for (int i = 0; i < 100 && !pad_->HeldAtSurface(); ++i) ASSERT_NO_FATAL_FAILURE(Press(Key(0x4, 0x4)));
        ASSERT_TRUE(pad_->HeldAtSurface());
    }
    // The touch as the guide has it made: fast down until the cell stops the tool on the stock, then closer with
    // steps B and A. The machine's Z where the tip rests, no more than step A above the top.
    double TouchDown()
    {
        EXPECT_TRUE(PumpUntil([this] { return pad_->JogActive(); }));
        const double from = Machine(2);
        Hold(Key(0x4, 0x4), [] { return false; });
        EXPECT_LT(Machine(2), from - 1) << "the tool came down";
        EXPECT_TRUE(pad_->HeldAtSurface()) << "the cell stopped the tool on the stock";
        StepDownOntoTheSurface(CDlgJog::kStepB);
        StepDownOntoTheSurface(CDlgJog::kStepA);
        return Machine(2);
    }

    // The user's hand through the X server: a click on a point of a widget (the window there takes the keyboard),
    // and a key pressed where the keyboard is.
    static void Xdotool(const std::string& words)
    {
        ASSERT_EQ(std::system(("xdotool " + words + " >/dev/null 2>&1").c_str()), 0) << words;
    }
    static void ClickOn(QWidget* widget, QPoint at)
    {
        const QPoint global = widget->mapToGlobal(at);
        Xdotool("mousemove " + std::to_string(global.x()) + " " + std::to_string(global.y()) + " click 1");
    }
    // The keys go to the widget: its window is the active one and the focus is in it, or, for a window, on none of
    // its controls (the wizard's button clicked is disabled while its tool change runs).
    static bool HasTheKeyboard(const QWidget* widget)
    {
        const QWidget* focus = QApplication::focusWidget();
        return widget->isActiveWindow() &&
               (focus ? focus == widget || widget->isAncestorOf(focus) : widget->isWindow());
    }
    // The prompt on the message bar answered as it says, with F5 pressed where the keyboard is: the keyboard in the
    // window `holder` (clicked first at `at`, unless it holds the keyboard already) when the key goes down. Pictured
    // as <shot>-prompt-<tag> just before.
    void PressF5AtThePrompt(QWidget* holder, QPoint at, const std::string& where, int shot, const char* tag)
    {
        // F5 goes down as soon as the prompt shows, as a user who has read it before presses it.
        ASSERT_TRUE(PumpUntil([this] { return frame_->MessageBar()->PauseShown(); })) << "no prompt";
        const QString prompt = frame_->MessageBar()->MessageButton()->Shown();
        prompts_.push_back(prompt.toStdString());
        EXPECT_TRUE(prompt.endsWith(" - Press F5 to Continue")) << prompt.toStdString();
        // At the prompt the Continue button takes the keyboard of the main window; the user's click takes it on.
        if (!HasTheKeyboard(holder)) {
            ASSERT_NO_FATAL_FAILURE(ClickOn(holder, at));
        }
        ASSERT_TRUE(PumpUntil([&] { return HasTheKeyboard(holder); }, 20000))
            << where << " did not take the keyboard";
        Shoot(shot, tag);
        ASSERT_NO_FATAL_FAILURE(Xdotool("key F5"));
        EXPECT_TRUE(PumpUntil([this] { return !frame_->MessageBar()->PauseShown(); }, 20000))
            << "F5 with the keyboard in " << where << " did not continue at \"" << prompt.toStdString() << "\"";
        if (frame_->MessageBar()->PauseShown()) frame_->MessageBar()->ContinueFromPause();
    }
    // The tool change a wizard page started with a click on its button, its prompt answered with F5 with the keyboard
    // in the wizard, or in the jog pad clicked meanwhile; then Next is offered.
    void ChangeTool(CWizardTool* wizard, int page, const char* button, bool keysInThePad = false)
    {
        auto* change = wizard->Page(page)->findChild<QPushButton*>(button);
        ASSERT_TRUE(PumpUntil([&] { return change->isVisible() && change->isEnabled(); }));
        ASSERT_NO_FATAL_FAILURE(ClickOn(change, change->rect().center()));
        if (keysInThePad) {
            ASSERT_NO_FATAL_FAILURE(
                PressF5AtThePrompt(pad_, QPoint(pad_->width() / 2, 4), "the jog pad", page, "prompt-pad"));
        } else {
            ASSERT_NO_FATAL_FAILURE(
                PressF5AtThePrompt(wizard, QPoint(wizard->width() / 2, 8), "the wizard", page, "prompt-wizard"));
        }
        ASSERT_TRUE(PumpUntil([&] { return !IsRunInProgress() && !DocumentInUse() && wizard->NextButton()->isEnabled(); }));
    }
    // On to the next page, which must be `page`.
    void Next(CWizardTool* wizard, int page)
    {
        wizard->NextButton()->click();
        ASSERT_EQ(wizard->ActivePageId(), page);
        Shoot(page);
    }
    // One tool measured from the tool list: inserted, touched onto the stock, its height stored. The height
    // shown on the last page and where the tip touched.
    struct Measured {
        double shown = 0, touched = 0;
    };
    Measured Measure(CWizardTool* wizard, int tool)
    {
        Measured result;
        auto* list = wizard->Page(267)->findChild<CListTools*>("1146");
        list->setCurrentRow(list->RowOfTool(tool));
        Next(wizard, 268);
        ChangeTool(wizard, 268, "1242");
        Next(wizard, 269);
        result.touched = TouchDown();
        Shoot(269, "touched");
        // Next clicked as the user clicks it: the wizard takes the keyboard from the jog pad.
        ClickOn(wizard->NextButton(), wizard->NextButton()->rect().center());
        EXPECT_TRUE(PumpUntil([&] { return wizard->ActivePageId() == 270; }, 20000));
        Shoot(270);
        result.shown = wizard->Page(270)->findChild<QLineEdit*>("1272")->text().toDouble();
        return result;
    }

    // The screen with the wizard on it, as <page>-<width>x<height>.png under tool-wizard.
    void Shoot(int page, const char* what = nullptr)
    {
        const char* folder = std::getenv("WKAV_SCREENSHOTS");
        if (!folder) return;
        QDir().mkpath(folder);
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        QScreen* screen = QGuiApplication::primaryScreen();
        const QString name = QString("%1/tool-wizard-%2%3-%4x%5.png")
                                 .arg(folder)
                                 .arg(page)
                                 .arg(what ? QString("-") + what : QString())
                                 .arg(screen->size().width())
                                 .arg(screen->size().height());
        screen->grabWindow(0).save(name);
    }

    CMainFrame* frame_ = nullptr;
    MachineContext* context_ = nullptr;
    CDlgJog* pad_ = nullptr;
    std::vector<std::string> boxes_;
    std::vector<std::string> prompts_;
    ModalDialogQueue dialogs_;
};

// Typed as the operator types into a field and leaves it, in the dialog once it is active.
void Type(QWidget& dialog, int id, const QString& text)
{
    auto* edit = dialog.findChild<QLineEdit*>(QString::number(id));
    ASSERT_NE(edit, nullptr) << "field " << id;
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
    edit->clearFocus();
    QCoreApplication::processEvents();
}

// A new end mill of 1/8 inch in the library dialog.
void DefineEndMill(CDlgTools& d, int tool, const char* height)
{
    d.List()->setCurrentRow(d.List()->RowOfTool(tool));
    auto* type = d.findChild<QComboBox*>(QString::number(CDlgTools::kType));
    ASSERT_NE(type, nullptr);
    type->setCurrentIndex(kToolEndMill);
    emit type->activated(kToolEndMill);
    Type(d, CDlgTools::kDescription, QString("Tool #%1").arg(tool));
    Type(d, CDlgTools::kDiameter, "0.125");
    Type(d, CDlgTools::kHeight, height);
    d.findChild<QSpinBox*>(QString::number(CDlgTools::kStation))->setValue(tool);
}

TEST_F(ToolHeightWizard, EachToolMeasuresItsHeightInTheCellAndTheSamplesZeroComesBack)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CToolLibrary* library = app_->ToolLibrary();

    // Tools 2 and 3, a quarter inch longer and shorter than the reference tool.
    dialogs_.On<CDlgTools>([](CDlgTools& d) {
        DefineEndMill(d, 2, "0.25");
        DefineEndMill(d, 3, "-0.25");
        d.findChild<QAbstractButton*>("1")->click();
    });
    ASSERT_TRUE(RunCommand(cmd::ToolLibrary));
    ASSERT_TRUE(PumpUntil([this] { return dialogs_.Empty() && !QApplication::activeModalWidget(); }));
    ASSERT_DOUBLE_EQ(library->GetTool(2).height, 0.25);
    ASSERT_DOUBLE_EQ(library->GetTool(3).height, -0.25);
    boxes_.clear();

    // The reference height: the reference tool in, over the stock and down onto its top.
    ASSERT_TRUE(RunCommand(cmd::ToolWizard));
    auto* wizard = frame_->findChild<CWizardTool*>();
    ASSERT_NE(wizard, nullptr);
    Shoot(262);
    Next(wizard, 263);
    Next(wizard, 264);
    ChangeTool(wizard, 264, "1242");
    Shoot(264, "inserted");
    Next(wizard, 265);
    ASSERT_TRUE(PumpUntil([this] { return pad_->JogActive(); }));
    Hold(Key(0x1, 0), [this] { return Machine(0) >= 3; });
    Hold(Key(0x2, 0x2), [this] { return Machine(1) <= -2; });
    ASSERT_GT(Machine(0), 1.6);
    ASSERT_LT(Machine(1), -1.1);
    const double reference = TouchDown();
    Shoot(265, "touched");
    EXPECT_NEAR(reference, kStockTop, kStockPlaced) << "the reference tool's tip rests on the stock, where the guide says";
    const double x = Machine(0), y = Machine(1);
    Next(wizard, 271);
    // Zero on every axis where the tip touched, X and Y as well as Z, as the page and the guide say.
    for (int axis : {0, 1, 2}) EXPECT_NEAR(context_->activeOffset[static_cast<std::size_t>(axis)], Machine(axis), 1e-9);
    ChangeTool(wizard, 271, "1277", true);
    Next(wizard, 266);
    Next(wizard, 267);

    // Tool 2 touches a quarter inch higher, tool 3 a quarter lower; each stores its height within the step.
    const Measured longer = Measure(wizard, 2);
    EXPECT_NEAR(longer.touched, reference + 0.25, kStepA + 1e-6);
    EXPECT_NEAR(longer.shown, 0.25, kStepA + 1e-6);
    wizard->Page(270)->findChild<QRadioButton*>("1276")->click();
    Next(wizard, 267);
    const Measured shorter = Measure(wizard, 3);
    EXPECT_NEAR(shorter.touched, reference - 0.25, kStepA + 1e-6);
    EXPECT_NEAR(shorter.shown, -0.25, kStepA + 1e-6);
    wizard->Page(270)->findChild<QRadioButton*>("1277")->click();
    wizard->FinishButton()->click();
    ASSERT_TRUE(PumpUntil([this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !frame_->findChild<CWizardTool*>();
    }));
    EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
    EXPECT_EQ(prompts_, (std::vector<std::string>{"Insert the Reference Tool now - Press F5 to Continue",
                                                  "Remove the Tool from the spindle now - Press F5 to Continue",
                                                  "Insert Tool 2 now - Press F5 to Continue",
                                                  "Insert Tool 3 now - Press F5 to Continue"}));
    CToolLibrary stored;
    ASSERT_TRUE(LoadToolLibrary(&stored, app_->ProgramIniPath()));
    // The page shows five decimals.
    EXPECT_NEAR(stored.GetTool(2).height, longer.shown, 1e-5);
    EXPECT_NEAR(stored.GetTool(3).height, shorter.shown, 1e-5);
    EXPECT_DOUBLE_EQ(Machine(0), x) << "the tool changes came back over the stock";
    EXPECT_DOUBLE_EQ(Machine(1), y);

    // The samples' zero back as the guide says: Setup, Coordinate Systems, Setup; Work CS chosen, Zero, Make
    // Active unless it is the active line already, OK. The work zero is the machine zero again.
    dialogs_.On<CDlgSetupCS>([](CDlgSetupCS& d) {
        CListCS* list = d.List();
        list->setCurrentRow(list->count() - 1);
        ASSERT_EQ(list->currentItem()->text(), "Work CS");
        d.findChild<QAbstractButton*>(QString::number(CDlgSetupCS::kZero))->click();
        if (auto* active = d.findChild<QAbstractButton*>(QString::number(CDlgSetupCS::kMakeActive)); active->isEnabled())
            active->click();
        d.findChild<QAbstractButton*>("1")->click();
    });
    ASSERT_TRUE(RunCommand(cmd::CoordSetup));
    ASSERT_TRUE(PumpUntil([this] { return dialogs_.Empty() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(context_->currentCoordSystem.load(), 0);
    EXPECT_EQ(context_->activeOffset[0], 0);
    EXPECT_EQ(context_->activeOffset[1], 0);
    EXPECT_NEAR(context_->activeOffset[2], library->GetTool(3).height, 1e-9) << "only the height of the tool in the spindle";

    // A program of the user's with two tool changes by hand, run with Ctrl+F5 from its window; at each prompt the
    // editor is clicked (the Continue button took the keyboard) and F5 pressed there.
    const auto path = app_->DocumentsFolder() / "two-tools.nc";
    std::ofstream(path, std::ios::binary) << "G20 G90\nM6 T2\nM6 T1\nM30\n";
    CMDIOwnerDrawChildWnd* window = frame_->OpenDocumentFile(path);
    ASSERT_NE(window, nullptr);
    QWidget* editor = window->Document()->View();
    const QPoint inside(editor->width() / 2, editor->height() / 2);
    ASSERT_NO_FATAL_FAILURE(ClickOn(editor, inside));
    ASSERT_TRUE(PumpUntil([&] { return HasTheKeyboard(editor); }, 20000)) << "the editor did not take the keyboard";
    prompts_.clear();
    // (Once Quick Run is offered for the program just opened: the menus catch up with it on their next update.)
    ASSERT_TRUE(PumpUntil([this] { return frame_->Commands().Action(cmd::QuickRun)->isEnabled(); }));
    ASSERT_NO_FATAL_FAILURE(Xdotool("key ctrl+F5"));
    for (int change = 0; change < 2; ++change)
        ASSERT_NO_FATAL_FAILURE(PressF5AtThePrompt(editor, inside, "the editor", change, "prompt-editor"));
    ASSERT_TRUE(PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); }));
    EXPECT_EQ(prompts_, (std::vector<std::string>{"Insert Tool 2 now - Press F5 to Continue",
                                                  "Insert Tool 1 now - Press F5 to Continue"}));
    EXPECT_EQ(context_->currentTool.load(), 1);

    // Tool 2 measured again with the samples' zero in force: its height counts from where the reference tool
    // touched, which the settings keep, so it is the height it had (a Z reading against the samples' zero would
    // be some 3.85 below it).
    EXPECT_NEAR(plat::Profile(app_->ProgramIniPath()).GetDouble("Tools", "ReferenceHeight", 0), reference, 1e-9);
    ASSERT_TRUE(RunCommand(cmd::ToolWizard));
    wizard = frame_->findChild<CWizardTool*>();
    ASSERT_NE(wizard, nullptr);
    wizard->Page(262)->findChild<QRadioButton*>("1270")->click();
    Next(wizard, 267);
    const Measured again = Measure(wizard, 2);
    EXPECT_NEAR(again.touched, longer.touched, kStepA + 1e-6);
    EXPECT_NEAR(again.shown, longer.shown, kStepA + 1e-6);
    // Enter where the keyboard is, the wizard's last page in front: Finish, the height stored without a question.
    ASSERT_TRUE(PumpUntil([&] { return HasTheKeyboard(wizard); }, 20000)) << "the wizard did not take the keyboard";
    boxes_.clear();
    ASSERT_NO_FATAL_FAILURE(Xdotool("key Return"));
    EXPECT_TRUE(PumpUntil([this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !frame_->findChild<CWizardTool*>();
    }, 20000)) << "Enter did not finish the wizard";
    EXPECT_TRUE(boxes_.empty()) << ::testing::PrintToString(boxes_);
    CToolLibrary finished;
    ASSERT_TRUE(LoadToolLibrary(&finished, app_->ProgramIniPath()));
    EXPECT_NEAR(finished.GetTool(2).height, again.shown, 1e-5);
}

}  // namespace

