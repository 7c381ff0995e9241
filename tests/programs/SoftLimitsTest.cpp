// Soft limits as a new user meets them, from a first start on the build tree's installation, in simulation:
// on both lathes Setup > Soft Limits takes the lathe's own limits back and every value within each axis's travel,
// refuses values beyond it and a limit the slide stands beyond, and lathe-turn.nc runs after every OK; on the mills
// a run stopped by a soft limit marks the line of the refused move in the editor and Machine Info, and a run
// started at a line asks its wrong-position question on that line. With Enable Soft Limits unticked the simulated
// machine keeps its travel on the lathes and the Zormill alike: a run and a continuous jog stop at the end, the next
// run waits until the machine is jogged back, and then it runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "apps/ControlProgramMain.h"
#include "core/context/MachineContext.h"
#include "core/controllers/SimClock.h"
#include "core/controllers/TestController.h"
#include "core/machine/CControl.h"
#include "core/machine/MachineConfig.h"
#include "core/run/MachinePoll.h"
#include "core/run/RunControl.h"
#include "core/testing/RecordingOperator.h"
#include "dialogs/commands/OperatingCommands.h"
#include "dialogs/operating/CDlgJog.h"
#include "dialogs/setup/CDlgSetupCS.h"
#include "dialogs/setup/CDlgSoftLimits.h"
#include "dialogs/setup/CListCS.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/displays/CMachineInfoView.h"
#include "shell/documents/CDlgRunStart.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/editor/EditorControl.h"
#include "shell/widgets/CODCheckBox.h"
#include "tests/programs/FastClock.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/programs/ModalDialogQueue.h"
#include "tests/support/XDisplayApp.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("softlimits_tests"));

const char* const kOutside = "The machine position currently exceeds one or more Soft Limits.\nSoft Limits cannot be "
                             "enabled until you are within the Soft Limits.";
const char* const kRefusedMove = "Motion Exceeds Soft Limits!\nCorrect program, or change or disable Soft Limits.";

// The edits of a row of Setup Soft Limits (axis 0 is Z and axis 1 is X on a lathe).
int NegativeField(int axis) { return CDlgSoftLimits::kNegative[static_cast<size_t>(axis)]; }
int PositiveField(int axis) { return CDlgSoftLimits::kPositive[static_cast<size_t>(axis)]; }

// Typed as the operator types into a field and leaves it: into the dialog with the keyboard (a field of a window
// that is not active takes no focus, so leaving it would check nothing).
void Type(QWidget& dialog, int id, const QString& text)
{
    auto* edit = dialog.findChild<QLineEdit*>(QString::number(id));
    ASSERT_NE(edit, nullptr) << "field " << id;
    if (!dialog.isActiveWindow()) {
        dialog.activateWindow();
        ASSERT_TRUE(PumpUntil([&dialog] { return dialog.isActiveWindow(); }, 10000)) << "the dialog never came active";
    }
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
    edit->clearFocus();
    QCoreApplication::processEvents();
}

void Click(QWidget& dialog, int id)
{
    auto* button = dialog.findChild<QAbstractButton*>(QString::number(id));
    ASSERT_NE(button, nullptr) << "button " << id;
    button->click();
}

std::string Range(double low, double high, const char* field)
{
    return QString("Please enter a number between %1 and %2.\n\nField: %3").arg(low).arg(high).arg(field).toStdString();
}

class SoftLimits : public FirstStartFixture<::testing::TestWithParam<ProgramId>> {
protected:
    SoftLimits() : FirstStartFixture("softlimits") {}
    void TearDown() override
    {
        dialogs_.Stop();
        EndProgram();
        GetSimClock().Reset(nullptr);
        FirstStartFixture::TearDown();
        EXPECT_TRUE(dialogs_.Empty()) << "a dialog the test waited for never showed";
    }

    void Start(ProgramId program)
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram(program));
        frame_ = app_->MainFrame();
        context_ = app_->Control()->Context();
        SetOperator(app_->Operator());
        app_->Operator()->SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
            boxes_.push_back(box.text);
            if (onBox_) onBox_();
            return DefaultAnswer(box);
        });
        frame_->runStartAnswer = [this](RunStartChoice& choice) {
            choice.startLine = startLine_;
            return true;
        };
        // The samples turn and cut for minutes: here they go by forty times as fast.
        GetSimClock().Reset(&fast_);
    }
    template <class T>
    void OnDialog(std::function<void(T&)> act)
    {
        dialogs_.On<T>(std::move(act));
    }
    // Setup > Soft Limits met by `act`; true once the dialog has come and gone.
    bool SetUpSoftLimits(std::function<void(CDlgSoftLimits&)> act)
    {
        OnDialog<CDlgSoftLimits>(std::move(act));
        return RunCommand(cmd::SoftLimits) && dialogs_.Empty();
    }
    CNCDoc* Open(const std::string& sample) { return OpenFile(app_->DocumentsFolder() / "Samples" / sample); }
    // A program of the user's own, written into the documents folder and opened.
    CNCDoc* OpenText(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = app_->DocumentsFolder() / name;
        std::ofstream(path, std::ios::binary) << text;
        return OpenFile(path);
    }
    CNCDoc* OpenFile(const std::filesystem::path& path)
    {
        CMDIOwnerDrawChildWnd* window = frame_->OpenDocumentFile(path);
        if (!window) return nullptr;
        frame_->Client()->setActiveSubWindow(window);
        QCoreApplication::processEvents();
        return window->Document();
    }
    // The active program run from the Program menu to its end: the texts of its message boxes.
    std::vector<std::string> RunToTheEnd()
    {
        boxes_.clear();
        if (!RunCommand(cmd::RunContinue)) return {"the run command was not there"};
        if (!PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); }, 120000)) return {"the run did not end"};
        return boxes_;
    }
    double Machine(int axis)
    {
        double position[kMaxAxes] = {};
        GetMachinePosition(context_, position);
        return position[axis];
    }
    // The line the editor marks and Machine Info's block and middle program line (both 1-based), once Machine
    // Info (which the machine poll brings up to date) shows the line the editor marks.
    struct ShownLine {
        int editor = -1;
        QString block, programLine;
    };
    ShownLine LineShown(CNCDoc* doc)
    {
        ShownLine shown;
        PumpUntil([&] {
            shown.editor = doc->View()->RunningLine() + 1;
            shown.block = frame_->MachineInfo()->CellValue(6).trimmed();
            return shown.block == QString::number(shown.editor);
        }, 3000);
        shown.programLine = frame_->MachineInfo()->ProgramLines()[1].trimmed();
        return shown;
    }
    // Unticks Enable Soft Limits in Setup > Soft Limits.
    bool Untick()
    {
        return SetUpSoftLimits([](CDlgSoftLimits& d) {
            auto* enable = d.findChild<QCheckBox*>(QString::number(CDlgSoftLimits::kEnable));
            ASSERT_NE(enable, nullptr);
            if (enable->isChecked()) enable->click();
            Click(d, 1);
        });
    }
    // The pad's arrow that jogs the axis in the direction, pressed (true) or let go.
    void Arrow(int axis, bool negative, bool press)
    {
        CDlgJog* pad = JogPadOf(*app_);
        ASSERT_NE(pad, nullptr);
        for (int id = 1070; id <= 1082; ++id) {
            CODCheckBox* button = pad->Button(id);
            std::uint32_t axes = 0, negatives = 0;
            pad->CodeAxes(CDlgJog::CodeOfButton(id), axes, negatives);
            if (!button || axes != (1u << axis) || (negatives != 0) != negative) continue;
            if (press)
                QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
            else
                QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
            return;
        }
        FAIL() << "no arrow for axis " << axis;
    }
    void PadButton(int id)
    {
        CDlgJog* pad = JogPadOf(*app_);
        ASSERT_NE(pad, nullptr);
        QTest::mouseClick(pad->Button(id), Qt::LeftButton, {}, QPoint(5, 5));
    }
    bool Still()
    {
        return PumpUntil([this] { return GetMovingAxes(context_, 0x7) == 0; }, 30000);
    }
    // Steps of C back from the positive end, as many as it takes the switch there to open.
    void StepBack(int axis)
    {
        ASSERT_NO_FATAL_FAILURE(PadButton(CDlgJog::kStepC));
        for (int step = 0; step < 5 && context_->limitAxes.load() != 0; ++step) {
            const double from = Machine(axis);
            ASSERT_NO_FATAL_FAILURE(Arrow(axis, true, true));
            ASSERT_NO_FATAL_FAILURE(Arrow(axis, true, false));
            ASSERT_TRUE(PumpUntil(
                [&] { return GetMovingAxes(context_, 0x7) == 0 && Machine(axis) < from - 0.05; }, 30000));
            PumpUntil([this] { return context_->limitAxes.load() == 0; }, 300);
        }
        ASSERT_EQ(context_->limitAxes.load(), 0) << "the switch opened";
    }
    // With Enable Soft Limits unticked the machine keeps its travel: a run past the positive end of the axis (the
    // program `past`) stops there saying so, the next run is refused until the machine is jogged back, a
    // continuous jog towards the end stops at it by itself, and the program `inside` then runs. In real time from
    // here: a poll of the machine covers what it covers on the user's screen, and the run or jog stops on the poll
    // after the switch closes; "at the end" is on it or past it by no more than two polls' travel (a loaded
    // screen may answer a poll late), never the stroke.
    void KeepsItsTravelUnticked(int axis, double end, const std::string& past, const std::string& inside)
    {
        ASSERT_FALSE(context_->flags.load() & kFlagSoftLimits);
        GetSimClock().Reset(nullptr);
        GetSimClock().Start();
        const auto twoPolls = [](double feed) {
            return feed / 60 * 2 * std::chrono::duration<double>(MachinePoll::kPeriod).count();
        };
        ASSERT_NE(OpenText("past-the-end.nc", past), nullptr);
        EXPECT_EQ(RunToTheEnd(), std::vector<std::string>{"Software Limit hit"});
        EXPECT_GE(Machine(axis), end);
        EXPECT_LE(Machine(axis), end + twoPolls(context_->rapidFeed));
        Settled(ProgramNameOf(GetParam()) + QString("-unticked-limit-hit"));
        EXPECT_EQ(RunToTheEnd(), std::vector<std::string>{"LIMIT HIT!  Move away before running."});

        // Further on is refused; back a step goes.
        ASSERT_NO_FATAL_FAILURE(PadButton(CDlgJog::kContinuous));
        ASSERT_NO_FATAL_FAILURE(PadButton(CDlgJog::kFast));
        const double stopped = Machine(axis);
        ASSERT_NO_FATAL_FAILURE(Arrow(axis, false, true));
        PumpUntil([] { return false; }, 300);
        ASSERT_NO_FATAL_FAILURE(Arrow(axis, false, false));
        EXPECT_EQ(Machine(axis), stopped);
        EXPECT_TRUE(JogPadOf(*app_)->LimitNotice().startsWith("Positive Limit Hit"))
            << JogPadOf(*app_)->LimitNotice().toStdString();
        ASSERT_NO_FATAL_FAILURE(StepBack(axis));

        // A continuous jog held towards the end stops at the switch, not at the end of the stroke.
        ASSERT_NO_FATAL_FAILURE(PadButton(CDlgJog::kContinuous));
        ASSERT_NO_FATAL_FAILURE(PadButton(CDlgJog::kFast));
        const double from = Machine(axis);
        ASSERT_NO_FATAL_FAILURE(Arrow(axis, false, true));
        ASSERT_TRUE(PumpUntil([&] { return Machine(axis) > from + 0.01; }, 30000));
        EXPECT_TRUE(Still());
        ASSERT_NO_FATAL_FAILURE(Arrow(axis, false, false));
        EXPECT_GE(Machine(axis), end);
        EXPECT_LE(Machine(axis), end + twoPolls(JogPadOf(*app_)->Values().speeds[2]));
        EXPECT_NE(context_->limitAxes.load(), 0);
        Settled(ProgramNameOf(GetParam()) + QString("-unticked-jog-stop"));
        ASSERT_NO_FATAL_FAILURE(StepBack(axis));

        // KeyPad gives the keyboard back (a run waits for the keyboard jog to end), and the program runs.
        ASSERT_NO_FATAL_FAILURE(PadButton(CDlgJog::kKeyPad));
        ASSERT_TRUE(PumpUntil([this] { return !JogPadOf(*app_)->JogActive(); }, 3000));
        ASSERT_NE(OpenText("inside.nc", inside), nullptr);
        EXPECT_EQ(RunToTheEnd(), std::vector<std::string>{"Normal Program Stop"});
    }
    // The screen once the readouts have caught up with the machine's last poll.
    static void Settled(const QString& name)
    {
        if (!std::getenv("WKAV_SCREENSHOTS")) return;
        PumpUntil([] { return false; }, 500);
        Shoot(name);
    }
    // The whole screen as the user sees it, when WKAV_SCREENSHOTS names a folder (scripts/screenshots.sh).
    static void Shoot(const QString& name)
    {
        const char* folder = std::getenv("WKAV_SCREENSHOTS");
        if (!folder) return;
        QDir().mkpath(folder);
        QCoreApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString("%1/%2.png").arg(folder, name));
    }

    FastClock fast_{40};
    CMainFrame* frame_ = nullptr;
    MachineContext* context_ = nullptr;
    std::vector<std::string> boxes_;
    std::function<void()> onBox_;
    ModalDialogQueue dialogs_;
    int startLine_ = 1;
};

using LatheSoftLimits = SoftLimits;

// The lathes home at the positive end of each axis (Z 1, X 3) and travel their Stroke from there: Z -7 .. 1 and
// X -1 .. 3, within which their own limits (Z -6 .. 1, X -0.5 .. 3) lie.
TEST_P(LatheSoftLimits, TheLathesOwnLimitsAreTakenBackAndNoOkLocksTheMachine)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    const QString program = ProgramNameOf(GetParam());
    const AxisRecord& z = context_->axes[0];
    const AxisRecord& x = context_->axes[1];
    ASSERT_EQ(z.letter, 'Z');
    ASSERT_EQ(x.letter, 'X');
    EXPECT_EQ(z.softLimitNeg, -6);
    EXPECT_EQ(z.softLimitPos, 1);
    EXPECT_EQ(x.softLimitNeg, -0.5);
    EXPECT_EQ(x.softLimitPos, 3);
    ASSERT_TRUE(context_->flags.load() & kFlagSoftLimits) << "a new machine has its soft limits enabled";
    ASSERT_NE(Open("lathe-turn.nc"), nullptr);

    // Each end of the travel is taken, a value beyond it refused with the field's range; then the lathe's own
    // limits are typed back.
    struct Case {
        int field;
        const char* beyond;
        const char* end;
        std::string refusal;
    };
    const Case cases[] = {
        {NegativeField(0), "-7.5", "-7", Range(-7, 1, "Z")},
        {PositiveField(0), "1.5", "1", Range(-7, 1, "Z")},
        {NegativeField(1), "-1.5", "-1", Range(-1, 3, "X")},
        {PositiveField(1), "3.5", "3", Range(-1, 3, "X")},
    };
    ASSERT_TRUE(SetUpSoftLimits([&](CDlgSoftLimits& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.beyond);
            boxes_.clear();
            Type(d, c.field, c.beyond);
            EXPECT_EQ(boxes_, std::vector<std::string>{c.refusal});
            boxes_.clear();
            Type(d, c.field, c.end);
            EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        }
        for (const auto& [field, value] : {std::pair{NegativeField(0), "-6"}, std::pair{PositiveField(0), "1"},
                                           std::pair{NegativeField(1), "-0.5"}, std::pair{PositiveField(1), "3"}})
            Type(d, field, value);
        Shoot(program + "-soft-limits");
        boxes_.clear();
        Click(d, 1);
        EXPECT_FALSE(d.isVisible()) << "OK left the dialog open";
        if (d.isVisible()) d.reject();
    }));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(z.softLimitNeg, -6);
    EXPECT_EQ(z.softLimitPos, 1);
    EXPECT_EQ(x.softLimitNeg, -0.5);
    EXPECT_EQ(x.softLimitPos, 3);
    EXPECT_EQ(RunToTheEnd(), std::vector<std::string>{"Normal Program Stop"});

    // X Positive to 2.5 and back to 3: the sample runs to its end after each.
    for (const char* positive : {"2.5", "3"}) {
        SCOPED_TRACE(positive);
        ASSERT_TRUE(SetUpSoftLimits([positive](CDlgSoftLimits& d) {
            Type(d, PositiveField(1), positive);
            Click(d, 1);
        }));
        EXPECT_EQ(x.softLimitPos, std::stod(positive));
        EXPECT_EQ(RunToTheEnd(), std::vector<std::string>{"Normal Program Stop"});
    }

    // X Positive 0 with the slide beyond it: refused while the limits are enabled (the dialog stays; Cancel).
    ASSERT_GT(Machine(1), 1.0) << "the sample leaves the slide out at X 1.5";
    boxes_.clear();
    ASSERT_TRUE(SetUpSoftLimits([](CDlgSoftLimits& d) {
        Type(d, PositiveField(1), "0");
        Click(d, 1);
        EXPECT_TRUE(d.isVisible());
        Click(d, 2);
    }));
    EXPECT_EQ(boxes_, std::vector<std::string>{kOutside});
    EXPECT_EQ(x.softLimitPos, 3);
    EXPECT_TRUE(context_->flags.load() & kFlagSoftLimits);

    // Started again, the program INI the lathe wrote reads as it was left, and its limits are taken back again.
    EndProgram();
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    const AxisRecord& again = context_->axes[1];
    EXPECT_EQ(context_->axes[0].softLimitNeg, -6);
    EXPECT_EQ(context_->axes[0].softLimitPos, 1);
    EXPECT_EQ(again.softLimitNeg, -0.5);
    EXPECT_EQ(again.softLimitPos, 3);
    boxes_.clear();
    ASSERT_TRUE(SetUpSoftLimits([](CDlgSoftLimits& d) {
        Type(d, PositiveField(1), "2.5");
        Type(d, PositiveField(1), "3");
        Click(d, 1);
    }));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(again.softLimitPos, 3);

    // Unticked, the tick is read back so after a restart, and X still stops at its end.
    ASSERT_TRUE(Untick());
    EXPECT_FALSE(context_->flags.load() & kFlagSoftLimits);
    EndProgram();
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    EXPECT_FALSE(context_->flags.load() & kFlagSoftLimits) << "unticked after a restart";
    KeepsItsTravelUnticked(1, 3, "G0 X20\nM30\n", "G0 X1\nM30\n");
}

INSTANTIATE_TEST_SUITE_P(BothLathes, LatheSoftLimits, ::testing::Values(ProgramId::Zorlathe, ProgramId::Kavlathe),
                         [](const auto& info) { return std::string(ProgramNameOf(info.param)); });

using MillSoftLimits = SoftLimits;

// pocket.nc on the Zormill: a soft Z limit above its first cut stops it at the cut (line 9), not at M3 (line 8);
// with G54 at X 0.5 Y 0.5 its last move (line 30) is refused, not M5 (line 29). The editor and Machine Info show the
// refused line while the stop text is on the screen, and the editor stays there.
TEST_P(MillSoftLimits, AStopAtASoftLimitMarksTheRefusedLine)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    CNCDoc* doc = Open("pocket.nc");
    ASSERT_NE(doc, nullptr);
    ShownLine atTheBox;
    int stops = 0;
    onBox_ = [&] {
        atTheBox = LineShown(doc);
        Shoot(QString("zormill-soft-limit-stop-%1").arg(++stops));
    };
    const auto stopsAt = [&](int line, const char* text) {
        const std::vector<std::string> boxes = RunToTheEnd();
        EXPECT_EQ(boxes, std::vector<std::string>{kRefusedMove});
        EXPECT_EQ(atTheBox.editor, line);
        EXPECT_EQ(atTheBox.block, QString::number(line));
        EXPECT_EQ(atTheBox.programLine, QString("%1 %2").arg(line).arg(text));
        int caret = -1, column = -1;
        doc->View()->getCursorPosition(&caret, &column);
        EXPECT_EQ(caret + 1, line);
        EXPECT_EQ(frame_->MachineInfo()->CellValue(6).trimmed(), QString::number(line));
    };

    ASSERT_TRUE(SetUpSoftLimits([](CDlgSoftLimits& d) {
        Type(d, NegativeField(2), "-4.2");
        Shoot("zormill-soft-limits");
        Click(d, 1);
    }));
    {
        SCOPED_TRACE("Z limit");
        stopsAt(9, "G1 Z-4.225 F5");
    }

    ASSERT_TRUE(SetUpSoftLimits([](CDlgSoftLimits& d) {
        Type(d, NegativeField(2), "-6");
        Click(d, 1);
    }));
    OnDialog<CDlgSetupCS>([](CDlgSetupCS& d) {
        d.List()->setCurrentRow(0);
        Type(d, CDlgSetupCS::kFieldX, "0.5");
        Type(d, CDlgSetupCS::kFieldY, "0.5");
        Click(d, CDlgSetupCS::kMakeActive);
        Shoot("zormill-g54");
        Click(d, 1);
    });
    ASSERT_TRUE(RunCommand(cmd::CoordSetup));
    ASSERT_TRUE(PumpUntil([this] { return dialogs_.Empty() && !QApplication::activeModalWidget(); }));
    ASSERT_EQ(context_->currentCoordSystem.load(), 1);
    {
        SCOPED_TRACE("G54");
        stopsAt(30, "G0 X0 Y0");
    }
    onBox_ = nullptr;

    // Unticked, the machine keeps its X travel of 6 inches: the moves a new user tried stop at its end.
    ASSERT_TRUE(Untick());
    KeepsItsTravelUnticked(0, 6, "G0 X5\nG0 X10\nG0 X15\nM30\n", "G0 X3\nM30\n");
}

INSTANTIATE_TEST_SUITE_P(Zormill, MillSoftLimits, ::testing::Values(ProgramId::Zormill),
                         [](const auto& info) { return std::string(ProgramNameOf(info.param)); });

using MillStartLine = SoftLimits;

// pocket.nc started at line 19 on the Kavmill, with the machine where a first start leaves it: the wrong-position
// question is asked with line 19 marked in the editor and shown in Machine Info.
TEST_P(MillStartLine, TheWrongPositionQuestionStandsOnTheStartLine)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    startLine_ = 19;
    CNCDoc* doc = Open("pocket.nc");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(RunCommand(cmd::RunContinue));
    ASSERT_TRUE(PumpUntil([this] { return frame_->MessageBar()->PauseShown(); }, 60000));
    EXPECT_TRUE(frame_->MessageBar()->MessageButton()->Shown().startsWith("The machine is in wrong position"))
        << frame_->MessageBar()->MessageButton()->Shown().toStdString();
    const ShownLine shown = LineShown(doc);
    Shoot("kavmill-start-line-question");
    EXPECT_EQ(shown.editor, 19);
    EXPECT_EQ(shown.block, "19");
    EXPECT_EQ(shown.programLine, "19 G1 X3.375");
    ASSERT_TRUE(RunCommand(cmd::Stop));
    ASSERT_TRUE(PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); }, 60000));
}

INSTANTIATE_TEST_SUITE_P(Kavmill, MillStartLine, ::testing::Values(ProgramId::Kavmill),
                         [](const auto& info) { return std::string(ProgramNameOf(info.param)); });

}  // namespace
