/*
 * Runs the preferences sheet: three tabbed pages that edit copies of the program's settings. The
 * constructor copies settings into the pages, tab changes ask the page being left for its consent,
 * and OK asks every page before Apply writes anything back. Cancel skips Apply, so the copies are
 * simply dropped. current_ names the page last activated or brought forward, and reverting_
 * silences the tab signal while the sheet itself switches tabs.
 */
#include "dialogs/preferences/CDlgPrefs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "core/context/MachineContext.h"
#include "dialogs/common/DialogButtons.h"
#include "dialogs/preferences/CDlgPrefEditor.h"
#include "dialogs/preferences/CDlgPrefSecurity.h"
#include "platform/Trace.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/ShellStrings.h"
#include "shell/editor/EditorSettings.h"

namespace {

// Flags 2: Zero Position goes ahead without asking.
constexpr std::uint32_t kNoZeroPositionConfirm = 0x1;

}  // namespace

CPrefOther::CPrefOther(QWidget* parent) : CPropertyPageBase(1553, "Misc.", parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Confirm Actions", this);
    auto* groupLayout = new QVBoxLayout(group);
    confirm_ = new QCheckBox("Confirm 'Zero Position' command", group);
    confirm_->setObjectName(QString::number(kConfirmZeroPosition));
    groupLayout->addWidget(confirm_);
    layout->addWidget(group);
    layout->addStretch(1);
}

bool CPrefOther::DoDataExchange(bool save)
{
    if (save)
        confirmZeroPosition = confirm_->isChecked() ? 1 : 0;
    else
        confirm_->setChecked(confirmZeroPosition != 0);
    return true;
}

// A static behind a reference, so the sheet can both read and set it. It lasts as long as the
// program runs and starts at the first page.
int& CDlgPrefs::RememberedPage()
{
    static int page = 0;
    return page;
}

// The pages are created without a parent; adding them to the tab widget gives them one, which then
// deletes them.
CDlgPrefs::CDlgPrefs(CWKAV32App& app, MachineContext* context, QWidget* parent)
    : QDialog(parent),
      app_(app),
      context_(context),
      tabs_(new QTabWidget(this)),
      editor_(new CDlgPrefEditor),
      security_(new CDlgPrefSecurity(app.Profile())),
      other_(new CPrefOther)
{
    setObjectName("2017");
    setWindowTitle(QString::fromStdString(StdStr(2017)));
    const Preferences& prefs = app.Prefs();
    editor_->autoSave = prefs.autoSave;
    editor_->promptBeforeSave = prefs.promptBeforeSave;
    editor_->saveBeforeRun = prefs.saveBeforeRun;
    editor_->autoSaveDelay = prefs.autoSaveDelay;
    editor_->lockFiles = prefs.lockFiles;
    editor_->extension = QString::fromStdString(prefs.defaultExt);
    editor_->directory = QString::fromStdString(prefs.defaultDir);
    editor_->quickRun = prefs.quickRun;
    editor_->backupsFolder = QString::fromStdString(prefs.autoSaveDir);
    // This value lives in the editor settings and not in the preferences, so Apply also writes it
    // there.
    editor_->hiliteComments = EditorSettings::Instance().ShowSyntax() ? 1 : 0;
    security_->table.CopyFrom(app.Security());
    security_->defaultMode = prefs.initialMode;
    security_->mode = app.Security().Mode();
    // The flag has the opposite sense of the check box: bit set means 0, no confirmation. Without
    // a context the box starts ticked.
    other_->confirmZeroPosition = context && (context->flags2.load() & kNoZeroPositionConfirm) ? 0 : 1;

    for (CPropertyPageBase* page : {static_cast<CPropertyPageBase*>(editor_), static_cast<CPropertyPageBase*>(security_),
                                    static_cast<CPropertyPageBase*>(other_)}) {
        tabs_->addTab(page, page->Caption());
        page->UpdateData(false);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(OkCancelButtons(this));

    // A remembered index outside the present tabs falls back to the first page.
    const int first = RememberedPage() >= 0 && RememberedPage() < tabs_->count() ? RememberedPage() : 0;
    tabs_->setCurrentIndex(first);
    current_ = first;
    // The first page is activated by hand, because the tab signal is connected only afterwards.
    // Connecting earlier could activate it twice.
    Page(first)->OnSetActive();
    connect(tabs_, &QTabWidget::currentChanged, this, &CDlgPrefs::OnTabChanged);
}

CPropertyPageBase* CDlgPrefs::Page(int index) const
{
    return qobject_cast<CPropertyPageBase*>(tabs_->widget(index));
}

void CDlgPrefs::OnTabChanged(int index)
{
    // Switching back below raises the same signal again; without this test the refusing page would
    // be asked a second time.
    if (reverting_) return;
    // A page with an entry it cannot take keeps the sheet on it.
    if (CPropertyPageBase* leaving = Page(current_); leaving && !leaving->OnKillActive()) {
        reverting_ = true;
        // The signal comes after the tab has already changed, so a refusal means going back. If
        // page 0 refuses while page 1 is being opened, the sheet returns to 0 and page 1 is not
        // activated.
        tabs_->setCurrentIndex(current_);
        reverting_ = false;
        return;
    }
    current_ = index;
    if (CPropertyPageBase* page = Page(index)) page->OnSetActive();
}

void CDlgPrefs::accept()
{
    for (int i = 0; i < tabs_->count(); ++i) {
        CPropertyPageBase* page = Page(i);
        if (page->OnOK()) continue;
        if (tabs_->currentIndex() != i) {
            // The first page that refuses is brought forward. The guard keeps OnTabChanged from
            // asking the page being left, which is why current_ has to be set by hand.
            reverting_ = true;
            tabs_->setCurrentIndex(i);
            reverting_ = false;
            current_ = i;
        }
        return;
    }
    // Reached only when all pages have agreed, so a refusal leaves the program's settings as they
    // were. The page is remembered on OK, not on Cancel.
    Apply();
    RememberedPage() = tabs_->currentIndex();
    QDialog::accept();
}

void CDlgPrefs::Apply()
{
    Preferences& prefs = app_.Prefs();
    prefs.autoSave = editor_->autoSave;
    prefs.promptBeforeSave = editor_->promptBeforeSave;
    prefs.saveBeforeRun = editor_->saveBeforeRun;
    prefs.autoSaveDelay = editor_->autoSaveDelay;
    prefs.lockFiles = editor_->lockFiles;
    prefs.defaultExt = editor_->extension.toStdString();
    prefs.quickRun = editor_->quickRun;
    EditorSettings::Instance().SetShowSyntax(editor_->hiliteComments != 0);
    const std::string directory = editor_->directory.toStdString();
    // The working directory is changed only if the entry differs from the stored one. The new text
    // is kept even when the change fails; the failure is just traced.
    if (directory != prefs.defaultDir) {
        prefs.defaultDir = directory;
        std::error_code error;
        std::filesystem::current_path(directory, error);
        if (error) plat::trace("the default directory " + directory + " cannot be made current: " + error.message());
    }
    // The page puts its table into mode 0 when first activated. The chosen mode must be restored
    // before the copy, or the program would end up in user mode whatever the page showed.
    security_->table.SetMode(security_->mode);
    app_.Security().CopyFrom(security_->table);
    prefs.initialMode = security_->defaultMode;
    std::string backups = editor_->backupsFolder.toStdString();
    // A closing slash is added if absent, so "saves" becomes "saves/"; an empty folder stays empty
    // and does not turn into the root.
    if (!backups.empty() && backups.back() != '/') backups += '/';
    prefs.autoSaveDir = backups;
    // Inverted again to match the constructor: a ticked box passes 0 for the flag. Without a
    // context the choice is not kept.
    if (context_) SetFlags2(context_, kNoZeroPositionConfirm, other_->confirmZeroPosition ? 0 : 1);
}

int RunPreferencesDialog(MachineContext* context, QWidget* parent)
{
    CWKAV32App* app = CWKAV32App::Instance();
    // No application object gives 0, the same answer as Cancel.
    if (!app) return 0;
    CDlgPrefs sheet(*app, context, parent);
    return sheet.exec() == QDialog::Accepted ? 1 : 0;
}
