/*
 * Runs the lathe verification settings as a modal sheet of three pages that are handed the working
 * player itself. DoModal keeps a copy of the set-up, builds the pages and runs the dialog; Cancel
 * puts the copy back, and OK writes the remaining page values into the player's settings. Changing
 * tabs or pressing OK first asks the page on show for its values, and that page can refuse. The
 * installer hands CTurnSolidPlayer a function that opens the sheet and turns its outcome into a
 * number.
 */
#include "verify/ui/CDlgTurnVerSetup.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/context/MachineContext.h"
#include "verify/TurnMotionHooks.h"
#include "verify/ui/CPropTurnStock.h"
#include "verify/ui/CPropTurnVerDisp.h"
#include "verify/ui/CPropTurnVerTool.h"

CDlgTurnVerSetup::CDlgTurnVerSetup(const QString& caption, QWidget* parent, int startPage)
    : QDialog(parent), startPage_(startPage) {
  setWindowTitle(caption);
}

CDlgTurnVerSetup::~CDlgTurnVerSetup() {
  // The pages draw with the working player: they go first.
  delete tabs_;
  tabs_ = nullptr;
}

// Returns the stored function by reference, so a caller can replace the way the sheet is run. A
// replacement must return a QDialog result, as DoModal compares it with Rejected.
std::function<int(CDlgTurnVerSetup&)>& CDlgTurnVerSetup::ShowModal() {
  static std::function<int(CDlgTurnVerSetup&)> show = [](CDlgTurnVerSetup& sheet) { return sheet.exec(); };
  return show;
}

// Gives null before DoModal has built the tabs and for an index without a page.
CPropTurnVerifyBase* CDlgTurnVerSetup::Page(int index) const {
  return tabs_ ? qobject_cast<CPropTurnVerifyBase*>(tabs_->widget(index)) : nullptr;
}

int CDlgTurnVerSetup::ActivePage() const { return tabs_ ? tabs_->currentIndex() : lastActive_; }

// The index is read back because OnTabChanged runs inside setCurrentIndex and may undo the move:
// if page 0 refuses to be left for page 1, the tab is at 0 again and the answer is false.
bool CDlgTurnVerSetup::SetActivePage(int index) {
  if (!tabs_ || index < 0 || index >= tabs_->count()) return false;
  tabs_->setCurrentIndex(index);
  return tabs_->currentIndex() == index;
}

// Builds the layout and pages on the sheet itself, so one sheet object serves one call. Without a
// player nothing is shown and the result is the same as Cancel.
int CDlgTurnVerSetup::DoModal() {
  if (!player_) return QDialog::Rejected;
  // What Cancel puts back.
  std::unique_ptr<TurnVerifySetup> kept = player_->CloneSetup();
  // A reference to the player's own settings, so the assignments after OK take effect in the
  // player directly.
  TurnVerifySetup& s = player_->Settings();
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  view_ = new CPropTurnVerDisp(player_);
  // The start position is stored as Z then X, while the page is given X first, hence the swapped
  // indices.
  stock_ = new CPropTurnStock(player_, s.initToolPos[1], s.initToolPos[0]);
  // The page counts sides as 0 for above the stock and 1 otherwise; the result is turned back into
  // the flag after OK.
  options_ = new CPropTurnVerTool(player_, s.toolAboveStock ? 0 : 1, s.autoRefresh);
  tabs_->addTab(view_, "View");
  tabs_->addTab(stock_, "Stock");
  tabs_->addTab(options_, "Options");
  layout->addWidget(tabs_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDlgTurnVerSetup::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDlgTurnVerSetup::reject);
  resize(640, 400);

  needsRedraw_ = false;
  const int first = startPage_ >= 0 && startPage_ < tabs_->count() ? startPage_ : 0;
  tabs_->setCurrentIndex(first);
  current_ = first;
  // Connected only after the opening page is set, so that setting it is not taken for the user
  // leaving a page.
  connect(tabs_, &QTabWidget::currentChanged, this, &CDlgTurnVerSetup::OnTabChanged);
  // The first page shows once the sheet has its size (the preview draws at its own).
  QMetaObject::invokeMethod(this, [this] { if (CPropTurnVerifyBase* p = Page(current_)) p->OnSetActive(); },
                            Qt::QueuedConnection);
  const int result = ShowModal()(*this);
  lastActive_ = tabs_->currentIndex();
  // Any result other than Rejected counts as OK.
  if (result == QDialog::Rejected) {
    player_->SetSetup(*kept);
  } else {
    s.initToolPos = {stock_->StartZ(), stock_->StartX()};
    s.toolAboveStock = options_->Side() == 0;
    s.autoRefresh = options_->AutoRefresh();
  }
  player_->DeleteSetup(std::move(kept));
  return result;
}

void CDlgTurnVerSetup::OnTabChanged(int index) {
  if (reverting_) return;
  // Leaving a page takes its values; a value out of range keeps the page.
  if (CPropTurnVerifyBase* leaving = Page(current_); leaving && !leaving->OnKillActive()) {
    // Setting the tab back emits currentChanged again, and the flag makes that nested call return
    // at once instead of asking the page a second time. current_ is left alone, so it still names
    // the page on show.
    reverting_ = true;
    tabs_->setCurrentIndex(current_);
    reverting_ = false;
    return;
  }
  current_ = index;
  if (CPropTurnVerifyBase* page = Page(index)) page->OnSetActive();
}

void CDlgTurnVerSetup::accept() {
  // The pages left before gave their values then; the one on show gives them now.
  if (CPropTurnVerifyBase* page = Page(current_); page && !page->OnOK()) return;
  // Set only once the page on show has given its values; a refusal returns above and leaves the
  // sheet open.
  needsRedraw_ = view_->IsModified() || options_->IsModified() || stock_->IsModified();
  QDialog::accept();
}

void InstallTurnVerifySetupSheet() {
  CTurnSolidPlayer::SetSetupSheet([](CTurnSolidPlayer& working, void* parent) {
    // The page shown last when the sheet was closed with OK.
    static int lastPage = 0;
    // The parent arrives as an untyped pointer, so the caller must have passed a QWidget pointer,
    // not one to another base of the same object.
    CDlgTurnVerSetup sheet("Verify Settings", static_cast<QWidget*>(parent), lastPage);
    sheet.SetPlayer(&working);
    // Before anything was verified the preview shows the tool the machine holds.
    if (!working.HasPreviewTool())
      if (MachineContext* context = GetMachineContext()) {
        const int tool = context->currentTool.load();
        std::vector<double> points = TurnToolOutline(tool);
        // The outline is a flat list of coordinate pairs and the second of each pair changes sign:
        // 5, 2, 7, 3 becomes 5, -2, 7, -3.
        for (std::size_t i = 1; i < points.size(); i += 2) points[i] = -points[i];
        working.SetPreviewTool(tool, std::move(points));
      }
    if (sheet.DoModal() == QDialog::Rejected) return 0;
    lastPage = sheet.ActivePage();
    // The player gets 0 for Cancel, 1 for OK with no page modified and 2 for OK when a redraw is
    // needed.
    return sheet.NeedsRedraw() ? 2 : 1;
  });
}
