/*
 * Shows the check boxes of SettingsChoiceGroup over a row of three buttons and ends with the
 * number of the button clicked. One lambda serves all three: it takes the boxes into choice_
 * unless the button is Cancel, then closes the dialog.
 */
#include "shell/settings/CDlgSaveDefault.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CDlgSaveDefault::CDlgSaveDefault(const Choice& choice, bool administrator, QWidget* parent)
    : QDialog(parent), choice_(choice)
{
    setObjectName("191");
    setWindowTitle("Save Defaults");
    if (!administrator) choice_.securitySettings = false;
    auto* layout = new QVBoxLayout(this);
    group_ = new SettingsChoiceGroup("Settings to Save", choice_, administrator, this);
    layout->addWidget(group_);
    auto* row = new QHBoxLayout;
    const struct {
        const char* text;
        int result;
    } kButtons[] = {{"&Save", kSave}, {"Save &All", kSaveAll}, {"Cancel", kCancel}};
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(QString::number(b.result));
        // A copy for the lambda, because the button table is local to the constructor and gone by
        // the time of a click.
        const int result = b.result;
        connect(button, &QPushButton::clicked, this, [this, result] {
            // This must come before done(), so that Chosen() is up to date for a caller that
            // exec() returns to.
            if (result != kCancel) choice_ = group_->Read();
            done(result);
        });
        if (result == kSave) button->setDefault(true);
        row->addWidget(button);
    }
    layout->addLayout(row);
}
