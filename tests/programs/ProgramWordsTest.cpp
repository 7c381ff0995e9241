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
#include "tests/support/XDisplayApp.h"
#include "verify/SolidEngine.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("programwords_tests"));

struct SeenBox {
    QString title;
    QMessageBox::Icon icon;
    QString text;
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
                boxes.push_back({box->windowTitle(), box->icon(), box->text()});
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

bool PumpFor(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class ProgramWords : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(XDisplayApp::Get(), nullptr) << XDisplayApp::kNoDisplay;
        char pattern[] = "/tmp/programwords-XXXXXX";
        root_ = mkdtemp(pattern);
        ShellEnvironment env;
        env.programFolder = std::filesystem::path(WKAV_BINARY_DIR) / "apps";
        env.roots.commonFiles = std::filesystem::path(WKAV_BINARY_DIR) / "share";
        env.roots.userData = root_ / "data";
        env.roots.userDocuments = root_ / "docs";
        env.roots.commonData = root_ / "common-data";
        env.roots.commonDocuments = root_ / "common-docs";
        env.runtimeFolder = root_ / "run";
        std::filesystem::create_directories(env.runtimeFolder);
        // The program's own operator: its boxes come up on the screen.
        env.installOperator = true;
        RegisterProgramParts();
        SolidEngine::SetLibraryPath((env.programFolder / "libpreview.so").string());
        app_ = std::make_unique<CWKAV32App>(ProgramBuildOf(ProgramId::Zormill), env);
        app_->connectionChoice = [] { return int(kCtlInitSimulate); };
        ASSERT_TRUE(app_->InitApplication());
        ASSERT_TRUE(app_->InitInstance({"-MT"}));
        app_->FinishStartupWork();  // the 3D cell, loaded once the window is shown
        frame_ = app_->MainFrame();
        frame_->setGeometry(frame_->screen()->availableGeometry());
        frame_->runStartAnswer = [](RunStartChoice&) { return true; };
        title_ = QString::fromStdString(app_->Title());
    }
    void TearDown() override
    {
        if (app_) {
            if (IsRunInProgress()) StopRun(app_->Control()->Context());
            PumpFor([] { return !IsRunInProgress(); }, std::chrono::seconds(10));
            app_->ExitInstance();
        }
        app_.reset();
        std::error_code error;
        std::filesystem::remove_all(root_, error);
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
        PumpFor([&] { return hand_.Box(box) != nullptr; });
        PumpFor([] { return !IsRunInProgress() && !DocumentInUse(); }, std::chrono::seconds(10));
        window->Document()->SetModifiedFlag(false);
        window->close();
    }
    CDlgJog* JogPad() const
    {
        return static_cast<CJogBar*>(frame_->DockingBar(CMainFrame::Docking::Jog))->Pad();
    }

    std::filesystem::path root_;
    ModalHand hand_;  // answers from the first start's notice on
    std::unique_ptr<CWKAV32App> app_;
    CMainFrame* frame_ = nullptr;
    QString title_;
};

TEST_F(ProgramWords, EveryMessageBoxCarriesTheTitleAndAFittingIcon)
{
    // The run's ends, the start-up's notice and a refused entry: each box the program's and with its icon.
    RunUntilBox("G90 G0 X0.5\nG1 X1 F60\nM30\n", "Normal Program Stop");
    RunUntilBox("G90 G1 X3 F2\nM30\n", "Operator Requested Stop", [this] {
        PumpFor([] { return IsRunInProgress(); });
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
    EXPECT_TRUE(PumpFor([&] { return bar->MessageButton()->Shown() == "Positive Limit Hit (Y)"; },
                        std::chrono::seconds(10)))
        << bar->MessageButton()->Shown().toStdString();
    QTest::mouseRelease(yPlus, Qt::LeftButton);
    MachineContext* context = app_->Control()->Context();
    PumpFor([&] { return GetMovingAxes(context, 7) == 0; }, std::chrono::seconds(10));
    // Away from the switch the jog goes freely, and the word goes.
    CODCheckBox* yMinus = pad->Button(1082);
    QTest::mousePress(yMinus, Qt::LeftButton);
    PumpFor([&] { return bar->MessageButton()->Shown() == idle; }, std::chrono::seconds(10));
    QTest::mouseRelease(yMinus, Qt::LeftButton);
    EXPECT_EQ(bar->MessageButton()->Shown(), idle);

    // A homed machine keeps its soft limits: X stands at its lower limit, 0, and a step X- is refused with
    // the system's words.
    PumpFor([&] { return GetMovingAxes(context, 7) == 0; }, std::chrono::seconds(10));
    SetMachineFlags(context, kFlagHomed | kFlagSoftLimits, 1);  // as Set/Check Home leaves it
    QTest::mouseClick(pad->Button(CDlgJog::kStepC), Qt::LeftButton);
    CODCheckBox* xMinus = pad->Button(1078);
    QTest::mouseClick(xMinus, Qt::LeftButton);
    EXPECT_TRUE(PumpFor([&] { return bar->MessageButton()->Shown() == "Motion Exceeds Soft Limits!"; },
                        std::chrono::seconds(10)))
        << bar->MessageButton()->Shown().toStdString();
}

TEST_F(ProgramWords, HelpWindowClosesWithEscAndCtrlW)
{
    for (const QKeyCombination keys : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        frame_->Commands().Execute(cmd::Help);
        CHelpWindow* help = frame_->HelpWindow();
        ASSERT_TRUE(PumpFor([help] { return help->isVisible(); }, std::chrono::seconds(5)));
        help->activateWindow();
        QCoreApplication::processEvents();
        QTest::keyClick(help->Browser(), keys.key(), keys.keyboardModifiers().toInt() ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_TRUE(PumpFor([help] { return !help->isVisible(); }, std::chrono::seconds(5)))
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
    EXPECT_TRUE(PumpFor([&] { return std::filesystem::exists(mark); }, std::chrono::seconds(10)));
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
