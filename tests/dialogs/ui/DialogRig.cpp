/*
 * Runs the control program inside a test and meets the modal dialogs its commands open. A timer
 * set up once in Start offers the active modal window to the handler queue, so a handler must be
 * queued before its command runs. Launch sets app, frame and context anew, while rig, queue and
 * timer last across a Restart.
 */
#include "DialogRig.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMdiArea>
#include <fstream>

#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "dialogs/commands/SettingsDialogs.h"
#include "dialogs/commands/SetupCommands.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"

void DialogFixture::Start(std::vector<std::string> arguments, ProgramId program)
{
    TestApplication();
    RegisterSetupDialogs();
    RegisterSettingsDialogs();
    rig = std::make_unique<ShellRig>(program, 1);
    arguments_ = std::move(arguments);
    Launch();
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            unmet.invalidate();
            return;
        }
        // Only the front handler is asked, so dialogs are met in queue order; one that gives false
        // stays and is asked again at the next tick.
        if (!handlers.empty() && handlers.front()(modal)) {
            handlers.pop_front();
            unmet.invalidate();
            return;
        }
        // A dialog nobody meets would hold the test for ever: it fails and is closed after a generous while.
        if (!unmet.isValid()) unmet.start();
        if (unmet.elapsed() > 20000) {
            ADD_FAILURE() << "an unexpected dialog: " << modal->windowTitle().toStdString();
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
            unmet.invalidate();
        }
    });
    watcher.start();
}

void DialogFixture::Launch()
{
    app = rig->Started(arguments_);
    ASSERT_NE(app, nullptr);
    frame = app->MainFrame();
    context = app->Control()->Context();
    SetOperator(app->Operator());
    ShellRig::AnswerBoxesFromQueue(*app, boxes, answers);
    frame->runStartAnswer = [](RunStartChoice&) { return true; };
}

void DialogFixture::Restart()
{
    app->ExitInstance();
    // The operator in use comes from app, so the rig's takes over before app is destroyed. Without
    // the reset, Started would build the second program while the first still existed.
    SetOperator(&rig->op);
    app.reset();
    Launch();
}

void DialogFixture::TearDown()
{
    watcher.stop();
    // app is null when Launch failed its assertion, and there is then nothing to close.
    if (!app) return;
    if (IsRunInProgress()) {
        StopRun(context);
        WaitForRunEnd();
    }
    app->ExitInstance();
    SetOperator(&rig->op);
    EXPECT_TRUE(handlers.empty()) << "a dialog the test waited for never showed";
}

bool DialogFixture::Run(int command)
{
    frame->Commands().UpdateAll();
    return frame->Commands().Execute(command);
}

bool DialogFixture::WaitForRunEnd()
{
    return PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); });
}

bool DialogFixture::RunProgram(const std::string& text)
{
    // True says that the run command ran, not that the program has ended; WaitForRunEnd waits for
    // that.
    if (!rig->OpenProgram(*app, text)) return false;
    return Run(cmd::RunContinue);
}

double DialogFixture::Machine(int axis)
{
    double position[kMaxAxes] = {};
    GetMachinePosition(context, position);
    return position[axis];
}

void Type(QWidget& dialog, int id, const QString& text)
{
    auto* edit = Ctl<QLineEdit>(dialog, id);
    if (!edit) return;
    edit->setFocus();
    edit->selectAll();
    // insert replaces the selection and validates the result, as typing does; setText would skip
    // the validation.
    edit->insert(text);
    // Leaving the field: the next control takes the focus.
    edit->clearFocus();
    QCoreApplication::processEvents();
}

void Click(QWidget& dialog, int id)
{
    if (auto* button = Ctl<QAbstractButton>(dialog, id)) button->click();
}

std::vector<std::string> TextsOf(const std::vector<MessageBoxRequest>& boxes)
{
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : boxes) texts.push_back(box.text);
    return texts;
}
