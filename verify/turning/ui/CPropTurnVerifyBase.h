#pragma once
// CPropTurnVerifyBase: a page of the lathes' "Verify Settings" sheet: its own controls on the left, the live
// preview of the working player on the right. The preview is drawn again (the player's Init on it) when the
// page shows and whenever the page changes what it shows.

#include "shell/widgets/CPropertyPageBase.h"
#include "verify/turning/CTurnSolidPlayer.h"

class QBoxLayout;

namespace lathe {
class CVerPreviewButton;
}

class CPropTurnVerifyBase : public CPropertyPageBase {
  Q_OBJECT
 public:
  CPropTurnVerifyBase(int templateId, const QString& caption, CTurnSolidPlayer* player, QWidget* parent = nullptr);

  void SetModified(bool modified) { modified_ = modified; }
  virtual bool IsModified() const { return modified_; }
  // The working player's Init on the preview, which draws stock, chuck and tool anew.
  void Refresh();
  // The first time, the page's values into its controls; then the preview.
  void OnSetActive() override;

  lathe::CVerPreviewButton* Preview() const { return preview_; }
  CTurnSolidPlayer* Player() const { return player_; }

 protected:
  QBoxLayout* ControlArea() const { return controls_; }

  CTurnSolidPlayer* player_;

 private:
  QBoxLayout* controls_;
  lathe::CVerPreviewButton* preview_;
  bool modified_ = false;
  bool loaded_ = false;
  // A drag's start: the view window and whether the page was changed before it.
  ProfilePair dragMin_{}, dragMax_{};
  bool modifiedBeforeDrag_ = false;
};
