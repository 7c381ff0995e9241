#pragma once
// CDlgPrefEditor: the "Editor" page of the Preferences: saving on idle and before a run, the backups folder,
// comment colouring, quick run and verify, and the defaults of new files (extension, folder, locking). The
// page works on its own copy of the values; the sheet writes them back on OK. The minutes between automatic
// saves are a whole number from 0 to 100: anything else keeps the page open on that field.

#include <QString>

#include "shell/widgets/CPropertyPageBase.h"

class QCheckBox;
class QLineEdit;

class CDlgPrefEditor final : public CPropertyPageBase {
    Q_OBJECT
public:
    enum Control : int {
        kAutoSave = 1142, kMinutes = 1134, kSaveBeforeRun = 1144, kBackupsFolder = 1221, kPromptBeforeSave = 1143,
        kHiliteComments = 1317, kQuickRun = 1316, kExtension = 1135, kLockFiles = 1232, kDirectory = 1136,
        kSetDirectory = 1220,
    };
    static constexpr int kMinMinutes = 0, kMaxMinutes = 100;

    explicit CDlgPrefEditor(QWidget* parent = nullptr);

    int autoSave = 0;
    int autoSaveDelay = 0;
    int saveBeforeRun = 0;
    int promptBeforeSave = 0;
    int hiliteComments = 0;
    int quickRun = 0;
    int lockFiles = 0;
    QString extension;
    QString directory;
    QString backupsFolder;  // no control shows it

    void OnSetActive() override;

protected:
    bool DoDataExchange(bool save) override;

private:
    QLineEdit* Edit(int id) const;
    QCheckBox* Check(int id) const;
    void PickFolderInto(QString& folder, QLineEdit* shown);
};
