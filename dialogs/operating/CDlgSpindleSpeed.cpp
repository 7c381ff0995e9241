/*
 * Builds a percentage dialog in code and lets a dial turn its plain line edit and two push buttons
 * into working controls. The caller's number enters through value, goes to the dial on the first
 * show, and comes back into value only when the dialog is accepted. Set value before the first
 * show, because a later change does not reach the dial.
 */
#include "dialogs/operating/CDlgSpindleSpeed.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/operating/CRotaryWnd.h"

CDlgSpindleSpeed::CDlgSpindleSpeed(QWidget* parent) : QDialog(parent), dial_(new CSpindleDial(this))
{
    setObjectName("334");
    setWindowTitle("Spindle Speed");
    dial_->setObjectName(QString::number(kDial));
    dial_->setToolTip("Spindle Dial");
    auto* layout = new QVBoxLayout(this);
    auto* computer = new QLabel("Computer", this);
    computer->setObjectName(QString::number(kComputer));
    computer->setAlignment(Qt::AlignCenter);
    layout->addWidget(computer);

    auto* dialRow = new QGridLayout;
    dialRow->addWidget(new QLabel("MIN", this), 1, 0, Qt::AlignRight | Qt::AlignBottom);
    dialRow->addWidget(dial_, 0, 1, 2, 1, Qt::AlignCenter);
    dialRow->addWidget(new QLabel("MAX", this), 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    layout->addLayout(dialRow);

    // The placeholders the dial takes over: their captions are the steps.
    auto* steps = new QHBoxLayout;
    steps->addStretch(1);
    auto* minus = new QPushButton("-1", this);
    minus->setObjectName(QString::number(kMinus));
    auto* number = new QLineEdit(this);
    number->setObjectName(QString::number(kNumber));
    number->setMaximumWidth(number->fontMetrics().horizontalAdvance("0000") + 16);
    auto* plus = new QPushButton("1", this);
    plus->setObjectName(QString::number(kPlus));
    steps->addWidget(minus);
    steps->addWidget(number);
    steps->addWidget(plus);
    steps->addStretch(1);
    layout->addLayout(steps);

    auto* done = new QPushButton("&Done", this);
    done->setObjectName(QString::number(kDone));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(done);
    layout->addLayout(buttons);

    // Attach finds the three controls by object name and swaps them inside their layout, so it has
    // to run after they are named and laid out.
    dial_->Attach(this, kNumber, kMinus, kPlus, kFace);
}

void CDlgSpindleSpeed::showEvent(QShowEvent* event)
{
    // The first show copies value to the dial; showing the dialog again keeps what the dial holds.
    if (!attached_) {
        attached_ = true;
        dial_->SetValue(value);
    }
    QDialog::showEvent(event);
}

void CDlgSpindleSpeed::accept()
{
    value = static_cast<std::uint16_t>(std::clamp(dial_->Value(), 0, 100));
    QDialog::accept();
}

bool RunSpindleSpeedDialog(int& percentage, QWidget* parent)
{
    CDlgSpindleSpeed dialog(parent);
    // Brings the number into 16 bits before the narrowing cast: -20 becomes 0 instead of wrapping
    // to 65516. A 150 passes here, and the dial then holds it to 100.
    dialog.value = static_cast<std::uint16_t>(std::clamp(percentage, 0, 0xFFFF));
    if (dialog.exec() != QDialog::Accepted) return false;
    percentage = dialog.value;
    return true;
}
