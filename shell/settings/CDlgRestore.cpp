/*
 * Builds the dialog from a group of check boxes, two source buttons and a row of three buttons,
 * and turns the controls back into a choice when it closes. The lambdas send Cancel straight to
 * done(), while the other two buttons go through Finish(), which reads the controls into choice_
 * before anything is asked. The caller therefore tells the outcome by the dialog's result and
 * takes the values from Chosen().
 */
#include "shell/settings/CDlgRestore.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/base/IOperator.h"
#include "shell/base/ShellStrings.h"

CDlgRestore::CDlgRestore(const Choice& choice, bool administrator, QWidget* parent)
    : QDialog(parent), choice_(choice)
{
    setObjectName("192");
    setWindowTitle("Restore Defaults");
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    // Cleared in choice_ itself, so Chosen() has it off even after Cancel, when the boxes are not
    // read.
    if (!administrator) choice_.securitySettings = false;
    group_ = new SettingsChoiceGroup("Settings to Restore", choice_, administrator, this);
    auto* from = new QGroupBox("Restore From", this);
    auto* sources = new QVBoxLayout(from);
    user_ = new QRadioButton("&User Defaults", from);
    user_->setObjectName("1225");
    factory_ = new QRadioButton("&Factory Defaults", from);
    factory_->setObjectName("1226");
    (choice_.source == 1 ? factory_ : user_)->setChecked(true);
    sources->addWidget(user_);
    sources->addWidget(factory_);
    sources->addStretch(1);
    groups->addWidget(group_);
    groups->addWidget(from);
    layout->addLayout(groups);
    auto* row = new QHBoxLayout;
    const struct {
        const char* text;
        int result;
    } kButtons[] = {{"&Restore", kRestore}, {"Restore &All", kRestoreAll}, {"Cancel", kCancel}};
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(QString::number(b.result));
        const int result = b.result;
        connect(button, &QPushButton::clicked, this, [this, result] {
            if (result == kCancel)
                done(kCancel);
            else
                Finish(result);
        });
        if (result == kRestore) button->setDefault(true);
        row->addWidget(button);
    }
    layout->addLayout(row);
}

QRadioButton* CDlgRestore::Source(int id) const
{
    // The search goes down through the children, which it must, since the radio buttons belong to
    // the "Restore From" box and not to the dialog; null for another id.
    return findChild<QRadioButton*>(QString::number(id));
}

void CDlgRestore::Finish(int result)
{
    // Assigns the base part alone: Read() returns the five flags without a source, which the next
    // line fills in.
    static_cast<SettingsChoice&>(choice_) = group_->Read();
    choice_.source = factory_->isChecked() ? 1 : 0;
    // choice_ already holds the new values when No returns here; the next click reads the controls
    // again.
    if (choice_.controlSetup) {
        MessageBoxRequest ask{StdStr(2115), {}, MsgButtons::YesNo, MsgIcon::Question, 1};
        if (::Operator().MessageBox(ask) != AnswerYes) return;
    }
    done(result);
}
