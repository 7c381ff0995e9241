#pragma once
// CDlgPrefs: the "Preferences" sheet of the control programs: the Editor page (saving, backups, file
// defaults), the Security page (the user lock) and the Misc. page (whether Zero Position asks first). Every
// page starts from the program's values and nothing is taken before OK; OK asks each page in turn and stays
// on the first that refuses. The sheet opens on the page that was showing at its last OK. No Apply button.
//
//   RunPreferencesDialog(context, frame);    // 1 after OK, 0 after Cancel

#include <QDialog>

#include "shell/widgets/CPropertyPageBase.h"

class CDlgPrefEditor;
class CDlgPrefSecurity;
class CWKAV32App;
class QCheckBox;
class QTabWidget;
struct MachineContext;

class CPrefOther final : public CPropertyPageBase {
    Q_OBJECT
public:
    static constexpr int kConfirmZeroPosition = 1343;
    explicit CPrefOther(QWidget* parent = nullptr);
    int confirmZeroPosition = 1;

protected:
    bool DoDataExchange(bool save) override;

private:
    QCheckBox* confirm_;
};

class CDlgPrefs final : public QDialog {
    Q_OBJECT
public:
    CDlgPrefs(CWKAV32App& app, MachineContext* context, QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return tabs_; }
    CDlgPrefEditor* EditorPage() const { return editor_; }
    CDlgPrefSecurity* SecurityPage() const { return security_; }
    CPrefOther* OtherPage() const { return other_; }
    CPropertyPageBase* Page(int index) const;

    void accept() override;

    // The page the sheet opens on (the one showing at the last OK).
    static int& RememberedPage();

private:
    void OnTabChanged(int index);
    // The pages' values back into the program.
    void Apply();

    CWKAV32App& app_;
    MachineContext* context_;
    QTabWidget* tabs_;
    CDlgPrefEditor* editor_;
    CDlgPrefSecurity* security_;
    CPrefOther* other_;
    int current_ = -1;
    bool reverting_ = false;
};

// Runs the sheet over the running program's values: 1 after OK, 0 after Cancel (or without a program).
int RunPreferencesDialog(MachineContext* context, QWidget* parent = nullptr);
