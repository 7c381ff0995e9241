#pragma once
// CDlgSaveDefault: "Save Defaults", which of the settings the Save Settings command keeps as the user's
// defaults. "&Save" ends with 1, "Save &All" with 3 (both after taking the boxes), "Cancel" with 2.
// Outside administrator mode the security box is hidden and its choice is off.

#include <QDialog>

#include "shell/settings/SettingsChoiceGroup.h"

class CDlgSaveDefault final : public QDialog {
    Q_OBJECT
public:
    using Choice = SettingsChoice;
    enum Result : int { kSave = 1, kCancel = 2, kSaveAll = 3 };

    CDlgSaveDefault(const Choice& choice, bool administrator, QWidget* parent = nullptr);

    const Choice& Chosen() const { return choice_; }
    // The boxes by their control ids: 1228, 1143, 1144, 1227, 1229.
    QCheckBox* Box(int id) const { return group_->Box(id); }

private:
    Choice choice_;
    SettingsChoiceGroup* group_;
};
