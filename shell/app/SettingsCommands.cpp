// Workspaces and settings backups: Open Workspace and Save Current Workspace As (the application's),
// Save Settings and Restore Settings (the main frame's), with their copies of the settings files.
#include <QCheckBox>
#include <QMdiSubWindow>
#include <cstring>

#include "core/base/AppProfile.h"
#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/machine/MachineConfig.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandIds.h"
#include "shell/base/ReadOnlySettings.h"
#include "shell/base/ShellStrings.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/editor/CNCTedraView.h"
#include "shell/editor/EditorFont.h"
#include "shell/editor/EditorSettings.h"
#include "shell/settings/CDlgOpenWs.h"
#include "shell/settings/CDlgRestore.h"
#include "shell/settings/CDlgSaveDefault.h"
#include "shell/state/SettingsBackup.h"
#include "shell/state/WorkspaceFiles.h"

namespace {

// The groups' item texts of a failure message, in bit order.
std::string GroupTexts(unsigned groups)
{
    static constexpr std::pair<unsigned, std::uint32_t> kTexts[] = {
        {kGroupControl, 2110}, {kGroupWindows, 2125}, {kGroupApplication, 2126}, {kGroupTools, 2127},
        {kGroupSecurity, 2128}};
    std::string text;
    // Bits without an entry in the table add nothing, and the texts are joined with no separator
    // between them.
    for (const auto& [bit, id] : kTexts)
        if (groups & bit) text += StdStr(id);
    return text;
}

// The groups no backup holds stay out of sight and unticked.
void HideUnbackedBoxes(const std::function<QCheckBox*(int)>& box)
{
    for (int id : {1143, 1144, 1227})
        if (QCheckBox* b = box(id)) {
            b->setChecked(false);
            b->hide();
        }
}

}  // namespace

// --- workspaces ----------------------------------------------------------------------------------

bool CWKAV32App::AskWorkspace(bool open, std::string& path, std::string& description)
{
    // An installed function replaces the dialog altogether: its answer and the strings it leaves
    // are taken unchecked.
    if (askWorkspace) return askWorkspace(open, path, description);
    CDlgOpenWs dialog(open, QString::fromLatin1(build_.workspaceExt.data(), static_cast<int>(build_.workspaceExt.size())),
                      QString::fromStdString(dataFolder_.string()), mainFrame_);
    // Path and description are filled only after this test, so a cancelled dialog leaves the
    // caller's strings as they were.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = dialog.selectedFiles().front().toStdString();
    description = dialog.Description().toStdString();
    return true;
}

// Writes the running state into the program INI, then copies that INI to the chosen path. The
// order matters: state written after the copy would be absent from the workspace. A cancelled
// choice returns before anything is written.
void CWKAV32App::SaveWorkspaceAs()
{
    std::string path, description;
    if (!AskWorkspace(false, path, description)) return;
    // The set-up as it stands goes into the program INI first.
    if (MachineSetUp()) {
        MachineContext* context = control_->Context();
        SaveMachineSettings(context);
        StoreMachineSettings(context, 1);
        control_->SaveToolState(true);
    }
    // The window state also has to be written before the copy below.
    if (mainFrame_) mainFrame_->SerializeWindowState(true);
    const WorkspaceError error = SaveWorkspaceCopy(ProgramIniPath(), path, description);
    if (error.ok()) return;
    // The read-only case has its own wording; other failures show the numeric code. Either way the
    // program INI keeps the state written above.
    const std::string text = error.readOnly
                                 ? "This Workspace Configuration File has the READ ONLY atribute and can't be copied."
                                 : "Can't copy the Workspace Configuration! Error: " + std::to_string(error.code);
    ::Operator().MessageBox({text, {}, MsgButtons::Ok, MsgIcon::Error, 0});
}

// Copies in the opposite direction to SaveWorkspaceAs: the chosen file goes over the program INI,
// and the program then exits to restart. Nothing is changed until the operator has answered Yes.
void CWKAV32App::OpenWorkspace()
{
    std::string path, description;
    if (!AskWorkspace(true, path, description)) return;
    MessageBoxRequest ask{"Warning: If you change the Workspace, the application\nwill be restarted for the changes to "
                          "take effect.\nAre you sure you want to change the Workspace?",
                          {}, MsgButtons::YesNo, MsgIcon::Question, 1};
    if (::Operator().MessageBox(ask) != AnswerYes) return;
    const WorkspaceError error = OpenWorkspaceCopy(path, ProgramIniPath());
    if (!error.ok()) {
        ::Operator().MessageBox({"The workspace " + path + " could not be opened: " + std::strerror(error.code) +
                                     ".\nThe current settings are kept.",
                                 {}, MsgButtons::Ok, MsgIcon::Error, 0});
        return;
    }
    // The new set-up is read at the next start: nothing of this run's state may be written over it (the
    // machine's settings at exit included).
    SetAppFlags(kAppSettingsReadOnly | kAppRestart);
    if (MachineSetUp() && settings_) {
        // The context gets only a raw pointer, so the wrapper is held in a member to outlive this
        // function. It refers to the existing settings object, which therefore has to stay alive
        // as well.
        readOnlySettings_ = std::make_unique<ReadOnlySettings>(*settings_);
        control_->Context()->settings = readOnlySettings_.get();
    }
    if (mainFrame_)
        QMetaObject::invokeMethod(mainFrame_, [this] { mainFrame_->Commands().Execute(cmd::AppExit); },
                                  Qt::QueuedConnection);
}

// --- settings backups ----------------------------------------------------------------------------

unsigned CWKAV32App::SaveSettingsBackup(unsigned groups)
{
    if (groups & kGroupApplication) {
        // The file then holds a complete font description.
        SaveEditorFont(*profile_, LoadEditorFont(*profile_));
    }
    // The result holds the groups really saved; the caller finds the failed ones by comparing it
    // with what it asked for.
    return SaveSettingsFiles({dataFolder_, std::string(build_.uiWord)}, groups);
}

// Copies the files back, then reloads the running state of each requested group. The reload goes
// by the groups asked for, not by those restored, so it also happens after a failed copy.
unsigned CWKAV32App::RestoreSettingsBackup(unsigned groups)
{
    const unsigned restored = RestoreSettingsFiles({dataFolder_, std::string(build_.uiWord)}, groups);
    if (groups & kGroupApplication) {
        // Whatever the copy did, the program goes on with what the file holds now.
        prefs_.Load(*profile_, build_, documentsFolder_);
        // This comes before the security part on purpose of order: when both groups are asked for,
        // the mode kept there is the one set here from the reloaded preferences.
        security_.SetMode(prefs_.initialMode);
        LoadSaveEditorSettings(*profile_, false);
        if (mainFrame_) {
            const QFont font = ToQFont(LoadEditorFont(*profile_));
            // Documents already open get the reloaded font at once.
            for (CMDIOwnerDrawChildWnd* frame : mainFrame_->DocumentFrames()) frame->Editor()->SetEditorFont(font);
        }
    }
    if (groups & kGroupSecurity) {
        // The mode is remembered across the reload and put back at the end, so loading or
        // rebuilding the table does not change who is working.
        const int mode = security_.Mode();
        if (!security_.Load(SecurityFilePath(dataFolder_))) {
            // When the file cannot be loaded, the table is built anew from this program's own ids
            // and all entries are set to 1, so no half-loaded table stays in use.
            security_.Build(build_.securityIds.data(), static_cast<int>(build_.securityIds.size()));
            security_.SetAll(1);
        }
        security_.SetMode(mode);
    }
    return restored;
}

// Asks which groups to save, starting from the ticks of the last time, and reports the groups that
// failed.
void CMainFrame::SaveSettingsCommand()
{
    AppProfile& profile = *app_.Profile();
    // With nothing stored, 255 sets the low eight bits, so groups with their bit among these start
    // ticked. Saving and restoring use separate keys and remember their choices independently.
    const unsigned last = static_cast<unsigned>(profile.GetUiInt("Defaults", "SaveSettings", 255));
    SettingsChoice choice;
    choice.applicationSettings = last & kGroupApplication;
    choice.securitySettings = last & kGroupSecurity;
    choice.controlSetup = choice.windowPositions = choice.toolLibrary = false;
    int result = CDlgSaveDefault::kCancel;
    if (askSaveDefaults) {
        result = askSaveDefaults(choice);
    } else {
        CDlgSaveDefault dialog(choice, app_.Security().Mode() == 1, this);
        HideUnbackedBoxes([&dialog](int id) { return dialog.Box(id); });
        result = dialog.exec();
        choice = dialog.Chosen();
    }
    // Save and Save All continue alike: the groups come from the choice in both cases.
    if (result != CDlgSaveDefault::kSave && result != CDlgSaveDefault::kSaveAll) return;
    unsigned groups = (choice.applicationSettings ? unsigned(kGroupApplication) : 0u) |
                      (choice.securitySettings ? unsigned(kGroupSecurity) : 0u);
    // Checked again after the dialog, so that a security tick, also one from the installed
    // function, has no effect outside mode 1.
    if (app_.Security().Mode() != 1) groups &= ~unsigned(kGroupSecurity);
    if (!groups) return;
    // Stored before the copy, so the choice is remembered even when saving fails. An empty choice
    // has already returned and leaves the old value in place.
    profile.WriteUiInt("Defaults", "SaveSettings", static_cast<int>(groups));
    const unsigned saved = app_.SaveSettingsBackup(groups);
    if (saved == groups)
        SetStatusText(Str(2020));
    else
        ::Operator().MessageBox({GroupTexts(groups & ~saved), {}, MsgButtons::Ok, MsgIcon::Error, 0});
}

// Runs like SaveSettingsCommand, with a choice of source added: source 1 restores the factory
// defaults and travels as an extra flag beside the group bits.
void CMainFrame::RestoreSettingsCommand()
{
    AppProfile& profile = *app_.Profile();
    const unsigned last = static_cast<unsigned>(profile.GetUiInt("Defaults", "RestoreSettings", 255));
    CDlgRestore::Choice choice;
    choice.applicationSettings = last & kGroupApplication;
    choice.securitySettings = last & kGroupSecurity;
    choice.controlSetup = choice.windowPositions = choice.toolLibrary = false;
    choice.source = (last & kFactoryDefaults) ? 1 : 0;
    int result = CDlgRestore::kCancel;
    if (askRestoreDefaults) {
        result = askRestoreDefaults(choice);
    } else {
        CDlgRestore dialog(choice, app_.Security().Mode() == 1, this);
        HideUnbackedBoxes([&dialog](int id) { return dialog.Box(id); });
        result = dialog.exec();
        choice = dialog.Chosen();
    }
    if (result != CDlgRestore::kRestore && result != CDlgRestore::kRestoreAll) return;
    const bool administrator = app_.Security().Mode() == 1;
    unsigned groups = (choice.applicationSettings ? unsigned(kGroupApplication) : 0u) |
                      (choice.securitySettings ? unsigned(kGroupSecurity) : 0u);
    // "Restore &All": every group a backup holds.
    if (result == CDlgRestore::kRestoreAll) groups = kGroupApplication | kGroupSecurity;
    if (!administrator) groups &= ~unsigned(kGroupSecurity);
    if (!groups) return;
    // Added only after the test for an empty choice; otherwise the flag alone would pass as
    // something to restore.
    if (choice.source == 1) groups |= kFactoryDefaults;
    profile.WriteUiInt("Defaults", "RestoreSettings", static_cast<int>(groups));
    const unsigned restored = app_.RestoreSettingsBackup(groups);
    // The flag names a source, not a group, so it is taken out before comparing. If both groups
    // were wanted and only the application group came back, the message lists the security text
    // alone.
    const unsigned wanted = groups & ~unsigned(kFactoryDefaults);
    if (restored != wanted)
        ::Operator().MessageBox({StdStr(2130) + GroupTexts(wanted & ~restored), {}, MsgButtons::Ok, MsgIcon::Error, 0});
    else
        SetStatusText(Str(2021));
}
