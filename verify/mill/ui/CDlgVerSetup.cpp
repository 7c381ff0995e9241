/*
 * Runs the set-up sheet on its own copies of the settings, which the three pages edit through
 * pointers. DoModal() makes the preview player, then the pages that use it, shows the sheet and
 * gathers from the pages whether a replay is needed. The page pointers are null until then.
 */
#include "verify/mill/ui/CDlgVerSetup.h"

#include "verify/mill/qt/CCenterLinePlayer.h"
#include "verify/mill/ui/CPropVerOptions.h"
#include "verify/mill/ui/CPropVerStock.h"
#include "verify/mill/ui/CPropVerView.h"
#include "verify/ui/VerifyStrings.h"

CDlgVerSetup::CDlgVerSetup(std::filesystem::path limitsFile, int edition, QWidget* parent)
    : VerifySheetBase(parent), limitsFile_(std::move(limitsFile)), edition_(edition) {
  setWindowTitle(VerifyStr(2195));
  settings_ = VerifySettings{};
}

// The base deletes the pages first: they draw with the preview player.
CDlgVerSetup::~CDlgVerSetup() = default;

std::function<int(CDlgVerSetup&)>& CDlgVerSetup::ShowModal() {
  // One function shared by all sheets; assigning to the returned reference replaces it for each
  // later DoModal().
  static std::function<int(CDlgVerSetup&)> show = [](CDlgVerSetup& sheet) { return sheet.exec(); };
  return show;
}

int CDlgVerSetup::DoModal(int firstPage) {
  preview_ = std::make_unique<CCenterLinePlayer>();
  const VerifySetupCopies copies{&settings_, &cline_, &solid_, preview_.get()};
  view_ = new CPropVerView(copies);
  stock_ = new CPropVerStock(copies, limitsFile_, edition_);
  options_ = new CPropVerOptions(copies);
  ShowPages(view_, stock_, options_, {620, 360}, firstPage);
  replayNeeded_ = false;
  const int result = ShowModal()(*this);
  // A rejected sheet leaves replayNeeded_ false even if pages were changed.
  if (result != QDialog::Rejected)
    for (const CPropVerifyBase* page : {static_cast<CPropVerifyBase*>(view_), static_cast<CPropVerifyBase*>(stock_),
                                        static_cast<CPropVerifyBase*>(options_)})
      if (page->Changed()) replayNeeded_ = true;
  return result;
}
