/*
 * Runs the settings sheet from reading the program INI to writing it back. The constructor builds
 * the three pages, syncs the card address, reads the settings into loaded_ and hands them to the
 * pages. While the sheet is open, a unit change on the opening page is passed to the General page,
 * and a tab change needs the consent of the page being left. OK gathers the pages' values into a
 * copy of loaded_ and closes the sheet only once that copy has been written.
 */
#include "config/CConfigureSheet.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "config/CAboutDlg.h"
#include "config/CPropControl.h"
#include "config/CPropGeneral.h"
#include "config/CPropOpening.h"
#include "config/TunedeckPictures.h"
#include "core/base/IOperator.h"
#include "platform/KeyStore.h"
#include "platform/Profile.h"
#include "shell/app/CHelpWindow.h"
#include "shell/widgets/ButtonBoxTexts.h"

CConfigureSheet::CConfigureSheet(SheetSetup setup, QWidget* parent) : QDialog(parent), setup_(std::move(setup))
{
    setWindowTitle(QStringLiteral("Configure ") + setup_.modelName);
    setWindowIcon(TunedeckIcon());
    // The guide's chapter opens in the program's help window, beside the sheet.
    openUrl = [this](const QUrl& url) {
        const std::filesystem::path page = url.toLocalFile().toStdString();
        // The help window is made on first use, with the folder of that first page, and then
        // reused. Later calls pass only a file name, so their pages must lie in the same folder.
        if (!help_) help_ = new CHelpWindow(page.parent_path(), windowTitle() + " Help", this);
        return help_->ShowPage(QString::fromStdString(page.filename().string()));
    };
    showDialog = [](QDialog& dialog) { dialog.exec(); };

    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    opening_ = new CPropOpening(tabs_);
    general_ = new CPropGeneral(tabs_);
    control_ = new CPropControl(tabs_);
    using tunedeck::CPropertyPageBase;
    // The order here fixes the tab indexes: opening 0, General 1, Control 2. The first matches the
    // starting value of current_.
    for (CPropertyPageBase* page : {static_cast<CPropertyPageBase*>(opening_), static_cast<CPropertyPageBase*>(general_),
                                    static_cast<CPropertyPageBase*>(control_)})
        tabs_->addTab(page, page->Title());
    layout->addWidget(tabs_);

    // No Apply: the settings reach the file only with OK.
    auto* buttons = WithPlainTexts(
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this));
    about_ = buttons->addButton(QStringLiteral("&About..."), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CConfigureSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &CConfigureSheet::OnHelp);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, &CConfigureSheet::OnHelp);
    connect(about_, &QPushButton::clicked, this, &CConfigureSheet::OnAbout);
    connect(tabs_, &QTabWidget::currentChanged, this, &CConfigureSheet::OnTabChanged);
    connect(opening_, &CPropOpening::unitsChanged, general_, &CPropGeneral::SetUnits);

    plat::Profile ini(setup_.programIni);
    // The address is synced before the settings are read, so loaded_ reflects the INI as it stands
    // after that step.
    cardAddress_ = SyncCardAddress(plat::KeyStore(setup_.keyStore), ini);
    loaded_ = TunedeckSettings::Read(ini);
    general_->Load(loaded_);
    control_->Load(loaded_);
    opening_->SetMetric(loaded_.units != 0);
    general_->SetUnits(loaded_.units != 0);
}

tunedeck::CPropertyPageBase* CConfigureSheet::Page(int index) const
{
    // Gives null for an index without a page, which the callers check.
    return dynamic_cast<tunedeck::CPropertyPageBase*>(tabs_->widget(index));
}

bool CConfigureSheet::SetActivePage(int index)
{
    tabs_->setCurrentIndex(index);
    // The tab signal runs OnTabChanged before setCurrentIndex returns. If the page being left
    // refused, the old index is back by now and the result is false.
    return tabs_->currentIndex() == index;
}

// The tab widget has already switched when this runs, so current_ still names the page being left.
void CConfigureSheet::OnTabChanged(int index)
{
    if (reverting_ || index == current_) return;
    tunedeck::CPropertyPageBase* leaving = Page(current_);
    if (leaving && !leaving->OnKillActive()) {
        // Going from page 1 to page 2 with page 1 refusing, the widget is set back to 1. That
        // fires this slot again, and reverting_ makes the nested call return without asking a
        // page.
        reverting_ = true;
        tabs_->setCurrentIndex(current_);
        reverting_ = false;
        return;
    }
    current_ = index;
    if (tunedeck::CPropertyPageBase* page = Page(index)) page->OnSetActive();
}

void CConfigureSheet::accept()
{
    // Starting from the settings as read keeps the values that no page edits.
    TunedeckSettings settings = loaded_;
    settings.units = opening_->Metric() ? 1 : 0;
    // When a General field cannot be read, its page is brought forward and the sheet stays open
    // with nothing written.
    if (!general_->Store(settings)) {
        SetActivePage(tabs_->indexOf(general_));
        return;
    }
    control_->Store(settings);
    plat::Profile ini(setup_.programIni);
    // A failed write also keeps the sheet open, so the entries are not lost and the user can try
    // again or cancel.
    if (!settings.Write(ini)) {
        ::Operator().MessageBox({"Cannot write the settings to " + setup_.programIni.string() + ".", {}, MsgButtons::Ok,
                                 MsgIcon::Error, 0});
        return;
    }
    QDialog::accept();
}

void CConfigureSheet::OnHelp()
{
    if (!openUrl(QUrl::fromLocalFile(QString::fromStdString(setup_.helpFile.string()))))
        ::Operator().MessageBox(
            {"Cannot open the help file " + setup_.helpFile.string() + ".", {}, MsgButtons::Ok, MsgIcon::Warning, 0});
}

void CConfigureSheet::OnAbout()
{
    CAboutDlg about(setup_.title, this);
    showDialog(about);
}
