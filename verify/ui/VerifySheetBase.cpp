#include "verify/ui/VerifySheetBase.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/widgets/CPropertyPageBase.h"
#include "shell/widgets/ButtonBoxTexts.h"

VerifySheetBase::VerifySheetBase(QWidget* parent) : QDialog(parent) {}

VerifySheetBase::~VerifySheetBase() {
  // The pages draw with the sheet's player: they go first.
  delete tabs_;
  tabs_ = nullptr;
}

CPropertyPageBase* VerifySheetBase::PageAt(int index) const {
  return tabs_ ? qobject_cast<CPropertyPageBase*>(tabs_->widget(index)) : nullptr;
}

int VerifySheetBase::ActivePage() const { return tabs_ ? tabs_->currentIndex() : lastActive_; }

bool VerifySheetBase::SetActivePage(int index) {
  if (!tabs_ || index < 0 || index >= tabs_->count()) return false;
  tabs_->setCurrentIndex(index);
  return tabs_->currentIndex() == index;
}

void VerifySheetBase::ShowPages(QWidget* view, QWidget* stock, QWidget* options, QSize size, int firstPage) {
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->addTab(view, "View");
  tabs_->addTab(stock, "Stock");
  tabs_->addTab(options, "Options");
  layout->addWidget(tabs_);
  auto* buttons = WithPlainTexts(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &VerifySheetBase::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &VerifySheetBase::reject);
  resize(size);

  if (firstPage < 0 || firstPage >= tabs_->count()) firstPage = 0;
  tabs_->setCurrentIndex(firstPage);
  current_ = firstPage;
  connect(tabs_, &QTabWidget::currentChanged, this, &VerifySheetBase::OnTabChanged);
  // The first page shows once the sheet has its size (the preview draws at its own).
  QMetaObject::invokeMethod(this, [this] { if (CPropertyPageBase* p = PageAt(current_)) p->OnSetActive(); },
                            Qt::QueuedConnection);
}

void VerifySheetBase::OnTabChanged(int index) {
  if (reverting_) return;
  // Leaving a page takes its values; a value out of range keeps the page.
  if (CPropertyPageBase* leaving = PageAt(current_); leaving && !leaving->OnKillActive()) {
    reverting_ = true;
    tabs_->setCurrentIndex(current_);
    reverting_ = false;
    return;
  }
  current_ = index;
  if (CPropertyPageBase* page = PageAt(index)) page->OnSetActive();
}

void VerifySheetBase::accept() {
  // The pages left before gave their values then; the one on show gives them now.
  if (CPropertyPageBase* page = PageAt(current_); page && !page->OnOK()) return;
  PagesTaken();
  QDialog::accept();
}
