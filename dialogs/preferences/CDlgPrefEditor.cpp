/*
 * Builds the editor page of the preferences and moves its values between controls and public
 * members. Controls are not kept as members: their ids serve as object names, and Edit and Check
 * look them up again when DoDataExchange runs. The two folder buttons work outside that exchange
 * and write their member as soon as a folder is picked. The minutes field is the one entry that
 * can be refused, which makes the exchange return false.
 */
#include "dialogs/preferences/CDlgPrefEditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/IOperator.h"
#include "shell/base/ShellStrings.h"
#include "shell/widgets/CMyFileDlg.h"

namespace {

QCheckBox* NewCheck(QWidget* parent, int id, const char* text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::number(id));
    return box;
}

// The length limit also cuts text set by the program, not just what is typed.
QLineEdit* NewEdit(QWidget* parent, int id, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setMaxLength(maxLength);
    return edit;
}

// Both overloads copy in the direction save gives: true from control to member, false from member
// to control. Any non-zero value ticks the box and is saved as 1.
void Exchange(bool save, QCheckBox* box, int& value)
{
    if (save)
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void Exchange(bool save, QLineEdit* edit, QString& value)
{
    if (save)
        value = edit->text();
    else
        edit->setText(value);
}

}  // namespace

CDlgPrefEditor::CDlgPrefEditor(QWidget* parent) : CPropertyPageBase(189, "Editor", parent)
{
    auto* layout = new QVBoxLayout(this);

    auto* backup = new QGroupBox("AutoSave Backup", this);
    auto* backupLayout = new QGridLayout(backup);
    backupLayout->addWidget(NewCheck(backup, kAutoSave, "Save when &idle"), 0, 0);
    auto* every = new QHBoxLayout;
    auto* everyLabel = new QLabel("E&very:", backup);
    auto* minutes = NewEdit(backup, kMinutes, 3);
    // Room for four digits plus 16 pixels for the frame, although three characters are the limit.
    minutes->setMaximumWidth(minutes->fontMetrics().horizontalAdvance("0000") + 16);
    everyLabel->setBuddy(minutes);
    every->addWidget(everyLabel);
    every->addWidget(minutes);
    every->addWidget(new QLabel("minutes", backup));
    every->addStretch(1);
    backupLayout->addLayout(every, 0, 1);
    backupLayout->addWidget(NewCheck(backup, kSaveBeforeRun, "Save Before &Running"), 1, 0);
    auto* prompt = NewCheck(backup, kPromptBeforeSave, "&Prompt Before AutoSaving");
    // The box is never laid out or shown, but it must exist: DoDataExchange looks it up and
    // carries promptBeforeSave through it unchanged.
    prompt->hide();
    auto* backups = new QPushButton("Set Directory for &Backups...", backup);
    backups->setObjectName(QString::number(kBackupsFolder));
    backupLayout->addWidget(backups, 1, 1);
    layout->addWidget(backup);

    auto* running = new QGridLayout;
    running->addWidget(NewCheck(this, kHiliteComments, "Hilite Comments"), 0, 0);
    running->addWidget(NewCheck(this, kQuickRun, "&Quick Run/Verify by Default"), 1, 0);
    auto* quickNote = new QLabel(
        "Select this to always run or verify without being prompted to select the file or the start line.", this);
    quickNote->setWordWrap(true);
    running->addWidget(quickNote, 1, 1);
    running->setColumnStretch(1, 1);
    layout->addLayout(running);

    auto* files = new QGroupBox("File Defaults", this);
    auto* filesLayout = new QGridLayout(files);
    auto* extLabel = new QLabel("&Extension:", files);
    auto* ext = NewEdit(files, kExtension, 3);
    ext->setMaximumWidth(ext->fontMetrics().horizontalAdvance("MMMM") + 16);
    extLabel->setBuddy(ext);
    filesLayout->addWidget(extLabel, 0, 0);
    filesLayout->addWidget(ext, 0, 1, Qt::AlignLeft);
    filesLayout->addWidget(NewCheck(files, kLockFiles, "&Lock Files When Opened"), 0, 2);
    auto* dirLabel = new QLabel("&Directory:", files);
    auto* dir = NewEdit(files, kDirectory, 255);
    dirLabel->setBuddy(dir);
    auto* set = new QPushButton("&Set...", files);
    set->setObjectName(QString::number(kSetDirectory));
    filesLayout->addWidget(dirLabel, 1, 0);
    filesLayout->addWidget(dir, 1, 1, 1, 2);
    filesLayout->addWidget(set, 1, 3);
    filesLayout->setColumnStretch(2, 1);
    layout->addWidget(files);
    layout->addStretch(1);

    // No control shows the backups folder, so there is no edit to refresh and the member alone
    // holds the choice.
    connect(backups, &QPushButton::clicked, this, [this] { PickFolderInto(backupsFolder, nullptr); });
    connect(set, &QPushButton::clicked, this, [this, dir] {
        // Text typed since the last exchange is taken over first, so the picker gets what the box
        // shows and not an older folder.
        directory = dir->text();
        PickFolderInto(directory, dir);
    });
}

QLineEdit* CDlgPrefEditor::Edit(int id) const
{
    // The search goes through all descendants, so controls inside the group boxes are found too.
    // An id without a matching control gives null, which the callers do not test for; a new id
    // needs a control created under the same number.
    return findChild<QLineEdit*>(QString::number(id));
}

QCheckBox* CDlgPrefEditor::Check(int id) const
{
    return findChild<QCheckBox*>(QString::number(id));
}

void CDlgPrefEditor::OnSetActive()
{
    UpdateData(false);
}

void CDlgPrefEditor::PickFolderInto(QString& folder, QLineEdit* shown)
{
    // PickFolder works on a copy, so a cancelled choice leaves both the member and the edit alone.
    std::string path = folder.toStdString();
    if (!PickFolder(path, this)) return;
    folder = QString::fromStdString(path);
    if (shown) shown->setText(folder);
}

bool CDlgPrefEditor::DoDataExchange(bool save)
{
    // These fields are copied before the minutes are checked. A refused save has therefore already
    // updated them, and only autoSaveDelay keeps its former value.
    Exchange(save, Check(kAutoSave), autoSave);
    Exchange(save, Check(kSaveBeforeRun), saveBeforeRun);
    Exchange(save, Check(kPromptBeforeSave), promptBeforeSave);
    Exchange(save, Check(kHiliteComments), hiliteComments);
    Exchange(save, Check(kQuickRun), quickRun);
    Exchange(save, Check(kLockFiles), lockFiles);
    Exchange(save, Edit(kExtension), extension);
    Exchange(save, Edit(kDirectory), directory);
    QLineEdit* minutes = Edit(kMinutes);
    if (!save) {
        minutes->setText(QString::number(autoSaveDelay));
        return true;
    }
    bool whole = false;
    const int value = minutes->text().trimmed().toInt(&whole);
    // Two messages are possible: "2.5" or an empty field is no whole number and gives string
    // 61713, while "150" is whole but out of range and gives 61714 with the limits 0 and 100
    // filled in. " 15" is trimmed and accepted.
    if (!whole || value < kMinMinutes || value > kMaxMinutes) {
        const std::string text = whole ? QString::fromStdString(StdStr(61714))
                                             .arg(kMinMinutes)
                                             .arg(kMaxMinutes)
                                             .toStdString()
                                       : StdStr(61713);
        ::Operator().MessageBox({text, {}, MsgButtons::Ok, MsgIcon::Warning, 0});
        // The field is focused with its text selected, so the next key typed replaces the refused
        // entry.
        minutes->setFocus();
        minutes->selectAll();
        return false;
    }
    autoSaveDelay = value;
    return true;
}
