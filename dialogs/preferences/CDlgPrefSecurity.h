#pragma once
// CDlgPrefSecurity: the "Security" page of the Preferences, the user lock. It edits a copy of the
// command-security table: in administrator mode a double click (or the space bar) allows or forbids the
// selected command; in user mode the first try says why it cannot, later ones only beep. Change Mode leaves
// administrator mode at once and enters it again after the administrator's password, or without it when the
// page itself left it; Change Password (administrator mode only) sets a new password. The default mode is the
// one the program starts in. The sheet copies the table, the mode and the default mode back on OK.

#include "core/machine/SecurityTable.h"
#include "shell/widgets/CPropertyPageBase.h"

class AppProfile;
class CListFns;
class QLabel;
class QRadioButton;

class CDlgPrefSecurity final : public CPropertyPageBase {
    Q_OBJECT
public:
    enum Control : int {
        kUser = 1221, kAdministrator = 1222, kDefaultGroup = 1235, kCommands = 1224, kChangeMode = 1226,
        kChangePassword = 1223, kModeLine = 1279, kDescription = 1236, kDoubleClickNote = 1239,
    };

    // profile: where the administrator's password is kept.
    CDlgPrefSecurity(AppProfile* profile, QWidget* parent = nullptr);

    SecurityTable table;      // the copy being edited
    int defaultMode = 0;      // "InitialMode"
    int mode = 1;             // 1 administrator, 0 user
    int adminProven = 0;      // the page left administrator mode, or the password was given
    int refusalShown = 0;

    CListFns* List() const { return list_; }
    void OnSetActive() override;

protected:
    bool DoDataExchange(bool save) override;

private:
    void UpdateModeControls();
    void ShowDescription();
    void OnToggle();
    void OnChangeMode();

    AppProfile* profile_;
    bool filled_ = false;
    CListFns* list_;
    QRadioButton* user_;
    QRadioButton* administrator_;
    QLabel* modeLine_;
    QLabel* description_;
};
