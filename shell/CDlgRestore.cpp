/*
 * Builds the restore dialog from a starting choice and reads the controls back into it when a
 * restore button is pressed. The constructor ticks the boxes, and Finish() copies them into
 * choice_ and ends the dialog with the pressed button's result code. Cancel skips that copying.
 * Control numbers double as object names, which is how Box() and Source() find a control.
 */
#include "shell/CDlgRestore.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/base/IOperator.h"
#include "shell/ShellStrings.h"

CDlgRestore::CDlgRestore(const Choice& choice, bool administrator, QWidget* parent)
    : QDialog(parent), choice_(choice)
{
    setObjectName("192");
    setWindowTitle("Restore Defaults");
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    auto* settings = new QGroupBox("Settings to Restore", this);
    auto* boxes = new QVBoxLayout(settings);
    const auto add = [&](int id, const char* text, bool on) {
        auto* box = new QCheckBox(text, settings);
        box->setObjectName(QString::number(id));
        box->setChecked(on);
        boxes->addWidget(box);
        return box;
    };
    application_ = add(1228, "&Application Settings", choice_.applicationSettings);
    control_ = add(1143, "&Control Setup", choice_.controlSetup);
    windows_ = add(1144, "&Window Positions", choice_.windowPositions);
    tools_ = add(1227, "&Tool Library", choice_.toolLibrary);
    security_ = add(1229, "S&ecurity Settings", choice_.securitySettings);
    // Without administrator rights the security choice is cleared in choice_, in the box and from
    // view, so a value passed in by the caller cannot survive, even through Cancel.
    if (!administrator) {
        choice_.securitySettings = false;
        security_->setChecked(false);
        security_->hide();
    }
    auto* from = new QGroupBox("Restore From", this);
    auto* sources = new QVBoxLayout(from);
    user_ = new QRadioButton("&User Defaults", from);
    user_->setObjectName("1225");
    factory_ = new QRadioButton("&Factory Defaults", from);
    // Only 1 selects the factory defaults; any other value falls to the user defaults and is
    // returned as 0 by Finish(). The two buttons share a parent, so Qt unchecks one when the other
    // is checked.
    factory_->setObjectName("1226");
    (choice_.source == 1 ? factory_ : user_)->setChecked(true);
    sources->addWidget(user_);
    sources->addWidget(factory_);
    sources->addStretch(1);
    groups->addWidget(settings);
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
        // The handler needs its own copy, since kButtons ends with the constructor and the click
        // comes later.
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

QCheckBox* CDlgRestore::Box(int id) const
{
    return findChild<QCheckBox*>(QString::number(id));
}

QRadioButton* CDlgRestore::Source(int id) const
{
    return findChild<QRadioButton*>(QString::number(id));
}

void CDlgRestore::Finish(int result)
{
    choice_.applicationSettings = application_->isChecked();
    choice_.controlSetup = control_->isChecked();
    choice_.windowPositions = windows_->isChecked();
    choice_.toolLibrary = tools_->isChecked();
    // isHidden() reports the explicit hide() of the constructor, not whether the dialog is on
    // screen, so a hidden box always counts as off.
    choice_.securitySettings = !security_->isHidden() && security_->isChecked();
    choice_.source = factory_->isChecked() ? 1 : 0;
    if (choice_.controlSetup) {
        MessageBoxRequest ask{StdStr(2115), {}, MsgButtons::YesNo, MsgIcon::Question, 1};
        // Any answer but yes leaves the dialog open for another try; choice_ already holds the
        // boxes by then and is read anew at the next press.
        if (::Operator().MessageBox(ask) != AnswerYes) return;
    }
    done(result);
}
