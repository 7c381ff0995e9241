#pragma once
// CDlgTurnVerSetup: the lathes' "Verify Settings" sheet: the View, Stock and Options pages over a working player
// (a copy of the window's player with a copy of its settings), each page with the live preview. OK leaves the
// working player's settings as the pages made them and says whether the window must redraw; Cancel puts the
// settings back. No Apply button.

#include <functional>
#include <memory>

#include "verify/turning/CTurnSolidPlayer.h"
#include "verify/ui/VerifySheetBase.h"

class CPropTurnStock;
class CPropTurnVerDisp;
class CPropTurnVerTool;

class CDlgTurnVerSetup : public VerifySheetBase {
  Q_OBJECT
 public:
  CDlgTurnVerSetup(const QString& caption, QWidget* parent, int startPage);
  ~CDlgTurnVerSetup() override;

  // The player the pages work on (not owned); set before DoModal.
  void SetPlayer(CTurnSolidPlayer* player) { player_ = player; }
  // Makes the pages, shows the sheet and takes the pages' results: QDialog's result.
  int DoModal();
  bool NeedsRedraw() const { return needsRedraw_; }
  CPropTurnVerDisp* ViewPage() const { return view_; }
  CPropTurnStock* StockPage() const { return stock_; }
  CPropTurnVerTool* OptionsPage() const { return options_; }

  // How the sheet is shown; tests answer it instead (default: modally).
  static std::function<int(CDlgTurnVerSetup&)>& ShowModal();

 protected:
  // A page changed the drawing.
  void PagesTaken() override;

 private:
  CTurnSolidPlayer* player_ = nullptr;
  int startPage_;
  bool needsRedraw_ = false;
  CPropTurnVerDisp* view_ = nullptr;
  CPropTurnStock* stock_ = nullptr;
  CPropTurnVerTool* options_ = nullptr;
};

// The sheet the lathes' solid player runs for its SettingsDialog, with the page shown last after an OK.
void InstallTurnVerifySetupSheet();
