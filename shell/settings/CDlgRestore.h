#pragma once
// CDlgRestore: "Restore Defaults", which settings the Restore Settings command brings back and from where
// (the user's defaults or the factory's). "&Restore" ends with 1 and "Restore &All" with 3 after taking
// the controls; with "&Control Setup" ticked they first ask whether the restart that this needs is
// wanted, and No keeps the dialog open as it was. "Cancel" ends with 2. Outside administrator mode the
// security box is hidden and its choice is off.

#include <QDialog>

#include "shell/settings/SettingsChoiceGroup.h"

class QRadioButton;

class CDlgRestore final : public QDialog {
    Q_OBJECT
public:
    struct Choice : SettingsChoice {
        int source = 0;  // 0 the user's defaults, 1 the factory's
    };
    enum Result : int { kRestore = 1, kCancel = 2, kRestoreAll = 3 };

    CDlgRestore(const Choice& choice, bool administrator, QWidget* parent = nullptr);

    const Choice& Chosen() const { return choice_; }
    // The boxes by their control ids: 1228, 1143, 1144, 1227, 1229; the sources 1225 and 1226.
    QCheckBox* Box(int id) const { return group_->Box(id); }
    QRadioButton* Source(int id) const;
    // What "&Restore" (1) and "Restore &All" (3) do.
    void Finish(int result);

private:
    Choice choice_;
    SettingsChoiceGroup* group_;
    QRadioButton* user_;
    QRadioButton* factory_;
};
