// What Zormill says to a new user, started as the user starts it (the build tree's installation, a first
// start, simulation) under a virtual X server, with the program's own message boxes on the screen: every box
// carries the program's title and an icon that fits; a refused entry names its field; a jog that a limit stops
// says so; the help window closes with Esc and Ctrl+W; System Info... starts the system information program.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "apps/ControlProgramMain.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "dialogs/operating/CDlgJog.h"
#include "shell/app/CDlgAbout.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CHelpWindow.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/documents/CDlgRunStart.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/widgets/CODCheckBox.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/support/XDisplayApp.h"
#include "verify/mill/SolidEngine.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("programwords_tests"));

struct SeenBox {
    QString title;
    QMessageBox::Icon icon;
    QString text;
    int width;
};

// Answers the modal windows as they come up, the way a user does: a message box is read and closed with its
// default button; another dialog goes to the test's hand.
class ModalHand : public QObject {
public:
    ModalHand()
    {
        connect(&timer_, &QTimer::timeout, this, &ModalHand::Look);
        timer_.start(30);
    }
    std::vector<SeenBox> boxes;
    std::function<void(QWidget*)> onDialog;

    // The first box whose text starts so, once it was shown.
    const SeenBox* Box(const QString& start) const
    {
        for (const SeenBox& box : boxes)
            if (box.text.startsWith(start)) return &box;
        return nullptr;
    }

private:
    void Look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == handled_) return;
        handled_ = modal;
        // The answer goes after this look: a box it brings up runs its own loop, in which the timer must look
        // again.
        QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(modal)] {
            handled_ = nullptr;
            if (!window || !window->isVisible()) return;
            if (auto* box = qobject_cast<QMessageBox*>(window.data())) {
                boxes.push_back({box->windowTitle(), box->icon(), box->text(), box->width()});
                QAbstractButton* answer = box->defaultButton() ? box->defaultButton() : box->buttons().front();
                answer->click();
            } else if (onDialog) {
                onDialog(window);
            }
        });
    }
    QTimer timer_;
    QPointer<QWidget> handled_;
};

class ProgramWords : public FirstStartFixture<> {
protected:
    ProgramWords() : FirstStartFixture("programwords") {}
    void SetUp() override
    {
        FirstStartFixture::SetUp();
        if (HasFatalFailure()) return;
        // The program's own operator: its boxes come up on the screen.
        env_.installOperator = true;
        SolidEngine::SetLibraryPath((env_.programFolder / "libpreview.so").string());
        ASSERT_NO_FATAL_FAILURE(StartProgram(ProgramId::Zormill));
        frame_ = app_->MainFrame();
        frame_->runStartAnswer = [](RunStartChoice&) { return true; };
        title_ = QString::fromStdString(app_->Title());
    }
    // Runs a program from the Program menu and waits for the box that ends it.
    void RunUntilBox(const std::string& text, const QString& box, const std::function<void()>& meanwhile = {})
    {
        const auto path = root_ / "part.nc";
        std::ofstream(path, std::ios::binary) << text;
        CMDIOwnerDrawChildWnd* window = frame_->OpenDocumentFile(path);
        ASSERT_NE(window, nullptr);
        frame_->Commands().UpdateAll();
        ASSERT_TRUE(frame_->Commands().Execute(cmd::RunContinue));
        if (meanwhile) meanwhile();
        PumpUntil([&] { return hand_.Box(box) != nullptr; });
        PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); }, 10000);
        window->Document()->SetModifiedFlag(false);
        window->close();
    }
    CDlgJog* JogPad() const
    {
        return static_cast<CJogBar*>(frame_->DockingBar(CMainFrame::Docking::Jog))->Pad();
    }

    ModalHand hand_;  // answers from the first start's notice on
    CMainFrame* frame_ = nullptr;
    QString title_;
};

TEST_F(ProgramWords, EveryMessageBoxCarriesTheTitleAndAFittingIcon)
{
    // The run's ends, the start-up's notice and a refused entry: each box the program's and with its icon.
    RunUntilBox("G90 G0 X0.5\nG1 X1 F60\nM30\n", "Normal Program Stop");
    RunUntilBox("G90 G1 X3 F2\nM30\n", "Operator Requested Stop", [this] {
        PumpUntil([] { return IsRunInProgress(); });
        frame_->Commands().Execute(cmd::Stop);
    });
    RunUntilBox("G90 G0 X20\nM30\n", "Motion Exceeds Soft Limits!");
    // A character the expression reader does not know, typed into Go To Position: OK is refused with a box
    // that names the field.
    int looks = 0;
    hand_.onDialog = [&looks](QWidget* dialog) {
        auto* x = dialog->findChild<QLineEdit*>("1021");
        auto* go = dialog->findChild<QPushButton*>("1");
        if (!x || !go) return;
        if (looks++ == 0) {
            x->setText("2@3");
            go->click();
        } else {
            static_cast<QDialog*>(dialog)->reject();
        }
    };
    frame_->Commands().Execute(cmd::GoToPosition);
    hand_.onDialog = nullptr;
    const SeenBox* first = hand_.Box("The initialization was finished successfully!");
    const SeenBox* normal = hand_.Box("Normal Program Stop");
    const SeenBox* stopped = hand_.Box("Operator Requested Stop");
    const SeenBox* limits = hand_.Box("Motion Exceeds Soft Limits!");
    const SeenBox* invalid = hand_.Box("Invalid Character");

    const struct {
        const char* name;
        const SeenBox* box;
        QMessageBox::Icon icon;
    } expected[] = {
        {"first start", first, QMessageBox::Information},
        {"normal end", normal, QMessageBox::Information},
        {"operator's stop", stopped, QMessageBox::Information},
        {"soft limits", limits, QMessageBox::Warning},
        {"invalid character", invalid, QMessageBox::Warning},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(e.box, nullptr) << "no box came up";
        EXPECT_EQ(e.box->title.toStdString(), title_.toStdString());
        EXPECT_EQ(e.box->icon, e.icon) << e.box->text.toStdString();
        // However short its text, a box is wide enough for a window manager to show its whole title.
        EXPECT_GE(e.box->width, QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title_) + 100);
    }
    EXPECT_TRUE(invalid->text.endsWith("Field: X")) << invalid->text.toStdString();
    // A question is asked with the question mark.
    MessageBoxRequest ask{"Are you sure you want to change the Mode?", {}, MsgButtons::YesNo, MsgIcon::None, 1};
    EXPECT_EQ(ShellOperator::IconOf(ask), MsgIcon::Question);
}

TEST_F(ProgramWords, AJogStoppedByALimitSaysSo)
{
    CDlgJog* pad = JogPad();
    CDlgMsg* bar = frame_->MessageBar();
    const QString idle = bar->MessageButton()->Shown();
    // In simulation the soft limits act as the limit switches: Y travels from 0 down to -6, so a continuous
    // jog Y+ runs into the switch at once.
    QTest::mouseClick(pad->Button(CDlgJog::kContinuous), Qt::LeftButton);
    CODCheckBox* yPlus = pad->Button(1080);
    ASSERT_NE(yPlus, nullptr);
    QTest::mousePress(yPlus, Qt::LeftButton);
    EXPECT_TRUE(PumpUntil([&] { return bar->MessageButton()->Shown() == "Positive Limit Hit (Y)"; },
                        10000))
        << bar->MessageButton()->Shown().toStdString();
    QTest::mouseRelease(yPlus, Qt::LeftButton);
    MachineContext* context = app_->Control()->Context();
    PumpUntil([&] { return GetMovingAxes(context, 7) == 0; }, 10000);
    // Away from the switch the jog goes freely, and the word goes.
    CODCheckBox* yMinus = pad->Button(1082);
    QTest::mousePress(yMinus, Qt::LeftButton);
    PumpUntil([&] { return bar->MessageButton()->Shown() == idle; }, 10000);
    QTest::mouseRelease(yMinus, Qt::LeftButton);
    EXPECT_EQ(bar->MessageButton()->Shown(), idle);

    // A homed machine keeps its soft limits: X stands at its lower limit, 0, and a step X- is refused with
    // the system's words.
    PumpUntil([&] { return GetMovingAxes(context, 7) == 0; }, 10000);
    SetMachineFlags(context, kFlagHomed | kFlagSoftLimits, 1);  // as Set/Check Home leaves it
    QTest::mouseClick(pad->Button(CDlgJog::kStepC), Qt::LeftButton);
    CODCheckBox* xMinus = pad->Button(1078);
    QTest::mouseClick(xMinus, Qt::LeftButton);
    EXPECT_TRUE(PumpUntil([&] { return bar->MessageButton()->Shown() == "Motion Exceeds Soft Limits!"; },
                        10000))
        << bar->MessageButton()->Shown().toStdString();
}

TEST_F(ProgramWords, HelpWindowClosesWithEscAndCtrlW)
{
    for (const QKeyCombination keys : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        frame_->Commands().Execute(cmd::Help);
        CHelpWindow* help = frame_->HelpWindow();
        ASSERT_TRUE(PumpUntil([help] { return help->isVisible(); }, 5000));
        help->activateWindow();
        QCoreApplication::processEvents();
        QTest::keyClick(help->Browser(), keys.key(), keys.keyboardModifiers().toInt() ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_TRUE(PumpUntil([help] { return !help->isVisible(); }, 5000))
            << QKeySequence(keys).toString().toStdString();
    }
}

TEST_F(ProgramWords, SystemInfoStartsTheSystemInformationProgram)
{
    // A system information program on the search path that leaves a mark when it starts.
    const std::filesystem::path bin = root_ / "bin";
    std::filesystem::create_directories(bin);
    const std::filesystem::path mark = root_ / "started";
    {
        std::ofstream script(bin / "hardinfo");
        script << "#!/bin/sh\n/usr/bin/touch '" << mark.string() << "'\n";
    }
    std::filesystem::permissions(bin / "hardinfo", std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin.string()));
    bool enabled = false;
    hand_.onDialog = [&enabled](QWidget* dialog) {
        if (auto* info = dialog->findChild<QPushButton*>("1503")) {
            enabled = info->isEnabled();
            info->click();
            static_cast<QDialog*>(dialog)->accept();
        }
    };
    frame_->Commands().Execute(cmd::About);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(mark); }, 10000));
    // Without one the button says so, greyed, instead of doing nothing.
    std::filesystem::remove(bin / "hardinfo");
    {
        CDlgAbout about(title_, "1.0", frame_);
        EXPECT_FALSE(about.SystemInfoButton()->isEnabled());
        EXPECT_FALSE(about.SystemInfoButton()->toolTip().isEmpty());
    }
    hand_.onDialog = nullptr;
    qputenv("PATH", path);
}

}  // namespace
