/*
 * Runs the settings sheet for a working player and reports the outcome as a number. The installed
 * callback builds the sheet, supplies a preview tool if there is none and calls DoModal, which
 * lets the pages edit the player's settings in place. A copy taken beforehand is put back on
 * Cancel; on OK the values that the stock and options pages hold themselves are written to the
 * settings.
 */
#include "verify/turning/ui/CDlgTurnVerSetup.h"

#include <QTabWidget>

#include "core/context/MachineContext.h"
#include "verify/turning/TurnMotionHooks.h"
#include "verify/turning/ui/CPropTurnStock.h"
#include "verify/turning/ui/CPropTurnVerDisp.h"
#include "verify/turning/ui/CPropTurnVerTool.h"

CDlgTurnVerSetup::CDlgTurnVerSetup(const QString& caption, QWidget* parent, int startPage)
    : VerifySheetBase(parent), startPage_(startPage) {
  setWindowTitle(caption);
}

// The base deletes the pages first: they draw with the working player.
CDlgTurnVerSetup::~CDlgTurnVerSetup() = default;

std::function<int(CDlgTurnVerSetup&)>& CDlgTurnVerSetup::ShowModal() {
  static std::function<int(CDlgTurnVerSetup&)> show = [](CDlgTurnVerSetup& sheet) { return sheet.exec(); };
  return show;
}

int CDlgTurnVerSetup::DoModal() {
  if (!player_) return QDialog::Rejected;
  // What Cancel puts back.
  std::unique_ptr<TurnVerifySetup> kept = player_->CloneSetup();
  // The tool position is stored as Z, X, while the stock page takes X first, hence index 1 before
  // index 0.
  TurnVerifySetup& s = player_->Settings();
  view_ = new CPropTurnVerDisp(player_);
  stock_ = new CPropTurnStock(player_, s.initToolPos[1], s.initToolPos[0]);
  options_ = new CPropTurnVerTool(player_, s.toolAboveStock ? 0 : 1, s.autoRefresh);
  ShowPages(view_, stock_, options_, {640, 400}, startPage_);
  needsRedraw_ = false;
  const int result = ShowModal()(*this);
  lastActive_ = Tabs()->currentIndex();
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

void CDlgTurnVerSetup::PagesTaken() {
  needsRedraw_ = view_->IsModified() || options_->IsModified() || stock_->IsModified();
}

void InstallTurnVerifySetupSheet() {
  CTurnSolidPlayer::SetSetupSheet([](CTurnSolidPlayer& working, void* parent) {
    // The page shown last when the sheet was closed with OK.
    static int lastPage = 0;
    CDlgTurnVerSetup sheet("Verify Settings", static_cast<QWidget*>(parent), lastPage);
    sheet.SetPlayer(&working);
    // Before anything was verified the preview shows the tool the machine holds.
    if (!working.HasPreviewTool())
      if (MachineContext* context = GetMachineContext()) {
        const int tool = context->currentTool.load();
        std::vector<double> points = TurnToolOutline(tool);
        // Every second number changes sign, so {1, 2, 3, 4} becomes {1, -2, 3, -4}.
        for (std::size_t i = 1; i < points.size(); i += 2) points[i] = -points[i];
        working.SetPreviewTool(tool, std::move(points));
      }
    // Cancel returns before lastPage is set, so the remembered page stays. The results are 0 for
    // Cancel, 1 for OK and 2 for OK with a redraw.
    if (sheet.DoModal() == QDialog::Rejected) return 0;
    lastPage = sheet.ActivePage();
    return sheet.NeedsRedraw() ? 2 : 1;
  });
}
