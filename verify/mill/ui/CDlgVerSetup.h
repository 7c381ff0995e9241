#pragma once
// CDlgVerSetup: the "Verify Setup" sheet of the mills: the View, Stock and
// Options pages over copies of the verification settings, each page with the
// live centre-line preview. After OK the caller writes the copies back and
// asks whether the recording must be replayed (any page changed). No Apply
// button.

#include <filesystem>
#include <functional>
#include <memory>

#include "verify/mill/VerifySettings.h"
#include "verify/mill/VerifySetupPlayer.h"
#include "verify/ui/VerifySheetBase.h"

class CCenterLinePlayer;
class CPropVerOptions;
class CPropVerStock;
class CPropVerView;

class CDlgVerSetup : public VerifySheetBase {
  Q_OBJECT
 public:
  // limitsFile: the program INI with the fixture's stock limits.
  CDlgVerSetup(std::filesystem::path limitsFile, int edition, QWidget* parent = nullptr);
  ~CDlgVerSetup() override;

  VerifySettings& SettingsCopy() { return settings_; }
  VerifySetupCLine& CLineCopy() { return cline_; }
  VerifySetupSolid& SolidCopy() { return solid_; }
  bool ReplayNeeded() const { return replayNeeded_; }

  // Makes the preview player and the pages (opening on the page), shows the
  // sheet and sets whether a replay is needed. The dialog's result.
  int DoModal(int firstPage = 0);
  CPropVerView* ViewPage() const { return view_; }
  CPropVerStock* StockPage() const { return stock_; }
  CPropVerOptions* OptionsPage() const { return options_; }

  // How the sheet is shown; tests answer it instead (default: modally).
  static std::function<int(CDlgVerSetup&)>& ShowModal();

 private:
  std::filesystem::path limitsFile_;
  int edition_;
  VerifySettings settings_;
  VerifySetupCLine cline_;
  VerifySetupSolid solid_;
  bool replayNeeded_ = false;
  std::unique_ptr<CCenterLinePlayer> preview_;
  CPropVerView* view_ = nullptr;
  CPropVerStock* stock_ = nullptr;
  CPropVerOptions* options_ = nullptr;
};
