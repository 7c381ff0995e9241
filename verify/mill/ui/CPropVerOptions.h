#pragma once
// The Options page of the verification set-up sheet: whether each player
// replays the recording when the window changes size, and whether the centre
// line shows the tool and the rapid moves. Only the auto-refresh choices ask
// for a replay; "Show Tool" shows at once in the preview.

#include "verify/mill/ui/CPropVerifyBase.h"

class QCheckBox;

class CPropVerOptions : public CPropVerifyBase {
  Q_OBJECT
 public:
  explicit CPropVerOptions(VerifySetupCopies copies, QWidget* parent = nullptr);

 protected:
  bool DoDataExchange(bool save) override;

 private:
  QCheckBox* solidRefresh_;
  QCheckBox* clineRefresh_;
  QCheckBox* showTool_;
  QCheckBox* showRapid_;
};
