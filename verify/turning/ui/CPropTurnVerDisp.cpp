/*
 * Lets the user choose the drawing colours and the part of the world the preview shows. The
 * buttons and colour wells act at once: a handler changes the shared colours or the player's view,
 * then refreshes the preview and marks the page modified. For this reason DoDataExchange only
 * loads the controls and has nothing to save. The view is a rectangle with Z horizontal and X
 * vertical, held in the settings as viewMin and viewMax.
 */
#include "verify/turning/ui/CPropTurnVerDisp.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "verify/turning/ui/TurnPreviewButton.h"

namespace {

QPushButton* DispButton(const char* text, int id, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::number(id));
  // Otherwise Qt could let the Enter key press one of these buttons in the dialog.
  b->setAutoDefault(false);
  return b;
}

// The arrows: a double click counts as two clicks, so that moving far goes quickly.
class TurnArrowButton : public QToolButton {
 public:
  TurnArrowButton(const char* text, const char* picture, int id, QWidget* parent) : QToolButton(parent) {
    setObjectName(QString::number(id));
    setText(text);
    setToolTip(QString(text).remove('&'));
    setIcon(QIcon(picture));
    setIconSize(QSize(20, 20));
    setFixedSize(30, 30);
  }

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    // The first click of the pair has already been reported by its own press and release. The base
    // handler is not called, so the button is not held down and the second release adds no further
    // click.
    if (event->button() == Qt::LeftButton) click();
  }
};

}  // namespace

CPropTurnVerDisp::CPropTurnVerDisp(CTurnSolidPlayer* player, QWidget* parent)
    : CPropTurnVerifyBase(159, "View", player, parent) {
  auto* colours = new QGroupBox("Colors", this);
  auto* grid = new QGridLayout(colours);
  // The order here fixes the indexes in wells_, and DoDataExchange relies on it: 0 is the
  // background, 1 the stock and 2 the tool.
  const struct {
    int id;
    const char* label;
  } wells[] = {{kBackground, "&Background:"}, {kStock, "&Stock:"}, {kTool, "&Tool:"}};
  for (int i = 0; i < 3; ++i) {
    wells_[i] = new TurnColourWell(wells[i].id, 0, colours);
    auto* label = new QLabel(wells[i].label, colours);
    label->setBuddy(wells_[i]);
    grid->addWidget(label, i, 0);
    grid->addWidget(wells_[i], i, 1);
    connect(wells_[i], &TurnColourWell::colourChosen, this, &CPropTurnVerDisp::OnColour);
  }
  ControlArea()->addWidget(colours);

  auto* zoom = new QGroupBox("Zoom", this);
  auto* zoomRow = new QHBoxLayout(zoom);
  QPushButton* in = DispButton("&+", kZoomIn, zoom);
  QPushButton* out = DispButton("&-", kZoomOut, zoom);
  QPushButton* all = DispButton("&All", kAll, zoom);
  for (QPushButton* b : {in, out, all}) zoomRow->addWidget(b);
  ControlArea()->addWidget(zoom);

  auto* move = new QGroupBox("Move", this);
  auto* cross = new QGridLayout(move);
  auto* up = new TurnArrowButton("/\\", ":/icons/pan-up.svg", kUp, move);
  auto* down = new TurnArrowButton("\\/", ":/icons/pan-down.svg", kDown, move);
  auto* left = new TurnArrowButton("<--", ":/icons/pan-left.svg", kLeft, move);
  auto* right = new TurnArrowButton("-->", ":/icons/pan-right.svg", kRight, move);
  auto* centre = new TurnArrowButton("O", ":/icons/center-stock.svg", kCentre, move);
  up->setToolTip("Up");
  down->setToolTip("Down");
  left->setToolTip("Left");
  right->setToolTip("Right");
  centre->setToolTip("Center on the stock");
  cross->addWidget(up, 0, 1);
  cross->addWidget(left, 1, 0);
  cross->addWidget(centre, 1, 1);
  cross->addWidget(right, 1, 2);
  cross->addWidget(down, 2, 1);
  ControlArea()->addWidget(move);

  auto* speedBox = new QGroupBox("Verify S&peed", this);
  auto* speedRow = new QHBoxLayout(speedBox);
  speed_ = new QSlider(Qt::Horizontal, speedBox);
  speed_->setObjectName(QString::number(kSpeed));
  speed_->setRange(0, 100);
  speed_->setPageStep(10);
  speedRow->addWidget(new QLabel("Slow", speedBox));
  speedRow->addWidget(speed_, 1);
  speedRow->addWidget(new QLabel("Fast", speedBox));
  // The drawing's speed is the window's (Verify Faster, Verify Slower): the sheet only shows it.
  speedBox->setEnabled(false);
  speedBox->setToolTip("Set the drawing speed with Verify Faster and Verify Slower on the Verify window's bar");
  ControlArea()->addWidget(speedBox);
  ControlArea()->addStretch();

  // This is 1 / 1.1, so one step in and one step out cancel each other.
  connect(in, &QPushButton::clicked, this, [this] { ZoomBy(0.9090909090909091); });
  connect(out, &QPushButton::clicked, this, [this] { ZoomBy(1.1); });
  connect(all, &QPushButton::clicked, this, &CPropTurnVerDisp::ShowAll);
  // The arguments are steps along Z and X, so the vertical arrows change the second one.
  connect(up, &QToolButton::clicked, this, [this] { Move(0, 1); });
  connect(down, &QToolButton::clicked, this, [this] { Move(0, -1); });
  connect(left, &QToolButton::clicked, this, [this] { Move(-1, 0); });
  connect(right, &QToolButton::clicked, this, [this] { Move(1, 0); });
  connect(centre, &QToolButton::clicked, this, &CPropTurnVerDisp::CentreOnStock);
}

bool CPropTurnVerDisp::DoDataExchange(bool save) {
  if (!save) {
    // The colours come from values shared through TurnColours, not from the player's settings as
    // the speed does.
    wells_[0]->SetColour(TurnColours::background.load());
    wells_[1]->SetColour(TurnColours::stock.load());
    wells_[2]->SetColour(TurnColours::tool.load());
    speed_->setValue(player_->Settings().updateSpeed);
  }
  return true;
}

void CPropTurnVerDisp::OnColour(int id, ColourRef colour) {
  switch (id) {
    case kBackground: TurnColours::background = colour; break;
    case kStock: TurnColours::stock = colour; break;
    case kTool: TurnColours::tool = colour; break;
    // An unknown id changes nothing, so it neither redraws nor marks the page.
    default: return;
  }
  Refresh();
  SetModified(true);
}

void CPropTurnVerDisp::ZoomBy(double factor) {
  player_->Zoom(factor);
  Refresh();
  SetModified(true);
}

void CPropTurnVerDisp::ShowAll() {
  // The stock's box on the preview, then a tenth larger.
  const WorldBox box = player_->GetStockBox();
  if (CViewport* viewport = player_->Viewport()) {
    const PixelRect client = Preview()->ClientRect();
    viewport->Fit(box, &client);
    // The window is read back after the fit, and that result, not the stock's box, becomes the
    // view in the settings. Without a viewport this step is skipped and only the zoom below
    // applies.
    const WorldBox fitted = viewport->GetWindow();
    player_->Settings().viewMin = {fitted.min.x, fitted.min.y};
    player_->Settings().viewMax = {fitted.max.x, fitted.max.y};
  }
  player_->Zoom(1.1);
  Refresh();
  SetModified(true);
}

void CPropTurnVerDisp::Move(int z, int x) {
  TurnVerifySetup& s = player_->Settings();
  // One step is a tenth of the visible extent, so it shrinks as the view is zoomed in. A view from
  // -1 to 3 along Z moves by 0.4 to -0.6 and 3.4. Both steps are worked out before the limits
  // change.
  const double dz = 0.1 * (s.viewMax[0] - s.viewMin[0]) * z;
  const double dx = 0.1 * (s.viewMax[1] - s.viewMin[1]) * x;
  s.viewMin = {s.viewMin[0] + dz, s.viewMin[1] + dx};
  s.viewMax = {s.viewMax[0] + dz, s.viewMax[1] + dx};
  if (CViewport* viewport = player_->Viewport())
    viewport->SetWindow({{s.viewMin[0], s.viewMin[1]}, {s.viewMax[0], s.viewMax[1]}});
  Refresh();
  SetModified(true);
}

void CPropTurnVerDisp::CentreOnStock() {
  // On the spindle axis, as the window's Center Stock does (the stock's own centre would be off the axis only
  // for a stock origin off it, where the picture is mirrored about the axis all the same).
  TurnVerifySetup& s = player_->Settings();
  const double z = s.stockOrigin[0] + s.stockDim[0] / 2, x = 0;
  // Both corners shift by the distance between the centres, so the zoom is kept. With the stock
  // origin at -1 and a length of 4 the target is Z = 1; a view from -1 to 5 is centred on 2, moves
  // by -1 and becomes -2 to 4.
  const double dz = z - (s.viewMin[0] + s.viewMax[0]) / 2, dx = x - (s.viewMin[1] + s.viewMax[1]) / 2;
  s.viewMin = {s.viewMin[0] + dz, s.viewMin[1] + dx};
  s.viewMax = {s.viewMax[0] + dz, s.viewMax[1] + dx};
  Refresh();
  SetModified(true);
}
