/*
 * Turns a SettingsChoice into check boxes and back: the constructor sets the boxes from it and
 * Read() builds a new one from their present state. Each box carries its control id as its object
 * name, which is how Box() finds it.
 */
#include "shell/settings/SettingsChoiceGroup.h"

#include <QCheckBox>
#include <QVBoxLayout>

SettingsChoiceGroup::SettingsChoiceGroup(const QString& title, const SettingsChoice& choice, bool administrator,
                                         QWidget* parent)
    : QGroupBox(title, parent)
{
    auto* boxes = new QVBoxLayout(this);
    const auto add = [&](int id, const char* text, bool on) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(QString::number(id));
        box->setChecked(on);
        boxes->addWidget(box);
        return box;
    };
    application_ = add(1228, "A&pplication Settings", choice.applicationSettings);
    control_ = add(1143, "&Control Setup", choice.controlSetup);
    windows_ = add(1144, "&Window Positions", choice.windowPositions);
    tools_ = add(1227, "&Tool Library", choice.toolLibrary);
    security_ = add(1229, "S&ecurity Settings", choice.securitySettings && administrator);
    // The box is hidden, not left out, so security_ is valid in both modes and Read() needs no
    // null check.
    security_->setHidden(!administrator);
}

QCheckBox* SettingsChoiceGroup::Box(int id) const
{
    return findChild<QCheckBox*>(QString::number(id));
}

SettingsChoice SettingsChoiceGroup::Read() const
{
    SettingsChoice choice;
    choice.applicationSettings = application_->isChecked();
    choice.controlSetup = control_->isChecked();
    choice.windowPositions = windows_->isChecked();
    choice.toolLibrary = tools_->isChecked();
    // isHidden() tells whether the box itself was hidden. isVisible() would also be false whenever
    // the dialog around it is not on screen, and would lose the operator's tick.
    choice.securitySettings = !security_->isHidden() && security_->isChecked();
    return choice;
}
