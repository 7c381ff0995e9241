/*
 * Shows a RenumberOptions record as radio buttons, spin boxes and a check box, and reads the
 * widgets back into a new record on request. The constructor fills everything from the record it
 * is given; Options may be called at any time afterwards and does not look at whether the dialog
 * was accepted.
 */
#include "shell/editor/CDlgRenumber.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

CDlgRenumber::CDlgRenumber(const RenumberOptions& o, QWidget* parent) : QDialog(parent)
{
    setObjectName("171");
    setWindowTitle("Renumber / Format Program");
    auto* layout = new QVBoxLayout(this);
    nMode_ = new QButtonGroup(this);
    blankMode_ = new QButtonGroup(this);
    const char* nTexts[] = {"Renumber &N-Codes", "&Remove N-Codes", "I&gnore N-Codes"};
    const char* blankTexts[] = {"Insert &Spaces", "Remove S&paces", "Ignore Sp&aces"};
    // The button id is the mode value itself, so the order of the texts fixes what nMode 0, 1 and
    // 2 mean; blankMode works the same way below.
    for (int i = 0; i < 3; ++i) {
        auto* n = new QRadioButton(nTexts[i], this);
        nMode_->addButton(n, i);
        layout->addWidget(n);
    }
    auto* form = new QFormLayout;
    start_ = new QSpinBox(this);
    start_->setRange(0, 10000);
    start_->setValue(o.start);
    increment_ = new QSpinBox(this);
    // The spin box clamps what it is given: an increment of 0 comes up as 1, so numbering never
    // stands still.
    increment_->setRange(1, 10000);
    increment_->setValue(o.increment);
    form->addRow("S&tart N-Code:", start_);
    form->addRow("&Increment:", increment_);
    layout->addLayout(form);
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(blankTexts[i], this);
        blankMode_->addButton(b, i);
        layout->addWidget(b);
    }
    strip_ = new QCheckBox("Remo&ve Comments", this);
    strip_->setChecked(o.stripComments);
    layout->addWidget(strip_);
    // Both modes must be 0 to 2, as button() returns null for an unknown id.
    nMode_->button(o.nMode)->setChecked(true);
    blankMode_->button(o.blankMode)->setChecked(true);
    const auto follow = [this] {
        const bool numbering = nMode_->checkedId() == 0;
        start_->setEnabled(numbering);
        increment_->setEnabled(numbering);
    };
    // idClicked reports user clicks only, not setChecked, so the first state has to be set by
    // hand.
    follow();
    connect(nMode_, &QButtonGroup::idClicked, this, follow);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("D&o It", QDialogButtonBox::AcceptRole);
    buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Start and increment are returned even while their fields are disabled, so they keep their values
// when another mode is chosen.
RenumberOptions CDlgRenumber::Options() const
{
    RenumberOptions o;
    o.nMode = nMode_->checkedId();
    o.blankMode = blankMode_->checkedId();
    o.start = start_->value();
    o.increment = increment_->value();
    o.stripComments = strip_->isChecked();
    return o;
}
