/*
 * Runs the mills' verification settings as a modal sheet of three pages. The pages work through
 * pointers to objects the sheet holds and to a preview player made for the call, so Cancel has
 * nothing to put back here. Leaving a page or pressing OK makes it give its values, and a refusal
 * keeps it on show. After OK, DoModal notes whether any page changed something that calls for a
 * replay.
 */
#include "verify/ui/CDlgVerSetup.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "verify/qt/CCenterLinePlayer.h"
#include "verify/ui/CPropVerOptions.h"
#include "verify/ui/CPropVerStock.h"
#include "verify/ui/CPropVerView.h"
#include "verify/ui/VerifyStrings.h"

CDlgVerSetup::CDlgVerSetup(std::filesystem::path limitsFile, int edition, QWidget* parent)
    : QDialog(parent), limitsFile_(std::move(limitsFile)), edition_(edition) {
  setWindowTitle(VerifyStr(2195));
  // Starts from default values; others must be put in before DoModal, which builds the pages on
  // them.
  settings_ = VerifySettings{};
}

// C++ destroys the members, the preview player among them, before the QDialog base deletes its
// child widgets, so pages left to Qt would outlive their player.
CDlgVerSetup::~CDlgVerSetup() {
  // The pages draw with the preview player: they go first.
  delete tabs_;
  tabs_ = nullptr;
}

std::function<int(CDlgVerSetup&)>& CDlgVerSetup::ShowModal() {
  static std::function<int(CDlgVerSetup&)> show = [](CDlgVerSetup& sheet) { return sheet.exec(); };
  return show;
}

CPropVerifyBase* CDlgVerSetup::Page(int index) const {
  return tabs_ ? qobject_cast<CPropVerifyBase*>(tabs_->widget(index)) : nullptr;
}

int CDlgVerSetup::ActivePage() const { return tabs_ ? tabs_->currentIndex() : 0; }

// False also when the page on show refuses to be left, since OnTabChanged has then already set the
// tab back.
bool CDlgVerSetup::SetActivePage(int index) {
  if (!tabs_ || index < 0 || index >= tabs_->count()) return false;
  tabs_->setCurrentIndex(index);
  return tabs_->currentIndex() == index;
}

int CDlgVerSetup::DoModal(int firstPage) {
  // Made before the pages because they receive a plain pointer to it; the sheet keeps the
  // ownership.
  preview_ = std::make_unique<CCenterLinePlayer>();
  const VerifySetupCopies copies{&settings_, &cline_, &solid_, preview_.get()};
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  view_ = new CPropVerView(copies);
  stock_ = new CPropVerStock(copies, limitsFile_, edition_);
  options_ = new CPropVerOptions(copies);
  tabs_->addTab(view_, "View");
  tabs_->addTab(stock_, "Stock");
  tabs_->addTab(options_, "Options");
  layout->addWidget(tabs_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDlgVerSetup::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDlgVerSetup::reject);
  resize(620, 360);

  replayNeeded_ = false;
  // An opening page that does not exist falls back to the first: with three tabs, 3 and -1 both
  // give 0.
  if (firstPage < 0 || firstPage >= tabs_->count()) firstPage = 0;
  tabs_->setCurrentIndex(firstPage);
  current_ = firstPage;
  // Connected after the opening page is set, so OnTabChanged does not run for that change.
  connect(tabs_, &QTabWidget::currentChanged, this, &CDlgVerSetup::OnTabChanged);
  // The first page shows once the sheet has its size (the preview draws at its own).
  QMetaObject::invokeMethod(this, [this] { if (CPropVerifyBase* p = Page(current_)) p->OnSetActive(); },
                            Qt::QueuedConnection);
  const int result = ShowModal()(*this);
  // The pages can still be asked after the dialog has closed, because the tabs live until the
  // sheet is destroyed. One changed page is enough, and after Cancel the flag stays false.
  if (result != QDialog::Rejected)
    for (int k = 0; k < tabs_->count(); ++k)
      if (Page(k)->Changed()) replayNeeded_ = true;
  return result;
}

void CDlgVerSetup::OnTabChanged(int index) {
  if (reverting_) return;
  // Leaving a page takes its values; a value out of range keeps the page.
  if (CPropVerifyBase* leaving = Page(current_); leaving && !leaving->OnKillActive()) {
    // Going back emits currentChanged once more; the flag stops that nested call from asking the
    // same page again.
    reverting_ = true;
    tabs_->setCurrentIndex(current_);
    reverting_ = false;
    return;
  }
  current_ = index;
  if (CPropVerifyBase* page = Page(index)) page->OnSetActive();
}

// When the page on show refuses its values, QDialog::accept is not reached and the sheet stays
// open.
void CDlgVerSetup::accept() {
  // The pages left before gave their values then; the one on show gives them now.
  if (CPropVerifyBase* page = Page(current_); page && !page->OnOK()) return;
  QDialog::accept();
}
