/*
 * Turns tool motion into lines on an off-screen picture and copies that picture out on request.
 * Reset() has to come first: it builds projection_, makes and fills the picture and places the
 * marker; without a picture, moves only update tool_. Feeds, rapids and arc chords then go through
 * LineTo(), which draws from markerBase_ to the projected end and hands over to MoveMarker(), so
 * markerBase_ is both the marker's foot and the start of the next line. The drawing methods take
 * lock_ once and call unlocked private helpers, because a std::mutex cannot be taken twice by one
 * thread.
 */
#include "verify/mill/qt/CCenterLinePlayer.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base/GeomLib.h"
#include "core/engine/MachineArcSettings.h"
#include "verify/mill/qt/CenterLinePicture.h"

namespace {

constexpr double kChordAngle = 10 * std::numbers::pi / 180;

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

int ToPixel(double v) {
  // Converting a double beyond int's range is undefined, so the value is clamped to +-1048576
  // first; infinities give 0 just as NaN does.
  if (!std::isfinite(v)) return 0;
  v = std::clamp(v, -CCenterLinePlayer::kPositionLimit, CCenterLinePlayer::kPositionLimit);
  return static_cast<int>(v);  // truncated toward zero
}

// The plane's first and second axes: XY X and Y, ZX Z and X, YZ Y and Z.
void PlaneAxes(int plane, int& a, int& b) {
  // The order of a and b fixes the sense of turning: Z before X makes a positive angle
  // anticlockwise about +Y, as X before Y does about +Z. Any number but 1 and 2 means XY.
  switch (plane) {
    case 1:
      a = 2, b = 0;
      break;
    case 2:
      a = 1, b = 2;
      break;
    default:
      a = 0, b = 1;
      break;
  }
}

// Edges 1..12 as pairs of corners.
constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                               {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

QPen CosmeticPen(const QColor& colour, Qt::PenStyle style) {
  // Width 0 makes the pen cosmetic: one pixel wide whatever the painter's transform.
  QPen pen(colour, 0, style);
  // Lines leave out their last pixel, as device-context lines do.
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

}  // namespace

CCenterLinePlayer::CCenterLinePlayer() : CCenterLinePlayer(nullptr) {}

CCenterLinePlayer::CCenterLinePlayer(std::unique_ptr<CenterLinePicture> picture) : picture_(std::move(picture)) {
  // With this picture_ is never null, so the other methods need only ask whether it Exists().
  if (!picture_) picture_ = std::make_unique<CenterLinePicture>();
  // The marker is combined by exclusive-or, so this is not the colour seen: over the background
  // (64, 128, 128) it shows as (192, 0, 128).
  pens_[kMarkerPen] = CosmeticPen(QColor(128, 128, 0), Qt::SolidLine);
  pens_[kFeedPen] = CosmeticPen(QColor(0, 200, 200), Qt::SolidLine);
  pens_[kRapidPen] = CosmeticPen(QColor(0, 0, 0), Qt::DashLine);
  pens_[kStockPen] = CosmeticPen(QColor(255, 0, 0), Qt::SolidLine);
}

CCenterLinePlayer::~CCenterLinePlayer() = default;

int CCenterLinePlayer::SetSetup(const VerifySettings& settings) {
  // projection_ is assigned only in Reset(), so a changed view does not move the drawing before
  // the next one.
  std::lock_guard<std::mutex> g(lock_);
  return CVerifyPlayer::SetSetup(settings);
}

std::array<int, 3> CCenterLinePlayer::HiddenEdges(double viewTheta, double viewPhi) {
  // The quarter turn picks the hidden corner and a tilt past 90 moves it to the top face. For
  // rotation 100 and tilt 30, c is 1 and the edges are 2, 1 and 10, which meet at corner 1; with
  // tilt 120, c is 5 and they are 6, 5 and 10, meeting at corner 5.
  int c = static_cast<int>(viewTheta / 90);
  // The rotation is kept within 0..360 when settings are read; a value from
  // elsewhere must still name edges of the box.
  c = ((c % 4) + 4) % 4;
  if (viewPhi > 90 && viewPhi < 270) c += 4;
  return {c + 1, ((c + 3) % 4) + (c & 4) + 1, (c % 4) + 9};
}

std::array<double, 3> CCenterLinePlayer::StockCorner(const VerifySettings& s, int corner) {
  // The origin lies on the top face: the box grows along +X and +Y but down in Z. Corner n + 4 is
  // straight above corner n. With Z origin 0 and height 2, corner 1 is at Z -2 and corner 5 at Z
  // 0.
  const double x0 = s.stockOrigin[0], x1 = x0 + s.stockDim[0];
  const double y0 = s.stockOrigin[1], y1 = y0 + s.stockDim[1];
  const double zt = s.stockOrigin[2], zb = zt - s.stockDim[2];
  const double z = corner < 4 ? zb : zt;
  switch (corner % 4) {
    case 0:
      return {x1, y1, z};
    case 1:
      return {x1, y0, z};
    case 2:
      return {x0, y0, z};
    default:
      return {x0, y1, z};
  }
}

QPointF CCenterLinePlayer::ProjectExact(const double point[3]) const {
  const Vec3 p{point[0], point[1], point[2]};
  Vec3 w;
  Mat34Transform(&p, &projection_, &w);
  return QPointF(w.x, w.y);
}

QPoint CCenterLinePlayer::Project(const double point[3]) const {
  const QPointF w = ProjectExact(point);
  return QPoint(ToPixel(w.x()), ToPixel(w.y()));
}

QPointF CCenterLinePlayer::ProjectedPoint(const double point[3]) const {
  std::lock_guard<std::mutex> g(lock_);
  return ProjectExact(point);
}

QPoint CCenterLinePlayer::WindowPosition(const double point[3]) const {
  std::lock_guard<std::mutex> g(lock_);
  return Project(point);
}

void CCenterLinePlayer::ToggleMarker() {
  // Drawing and erasing are the same call, so markerBase_ and markerTop_ must not change while the
  // marker is visible.
  picture_->Line(markerBase_, markerTop_, pens_[kMarkerPen], true);
  markerVisible_ = !markerVisible_;
}

void CCenterLinePlayer::MoveMarker(const double point[3]) {
  // Erase while the two end points still describe the old marker.
  if (markerVisible_) ToggleMarker();
  // Set even when the marker is not shown, because LineTo() starts the next line here.
  markerBase_ = Project(point);
  for (int i = 0; i < 3; ++i) tool_[i] = point[i];
  if (markerEnabled_ && setup_.showTool) {
    const double top[3] = {point[0], point[1], point[2] + kMarkerHeight};
    markerTop_ = Project(top);
    ToggleMarker();
    if (window_) {
      // The marker reaches beyond the line's rectangle: repaint it too.
      const VerifyRect r{std::min(markerBase_.x(), markerTop_.x()), std::min(markerBase_.y(), markerTop_.y()),
                         std::max(markerBase_.x(), markerTop_.x()) + 1, std::max(markerBase_.y(), markerTop_.y()) + 1};
      window_->Invalidate(&r);
    }
  }
}

void CCenterLinePlayer::LineTo(const double point[3], Pen pen, bool suppressed) {
  if (!picture_->Exists()) {
    for (int i = 0; i < 3; ++i) tool_[i] = point[i];
    return;
  }
  // The marker must go before the line is drawn: exclusive-or restores the picture only if the
  // pixels beneath have not changed since. MoveMarker() then finds it hidden and does not toggle
  // it a second time.
  if (markerVisible_) ToggleMarker();
  const QPoint from = markerBase_;
  if (!suppressed) {
    const QPoint to = Project(point);
    picture_->Line(from, to, pens_[pen], false);
    if (window_) {
      const VerifyRect r{std::min(from.x(), to.x()), std::min(from.y(), to.y()), std::max(from.x(), to.x()) + 1,
                         std::max(from.y(), to.y()) + 1};
      window_->Invalidate(&r);
    }
  }
  MoveMarker(point);
}

int CCenterLinePlayer::SetPosition(const double point[3], int) {
  std::lock_guard<std::mutex> g(lock_);
  if (picture_->Exists())
    MoveMarker(point);
  else
    for (int i = 0; i < 3; ++i) tool_[i] = point[i];
  return 1;
}

int CCenterLinePlayer::FeedMove(const double point[3], int) {
  std::lock_guard<std::mutex> g(lock_);
  LineTo(point, kFeedPen, false);
  return 1;
}

int CCenterLinePlayer::RapidMove(const double point[3], int) {
  std::lock_guard<std::mutex> g(lock_);
  // A hidden rapid still goes through LineTo(), so that the next feed starts from where the rapid
  // ended.
  LineTo(point, kRapidPen, !setup_.showRapid);
  return 1;
}

int CCenterLinePlayer::Arc(const double end[3], const double offset[3], int, int plane, int direction) {
  std::lock_guard<std::mutex> g(lock_);
  int a, b;
  PlaneAxes(plane, a, b);
  // The centre is worked out once, before the loop, because each LineTo() overwrites tool_. Only
  // the plane's two offsets count.
  double centre[3] = {tool_[0], tool_[1], tool_[2]};
  centre[a] += offset[a];
  centre[b] += offset[b];
  const Vec2 out{-offset[a], -offset[b]}, in{end[a] - centre[a], end[b] - centre[b]};
  // A whole circle where the engine cut one: the ends meet by the machine's "MinDist".
  const double sweep = ArcSweep(&out, &in, direction == 1, MachineArcSettings().minDist);
  const double step = direction == 1 ? kChordAngle : -kChordAngle;
  // A sweep of a whole number of chords stays that number despite rounding.
  const int n = static_cast<int>(std::ceil(sweep / kChordAngle - 1e-9));
  const double c = std::cos(step), s = std::sin(step);
  double va = -offset[a], vb = -offset[b];
  // n chords need n - 1 points between the ends. A sweep of 95 degrees gives n = 10: nine chords
  // of 10 degrees and a last one of 5. Each pass turns the radius vector by one step, so no sine
  // or cosine is computed inside the loop.
  for (int i = 1; i < n; ++i) {
    const double ra = va * c - vb * s;
    vb = va * s + vb * c;
    va = ra;
    double p[3] = {end[0], end[1], end[2]};
    p[a] = centre[a] + va;
    p[b] = centre[b] + vb;
    LineTo(p, kFeedPen, false);
  }
  // The last chord goes to the given end itself, so rounding in the turned vector never reaches
  // the tool position. With n of 0 or 1 it is the whole arc.
  LineTo(end, kFeedPen, false);
  return 1;
}

void CCenterLinePlayer::DrawStockBox() {
  const std::array<int, 3> hidden = HiddenEdges(settings_.viewTheta, settings_.viewPhi);
  for (int e = 1; e <= 12; ++e) {
    if (std::find(hidden.begin(), hidden.end(), e) != hidden.end()) continue;
    const auto from = StockCorner(settings_, kEdges[e - 1][0]);
    const auto to = StockCorner(settings_, kEdges[e - 1][1]);
    picture_->Line(Project(from.data()), Project(to.data()), pens_[kStockPen], false);
  }
}

int CCenterLinePlayer::Reset(CVerifyWindow* window) {
  std::lock_guard<std::mutex> g(lock_);
  CVerifyPlayer::Reset(window);
  // The new picture holds no marker; left true, MoveMarker() would "erase" the old one and so draw
  // it.
  markerVisible_ = false;
  client_ = window ? window->ClientRect() : VerifyRect{};

  const VerifySettings& s = settings_;
  const Vec3 toOrigin{-s.stockOrigin[0], -s.stockOrigin[1], -s.stockOrigin[2]};
  // The stock's centre, measured from its origin. Both rotations and the scaling are taken about
  // it, so it stays put as the view changes.
  const Vec3 q{s.stockDim[0] / 2, s.stockDim[1] / 2, -s.stockDim[2] / 2};
  const Vec3 zAxis{0, 0, 1}, xAxis{1, 0, 0};
  const Vec3 viewOrigin{s.viewOrigin[0], s.viewOrigin[1], s.viewOrigin[2]};
  Mat34 m, step, next;
  Mat34Translation(&toOrigin, &m);
  RotationAboutAxisAngle(&q, &zAxis, Radians(s.viewTheta), &step);
  Mat34Multiply(&m, &step, &next);
  RotationAboutAxisAngle(&q, &xAxis, -Radians(s.viewPhi), &step);
  Mat34Multiply(&next, &step, &m);
  // Y is negated because window positions grow downwards; negating Z as well makes this a half
  // turn about X instead of a mirror image.
  Mat34ScaleAbout(&q, s.viewScale, -s.viewScale, -s.viewScale, &step);
  Mat34Multiply(&m, &step, &next);
  Mat34Translation(&viewOrigin, &step);
  Mat34Multiply(&next, &step, &projection_);

  if (picture_->Create(client_.Width(), client_.Height())) {
    picture_->Fill(QRect(0, 0, client_.Width(), client_.Height()), BackgroundColour());
    if (boxEnabled_) DrawStockBox();
    // Comes after the background and the box, since erasing the marker later relies on what lies
    // beneath it. It also sets the start of the first line.
    MoveMarker(s.initToolPos.data());
  } else {
    for (int i = 0; i < 3; ++i) tool_[i] = s.initToolPos[i];
  }
  if (window) window->Invalidate(nullptr);
  SetReady();
  return 1;
}

int CCenterLinePlayer::Paint() {
  std::lock_guard<std::mutex> g(lock_);
  if (!window_ || !picture_->Exists()) return 1;
  VerifyRect region;
  QPaintDevice* device = window_->PaintDevice(&region);
  if (!device) return 1;
  QPainter painter(device);
  picture_->CopyTo(painter, QRect(region.left, region.top, region.Width(), region.Height()));
  return 1;
}

void CCenterLinePlayer::DrawTo(QPainter* target, const QRect* rect) {
  std::lock_guard<std::mutex> g(lock_);
  if (!target || !picture_->Exists()) return;
  picture_->CopyTo(*target, rect ? *rect : QRect(client_.left, client_.top, client_.Width(), client_.Height()));
}

QImage CCenterLinePlayer::Picture() const {
  std::lock_guard<std::mutex> g(lock_);
  return picture_->Snapshot();
}

std::array<double, 3> CCenterLinePlayer::ToolPosition() const {
  std::lock_guard<std::mutex> g(lock_);
  return tool_;
}

bool CCenterLinePlayer::MarkerVisible() const {
  std::lock_guard<std::mutex> g(lock_);
  return markerVisible_;
}
