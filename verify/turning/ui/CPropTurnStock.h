#pragma once
// CPropTurnStock: the "Stock" page of the lathes' "Verify Settings" sheet: the stock's length and diameter, the
// machine's 0,0 seen from the stock's left centre (the stock origin, shown negated) and the tool's initial
// position, as length fields in the machine's units (the settings hold inches). A value out of its range keeps
// the page with a message. The preview follows when a size or origin field is left.

#include "verify/turning/ui/CPropTurnVerifyBase.h"

class CPropTurnStock : public CPropTurnVerifyBase {
  Q_OBJECT
 public:
  enum Field : int {
    kStockLength = 1136, kStockDiameter = 1134, kOriginZ = 1139, kOriginX = 1137, kStartZ = 1138, kStartX = 1135,
  };

  // start: the initial tool position (X, Z) the sheet hands the page.
  CPropTurnStock(CTurnSolidPlayer* player, double startX, double startZ, QWidget* parent = nullptr);

  double StartX() const { return startX_; }
  double StartZ() const { return startZ_; }
  bool IsModified() const override;
  double GetMinValue(int id) const override;
  double GetMaxValue(int id) const override;
  void OnSetActive() override;

 protected:
  bool DoDataExchange(bool save) override;

 private:
  void FieldLeft();

  double startX_, startZ_;
  double originZ_ = 0, originX_ = 0;  // as shown (negated)
  double atStart_[6] = {0, 0, 0, 0, 0, 0};
  bool opened_ = false;
};
