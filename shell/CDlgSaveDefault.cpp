/*
 * Builds the dialog that asks which settings become the saved defaults, and hands back the ticked
 * boxes together with a result code. Both save buttons run Take() and differ only in the code
 * passed to done(), so the caller must look at that code as well as at choice_. Saving itself is
 * not done here.
 */
#include "shell/CDlgSaveDefault.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CDlgSaveDefault::CDlgSaveDefault(const Choice& choice, bool administrator, QWidget* parent)
    : QDialog(parent), choice_(choice)
{
    setObjectName("191");
    setWindowTitle("Save Defaults");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Settings to Save", this);
    auto* boxes = new QVBoxLayout(group);
    const auto add = [&](int id, const char* text, bool on) {
        auto* box = new QCheckBox(text, group);
        // The number as object name is the key Box() searches by, so it must stay unique among the
        // check boxes.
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
    // The security choice is switched off in the held choice too, because Cancel never reaches
    // Take() and would otherwise leave the caller's value standing.
    if (!administrator) {
        choice_.securitySettings = false;
        security_->setChecked(false);
        security_->hide();
    }
    layout->addWidget(group);
    auto* row = new QHBoxLayout;
    const struct {
        const char* text;
        int result;
    } kButtons[] = {{"&Save", kSave}, {"Save &All", kSaveAll}, {"Cancel", kCancel}};
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(QString::number(b.result));
        const int result = b.result;
        connect(button, &QPushButton::clicked, this, [this, result] {
            // The boxes are read before done(), so choice_ is complete when the dialog's end is
            // signalled.
            if (result != kCancel) Take();
            done(result);
        });
        if (result == kSave) button->setDefault(true);
        row->addWidget(button);
    }
    layout->addLayout(row);
}

QCheckBox* CDlgSaveDefault::Box(int id) const
{
    return findChild<QCheckBox*>(QString::number(id));
}

void CDlgSaveDefault::Take()
{
    choice_.applicationSettings = application_->isChecked();
    choice_.controlSetup = control_->isChecked();
    choice_.windowPositions = windows_->isChecked();
    choice_.toolLibrary = tools_->isChecked();
    // Tests the explicit hide() of the constructor; a box hidden from a non-administrator gives
    // false whatever its check state.
    choice_.securitySettings = !security_->isHidden() && security_->isChecked();
}
