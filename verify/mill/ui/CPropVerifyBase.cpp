/*
 * Keeps a shared view setting, two scroll bars and a live preview in step for the pages built on
 * it. Drags, right clicks and bar actions change the settings copy, then redraw through
 * RefreshPreview and mark the page changed. The settings hold the view and the bars follow them,
 * in whole degrees. The copies are held by pointer, so a view changed on one page is the view the
 * next one shows when it becomes active.
 */
#include "verify/mill/ui/CPropVerifyBase.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "verify/mill/qt/CCenterLinePlayer.h"
#include "verify/mill/ui/CVerPreviewButton.h"

CPropVerifyBase::CPropVerifyBase(int templateId, const QString& caption, VerifySetupCopies copies, QWidget* parent)
    : CPropertyPageBase(templateId, caption, parent), copies_(copies) {
  auto* row = new QHBoxLayout(this);
  controls_ = new QVBoxLayout;
  row->addLayout(controls_, 1);

  auto* group = new QGroupBox("Preview", this);
  auto* grid = new QGridLayout(group);
  preview_ = new CVerPreviewButton(group);
  // The player may be null; RefreshPreview then does nothing.
  preview_->SetPlayer(copies_.player);
  tilt_ = new QScrollBar(Qt::Vertical, group);
  tilt_->setObjectName("1132");
  tilt_->setToolTip("Tilt");
  rotation_ = new QScrollBar(Qt::Horizontal, group);
  rotation_->setObjectName("1133");
  rotation_->setToolTip("Rotation");
  grid->addWidget(preview_, 0, 0);
  grid->addWidget(tilt_, 0, 1);
  grid->addWidget(rotation_, 1, 0);
  row->addWidget(group, 1);

  preview_->dragged = [this](int dx, int dy) { RotateBy(dx, dy); };
  // The pages share one preview player and have one size: any of them may draw it again.
  preview_->resized = [this] { RefreshPreview(); };
  preview_->zoomed = [this](bool out) {
    // No limit here: the projection holds what comes of it.
    copies_.settings->viewScaleRelative *= out ? 0.9090909090909091 : 1.1;
    SetChanged();
    RefreshPreview();
  };
  // Qt emits actionTriggered for scroll actions but not for setValue, so SetBars can move the bars
  // without coming back into these handlers.
  connect(rotation_, &QScrollBar::actionTriggered, this, &CPropVerifyBase::OnRotation);
  connect(tilt_, &QScrollBar::actionTriggered, this, &CPropVerifyBase::OnTilt);
}

void CPropVerifyBase::RefreshPreview() {
  CCenterLinePlayer* player = copies_.player;
  if (!player) return;
  VerifySettings& s = *copies_.settings;
  // Origin and scale are worked out from the preview's present size before the player gets the
  // settings. A width of 400, a relative zoom of 0.5 and a stock length of 100 give a scale of 2.
  const int w = preview_->width(), h = preview_->height();
  s.viewOrigin[0] = w * 0.5;
  s.viewOrigin[1] = h * 0.5;
  // A stock without length keeps the scale it had.
  if (s.stockDim[0] > 0) s.viewScale = w * s.viewScaleRelative / s.stockDim[0];
  player->SetSetup(s);
  static_cast<VerifySetupCLine&>(player->GetPlayerSetup()) = *copies_.cline;
  player->Reset(preview_);
  preview_->update();
}

void CPropVerifyBase::SetBars() {
  // The ranges come first, because setValue limits a value to the range in force.
  rotation_->setRange(0, 359);
  tilt_->setRange(0, 180);
  rotation_->setPageStep(10);
  tilt_->setPageStep(10);
  tilt_->setValue(180 - static_cast<int>(copies_.settings->viewPhi));
  rotation_->setValue(static_cast<int>(copies_.settings->viewTheta));
}

void CPropVerifyBase::OnSetActive() {
  if (!loaded_) {
    // The controls are filled at the first activation; filling them again would overwrite what was
    // entered since.
    loaded_ = true;
    UpdateData(false);
  }
  SetBars();
  RefreshPreview();
}

void CPropVerifyBase::RotateBy(int dx, int dy) {
  VerifySettings& s = *copies_.settings;
  // A dx of 5 turns by 2 and a dx of -5 by -2; a single pixel turns nothing.
  s.viewTheta += dx / 2;  // whole-number halves, truncated toward zero
  s.viewPhi -= dy / 2;
  s.viewPhi = std::clamp(s.viewPhi, 0.0, 180.0);
  // Adding 360 first keeps small negative angles in range, as fmod keeps the sign: -7 becomes 353,
  // and 365 becomes 5.
  s.viewTheta = std::fmod(s.viewTheta + 360, 360.0);
  tilt_->setValue(180 - static_cast<int>(s.viewPhi));
  rotation_->setValue(static_cast<int>(s.viewTheta));
  RefreshPreview();
  SetChanged();
}

namespace {

// The bar's new position for a scroll action (the thumb's own position for
// dragging); nothing for actions that change nothing.
std::optional<int> ScrolledTo(const QScrollBar* bar, int action, int current) {
  // Steps count from the setting handed in, not from the bar's value. The result may lie outside
  // the range, so the callers clamp it.
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      return current - 1;
    case QAbstractSlider::SliderSingleStepAdd:
      return current + 1;
    case QAbstractSlider::SliderPageStepSub:
      return current - 10;
    case QAbstractSlider::SliderPageStepAdd:
      return current + 10;
    case QAbstractSlider::SliderToMinimum:
      return bar->minimum();
    case QAbstractSlider::SliderToMaximum:
      return bar->maximum();
    case QAbstractSlider::SliderMove:
      // While actionTriggered is being delivered value() is still the old one; the slider position
      // already holds the new.
      return bar->sliderPosition();
    default:
      return std::nullopt;
  }
}

}  // namespace

void CPropVerifyBase::OnRotation(int action) {
  VerifySettings& s = *copies_.settings;
  const int current = static_cast<int>(s.viewTheta);
  const std::optional<int> to = ScrolledTo(rotation_, action, current);
  if (!to) return;
  // The bar shows the setting again once it has done its own step.
  QMetaObject::invokeMethod(this, [this] { SetBars(); }, Qt::QueuedConnection);
  // The bar stops at its ends, while a drag goes round past 359.
  const int value = std::clamp(*to, 0, 359);
  // An unchanged whole degree leaves the setting's fraction alone and does not mark the page
  // changed.
  if (value == current) return;
  s.viewTheta = value;
  RefreshPreview();
  SetChanged();
}

void CPropVerifyBase::OnTilt(int action) {
  VerifySettings& s = *copies_.settings;
  // Worked in the bar's direction and turned back below: a viewPhi of 60 is bar position 120, and
  // one step on, 121, stores 59.
  const int current = 180 - static_cast<int>(s.viewPhi);
  const std::optional<int> to = ScrolledTo(tilt_, action, current);
  if (!to) return;
  QMetaObject::invokeMethod(this, [this] { SetBars(); }, Qt::QueuedConnection);
  const int value = std::clamp(*to, 0, 180);
  if (value == current) return;
  s.viewPhi = 180 - value;
  RefreshPreview();
  SetChanged();
}
