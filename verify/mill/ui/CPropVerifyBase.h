#pragma once
// CPropVerifyBase: a page of the verification set-up sheet. Beside its own
// controls every page shows the live preview (the sheet's centre-line player)
// with a bar to turn the view (0..359 degrees) below it and one to tilt it
// (0..180 degrees, the top a tilt of 180) beside it. Every change to the view
// draws the preview again and marks the page as changed, which makes the
// window replay its recording after OK.

#include "shell/widgets/CPropertyPageBase.h"
#include "verify/mill/VerifySettings.h"
#include "verify/mill/VerifySetupPlayer.h"

class CCenterLinePlayer;
class CVerPreviewButton;
class QBoxLayout;
class QScrollBar;

struct VerifySetupCopies {
  VerifySettings* settings = nullptr;
  VerifySetupCLine* cline = nullptr;
  VerifySetupSolid* solid = nullptr;
  CCenterLinePlayer* player = nullptr;
};

class CPropVerifyBase : public CPropertyPageBase {
  Q_OBJECT
 public:
  CPropVerifyBase(int templateId, const QString& caption, VerifySetupCopies copies, QWidget* parent = nullptr);

  bool Changed() const { return changed_; }
  void SetChanged() { changed_ = true; }
  // Draws the preview of the settings copy at the preview's size.
  void RefreshPreview();
  // A drag of (dx, dy) pixels: half of each, truncated, turns and tilts.
  void RotateBy(int dx, int dy);
  // Ranges and positions of the two bars, then the preview (and, the first
  // time, the page's values into its controls).
  void OnSetActive() override;

  QScrollBar* RotationBar() const { return rotation_; }
  QScrollBar* TiltBar() const { return tilt_; }
  CVerPreviewButton* Preview() const { return preview_; }

 protected:
  // Where the page puts its own controls (left of the preview).
  QBoxLayout* ControlArea() const { return controls_; }
  void SetBars();

  VerifySetupCopies copies_;

 private:
  void OnRotation(int action);
  void OnTilt(int action);

  QBoxLayout* controls_;
  QScrollBar* rotation_;
  QScrollBar* tilt_;
  CVerPreviewButton* preview_;
  bool changed_ = false;
  bool loaded_ = false;
};
