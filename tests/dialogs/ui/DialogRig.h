#pragma once
// A control program started in simulation on a temporary installation (the shell's ShellRig), with the set-up
// dialogs installed and the program's own operator answering the core. Message boxes are answered from a queue
// (else with their default button) and their texts kept; modal dialogs are met by handlers queued before the
// command that opens them, which find the dialog by its class once it shows and act on it through its controls.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/context/MachineContext.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"

class CMainFrame;

class DialogFixture : public ::testing::Test {
protected:
    void Start(std::vector<std::string> arguments = {"-MT"}, ProgramId program = ProgramId::Zormill);
    void TearDown() override;
    // The program closed as the operator closes it and started again over the same installation.
    void Restart();

    // The next message box's answer (default button when none is queued).
    void Answer(int answer) { answers.push_back(answer); }
    // The next modal dialog of type T gets `act` once it is the active modal window.
    // The act runs on its own, outside the watcher's tick, so that a dialog it opens in turn is met too.
    template <class T>
    void OnDialog(std::function<void(T&)> act)
    {
        handlers.push_back([act](QWidget* w) {
            T* dialog = qobject_cast<T*>(w);
            if (!dialog) return false;
            QPointer<T> guard(dialog);
            QMetaObject::invokeMethod(
                qApp, [act, guard] { if (guard) act(*guard); }, Qt::QueuedConnection);
            return true;
        });
    }
    // The same for a dialog met over time: `step` runs at every tick while the dialog is the active modal window,
    // until it gives true (the dialog asked from another thread waits for it meanwhile).
    template <class T>
    void OnDialogUntil(std::function<bool(T&)> step)
    {
        handlers.push_back([step](QWidget* w) {
            T* dialog = qobject_cast<T*>(w);
            return dialog && step(*dialog);
        });
    }
    bool HandlersDone() const { return handlers.empty(); }
    // Runs a command of the main window (true when it was enabled and ran).
    bool Run(int command);
    // Waits until no run is in progress and its end is complete.
    bool WaitForRunEnd();
    // A program file opened in the main window and run from the Program menu.
    bool RunProgram(const std::string& text);
    double Machine(int axis);
    bool Homed() const { return context->flags.load() & kFlagHomed; }

    std::unique_ptr<ShellRig> rig;
    std::unique_ptr<CWKAV32App> app;
    CMainFrame* frame = nullptr;
    MachineContext* context = nullptr;
    std::deque<int> answers;
    std::vector<MessageBoxRequest> boxes;
    std::deque<std::function<bool(QWidget*)>> handlers;
    QTimer watcher;
    QElapsedTimer unmet;

private:
    void Launch();
    std::vector<std::string> arguments_;
};

// The control of a dialog by its id (object name); fails the test when it is missing.
template <class T = QWidget>
T* Ctl(QWidget& dialog, int id)
{
    T* control = dialog.findChild<T*>(QString::number(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// Types the text into an edit field as the operator does (the field is left afterwards).
void Type(QWidget& dialog, int id, const QString& text);
void Click(QWidget& dialog, int id);
std::vector<std::string> TextsOf(const std::vector<MessageBoxRequest>& boxes);
