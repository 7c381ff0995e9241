#pragma once
// The Stock page of the verification set-up sheet: the stock's size and the
// spacer under it, the stock's origin and the tool's start position, as
// numeric length fields in the machine's units. Sizes are checked against the
// fixture's limits when the page is left; with the machine cell's edition the
// sizes are set by the stock and vise dialogs, and shown read-only here.

#include "core/base/AppProfile.h"
#include "verify/StockSettings.h"
#include "verify/mill/ui/CPropVerifyBase.h"

class CPropVerStock : public CPropVerifyBase {
  Q_OBJECT
 public:
  enum Field : int {
    kStockX = 1134, kStockY = 1135, kStockZ = 1136, kSpacerZ = 1140,
    kOriginX = 1137, kOriginY = 1138, kOriginZ = 1139,
    kStartX = 1141, kStartY = 1142, kStartZ = 1143,
  };
  static constexpr double kSmallestStock = 0.1;

  // limitsFile: the program INI the fixture's limits come from; edition: the
  // program's edition (nonzero: sizes read-only, limits stored per vise).
  CPropVerStock(VerifySetupCopies copies, const std::filesystem::path& limitsFile, int edition,
                QWidget* parent = nullptr);

  const ProfileVector& StockLimit() const { return stockLimit_; }
  const ProfileVector& SpacerLimit() const { return spacerLimit_; }
  double GetMinValue(int id) const override;
  // The first time: the ten fields are registered and filled (which marks the
  // page changed), read-only with the machine cell.
  void OnSetActive() override;

 protected:
  bool DoDataExchange(bool save) override;

 private:
  bool CheckSize(int id, double value, double maximum, const char* what);

  int edition_;
  bool opened_ = false;
  ProfileVector stockLimit_{}, spacerLimit_{};
  double sizes_[4] = {0, 0, 0, 0};  // length, width, height, spacer as the page read them
};
