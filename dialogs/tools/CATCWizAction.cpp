/*
 * Shows an instruction with Continue and Cancel, and polls the request every 100 ms to decide
 * whether Continue may be pressed. Both dialogs share this code: the protected constructor's flag
 * selects the object name and the E-stop note. Polling starts when the dialog is shown and stops
 * when it finishes.
 */
#include "dialogs/tools/CATCWizAction.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CATCWizAction::CATCWizAction(const AtcDialogRequest& request, QWidget* parent) : CATCWizAction(request, true, parent) {}

CATCWizAction::CATCWizAction(const AtcDialogRequest& request, bool eStopNote, QWidget* parent)
    : QDialog(parent), request_(request)
{
    setObjectName(eStopNote ? "274" : "273");
    setWindowTitle(QString::fromStdString(request.caption));
    auto* layout = new QVBoxLayout(this);
    auto* instruction = new QLabel(QString::fromStdString(request.text), this);
    instruction->setObjectName("1292");
    layout->addWidget(instruction);
    if (eStopNote) {
        auto* note = new QLabel("You MUST press the E-Stop button before you can Continue.", this);
        QFont bold = note->font();
        bold.setBold(true);
        note->setFont(bold);
        layout->addWidget(note);
    }
    auto* row = new QHBoxLayout;
    continue_ = new QPushButton("C&ontinue", this);
    continue_->setObjectName("1");
    // Stays disabled until a poll allows it; a request without a poll function leaves Cancel as
    // the one usable button.
    continue_->setEnabled(false);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("2");
    row->addStretch(1);
    row->addWidget(continue_);
    row->addWidget(cancel_);
    layout->addLayout(row);
    connect(continue_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &CATCWizAction::OnTimer);
    connect(this, &QDialog::finished, &timer_, &QTimer::stop);
}

void CATCWizAction::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first poll runs at once, so the buttons need not wait 100 ms for their state; a repeated
    // show event leaves a running timer alone.
    if (!timer_.isActive()) {
        OnTimer();
        timer_.start();
    }
}

void CATCWizAction::OnTimer()
{
    if (!request_.poll) return;
    const AtcDialogState state = request_.poll();
    continue_->setEnabled(state.continueEnabled);
    // lastEnabled_ starts at -1, which equals neither 0 nor 1, so the first poll sets focus and
    // default button. Later polls do so on a change alone, which leaves the operator's own focus
    // in place.
    if (lastEnabled_ != int(state.continueEnabled)) {
        lastEnabled_ = state.continueEnabled;
        (state.continueEnabled ? continue_ : cancel_)->setFocus();
        continue_->setDefault(state.continueEnabled);
        cancel_->setDefault(!state.continueEnabled);
    }
    // click() takes the same path as the operator's press, through the clicked signal to accept().
    if (state.continueEnabled && state.pressContinue) continue_->click();
}

CATCWizContinue::CATCWizContinue(const AtcDialogRequest& request, QWidget* parent) : CATCWizAction(request, false, parent)
{
}
