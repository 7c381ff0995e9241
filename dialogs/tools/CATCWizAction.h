#pragma once
// The two dialogs that walk the operator through the reference tool by hand during a tool change (the core
// asks them from the run thread, core/toolchanger/ToolChangerOperator.h, and waits for the answer):
//   CATCWizAction   "Reference Tool Insert/Remove": press the E-stop, open the door, hold the tool;
//                   "C&ontinue" can be pressed only while the E-stop is pressed.
//   CATCWizContinue "Ready to Continue...": close the door and release the E-stop first.
// Every 100 ms the request's poll reads the switches and says whether "C&ontinue" can be pressed, and whether
// the machine's start input presses it. Continue ends the dialog with Accepted, Cancel with Rejected.

#include <QDialog>
#include <QTimer>

#include "core/base/IOperator.h"

class QLabel;
class QPushButton;

class CATCWizAction : public QDialog {
    Q_OBJECT
public:
    explicit CATCWizAction(const AtcDialogRequest& request, QWidget* parent = nullptr);

    // One poll of the switches.
    void OnTimer();
    QPushButton* ContinueButton() const { return continue_; }
    QPushButton* CancelButton() const { return cancel_; }

protected:
    CATCWizAction(const AtcDialogRequest& request, bool eStopNote, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    AtcDialogRequest request_;
    QPushButton* continue_;
    QPushButton* cancel_;
    QTimer timer_;
    int lastEnabled_ = -1;
};

class CATCWizContinue final : public CATCWizAction {
    Q_OBJECT
public:
    explicit CATCWizContinue(const AtcDialogRequest& request, QWidget* parent = nullptr);
};
