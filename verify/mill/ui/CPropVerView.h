#pragma once
// The View page of the verification set-up sheet: the player (solid or centre
// line), the zoom (+, -, All: the stock's width to nine tenths of the
// preview) and three preset views (top, front, isometric).

#include "verify/mill/ui/CPropVerifyBase.h"

class QRadioButton;

class CPropVerView : public CPropVerifyBase {
  Q_OBJECT
 public:
  static constexpr double kLargestZoom = 10000, kSmallestZoom = 0.0001;

  explicit CPropVerView(VerifySetupCopies copies, QWidget* parent = nullptr);

  void ZoomBy(bool in);
  // Fits the stock's width to nine tenths of the preview; a stock that shows
  // no width keeps the zoom it had.
  void FitAll();
  void Preset(double tilt, double rotation);
  void ChooseStyle(int playerType);
  // The information beep of a refused zoom (tests count them).
  std::function<void()> beep;

 protected:
  bool DoDataExchange(bool save) override;

 private:
  QRadioButton* solid_;
  QRadioButton* centerline_;
};
