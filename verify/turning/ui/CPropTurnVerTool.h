#pragma once
// CPropTurnVerTool: the "Options" page of the lathes' "Verify Settings" sheet: the tool drawn above or below the
// stock, the replay after a resize, and the chuck with the origin marker shown or not.

#include "verify/turning/ui/CPropTurnVerifyBase.h"

class QCheckBox;
class QRadioButton;

class CPropTurnVerTool : public CPropTurnVerifyBase {
  Q_OBJECT
 public:
  enum Control : int { kAbove = 1330, kBelow = 1331, kAutoRefresh = 1111, kShowChuck = 1332 };

  // side: 0 the tool above the stock, 1 below.
  CPropTurnVerTool(CTurnSolidPlayer* player, int side, int autoRefresh, QWidget* parent = nullptr);

  int Side() const { return side_; }
  int AutoRefresh() const { return autoRefresh_; }
  bool IsModified() const override;

 protected:
  bool DoDataExchange(bool save) override;

 private:
  int side_, autoRefresh_;
  int showChuck_ = 0;
  int sideAtStart_, chuckAtStart_ = 0;
  QRadioButton* above_;
  QRadioButton* below_;
  QCheckBox* refresh_;
  QCheckBox* chuck_;
};
