/*
 * Writes player choice, zoom and preset views straight into the sheet's shared settings copy, so
 * leaving the page has nothing left to collect. The handlers change the copy, redraw the shared
 * preview and mark the page changed; the presets also move the two scroll bars first. Fitting the
 * stock measures its width through the player and corrects the relative zoom, from which the
 * redraw works out the actual scale.
 */
#include "verify/mill/ui/CPropVerView.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "verify/mill/qt/CCenterLinePlayer.h"
#include "verify/mill/ui/CVerPreviewButton.h"

namespace {

QPushButton* Button(const char* text, int id, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::number(id));
  // Without this, Qt would let Enter in a dialog press one of these buttons while it has the
  // focus.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

CPropVerView::CPropVerView(VerifySetupCopies copies, QWidget* parent)
    : CPropVerifyBase(159, "View", copies, parent) {
  beep = [] { QApplication::beep(); };
  auto* style = new QGroupBox("St&yle", this);
  auto* styleRow = new QHBoxLayout(style);
  solid_ = new QRadioButton("&Solid", style);
  solid_->setObjectName("1120");
  centerline_ = new QRadioButton("&Centerline", style);
  centerline_->setObjectName("1121");
  styleRow->addWidget(solid_);
  styleRow->addWidget(centerline_);
  ControlArea()->addWidget(style);

  auto row = [this](const char* title, std::initializer_list<std::pair<const char*, int>> buttons) {
    auto* group = new QGroupBox(title, this);
    auto* line = new QHBoxLayout(group);
    std::vector<QPushButton*> made;
    for (const auto& [text, id] : buttons) {
      made.push_back(Button(text, id, group));
      line->addWidget(made.back());
    }
    ControlArea()->addWidget(group);
    // The buttons come back in the order of the list; the indices taken from zoom and preset below
    // depend on it.
    return made;
  };
  const auto zoom = row("Zoom", {{"&+", 1117}, {"&-", 1118}, {"&All", 1119}});
  const auto preset = row("Preset View", {{"&Top", 1114}, {"&Front", 1116}, {"&Isometric", 1115}});
  QPushButton *in = zoom[0], *out = zoom[1], *all = zoom[2];
  QPushButton *top = preset[0], *front = preset[1], *iso = preset[2];

  auto* note = new QGroupBox("Preview Note", this);
  auto* noteText = new QLabel(
      "The Preview represents the Centerline view.  The Solid view is unaffected by the zoom amount and may differ "
      "slightly from the preview.",
      note);
  noteText->setWordWrap(true);
  (new QVBoxLayout(note))->addWidget(noteText);
  ControlArea()->addWidget(note);
  ControlArea()->addStretch();

  // The signal is clicked and not toggled: setChecked in DoDataExchange does not emit it, so
  // filling the page does not mark it changed.
  connect(solid_, &QRadioButton::clicked, this, [this] { ChooseStyle(1); });
  connect(centerline_, &QRadioButton::clicked, this, [this] { ChooseStyle(2); });
  connect(in, &QPushButton::clicked, this, [this] { ZoomBy(true); });
  connect(out, &QPushButton::clicked, this, [this] { ZoomBy(false); });
  connect(all, &QPushButton::clicked, this, &CPropVerView::FitAll);
  connect(top, &QPushButton::clicked, this, [this] { Preset(0, 0); });
  connect(front, &QPushButton::clicked, this, [this] { Preset(90, 0); });
  connect(iso, &QPushButton::clicked, this, [this] { Preset(60, 60); });
}

bool CPropVerView::DoDataExchange(bool save) {
  // A type other than 1 shows as centre line.
  if (!save) (copies_.settings->playerType == 1 ? solid_ : centerline_)->setChecked(true);
  return true;
}

void CPropVerView::ChooseStyle(int playerType) {
  copies_.settings->playerType = playerType;
  RefreshPreview();
  SetChanged();
}

void CPropVerView::ZoomBy(bool in) {
  double& relative = copies_.settings->viewScaleRelative;
  // The limit is tested before the step, so a zoom of exactly 10000 still grows to 11000 and the
  // next step in is refused.
  if (in ? relative > kLargestZoom : relative < kSmallestZoom) {
    if (beep) beep();
    return;
  }
  // The second factor is 1 / 1.1, so a step in and a step out cancel but for rounding.
  relative *= in ? 1.1 : 0.9090909090909091;
  RefreshPreview();
  SetChanged();
}

void CPropVerView::FitAll() {
  CCenterLinePlayer* player = copies_.player;
  if (!player) return;
  // Starting from the opposite extremes lets the first corner set both ends. All eight corners are
  // needed, since the view's turn decides which lie outermost.
  int low = std::numeric_limits<int>::max(), high = std::numeric_limits<int>::min();
  for (int c = 0; c < 8; ++c) {
    const auto corner = CCenterLinePlayer::StockCorner(*copies_.settings, c);
    const int x = player->WindowPosition(corner.data()).x();
    low = std::min(low, x), high = std::max(high, x);
  }
  // A stock that shows no width (none across, seen from the top) keeps its zoom.
  if (high > low)
    copies_.settings->viewScaleRelative *= 1.8 * copies_.settings->viewOrigin[0] / (high - low);
  // The refresh turns the new relative zoom into a scale. With a preview 400 wide (origin 200) and
  // a stock 180 pixels across, the factor is 1.8 * 200 / 180 = 2, giving 360 pixels, nine tenths
  // of 400.
  RefreshPreview();
  SetChanged();
}

void CPropVerView::Preset(double tilt, double rotation) {
  copies_.settings->viewPhi = tilt;
  copies_.settings->viewTheta = rotation;
  // The tilt bar runs against the setting: the isometric tilt of 60 puts it at 120.
  SetBars();
  RefreshPreview();
  SetChanged();
}
