/*
 * Plays a turning stream as a side view of the stock, cutting by painting the tool's outline and
 * its mirror image across the axis in the background colour. Init fits the view, draws the stock
 * and places the tool; SetTool chooses an outline, and moves then step the tip pixel by pixel
 * through LineTo, with arcs split into chords. DrawTool(false) cuts and DrawTool(true) shows the
 * tool, so the bitmap itself is the state of the workpiece. pictureLock_ guards the bitmap while
 * it is drawn or copied, and sleepLock_ lets SetFast cut a pause short.
 */
#include "verify/CTurnSolidPlayer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/base/GeomLib.h"

namespace {

constexpr double kArcStep = 0.0174532925199433;  // one degree
constexpr double kTwoPi = 6.283185307179586;

CTurnSolidPlayer::SetupSheet& Sheet() {
  // A function-local static, so the sheet exists on first use whatever the order of static
  // initialisation; it is shared by the players.
  static CTurnSolidPlayer::SetupSheet sheet;
  return sheet;
}

// The steps i (of a line from p in steps of (sx, sy)) at which v = v0 + i s lies strictly between lo and hi.
struct StepRange {
  double first, last;
};
StepRange StepsWithin(double v0, double s, double lo, double hi) {
  // A line that does not move along this axis is either inside for good or never: a huge range, or
  // an empty one with first above last.
  if (s == 0) return v0 > lo && v0 < hi ? StepRange{-1e300, 1e300} : StepRange{1, 0};
  const double a = (lo - v0) / s, b = (hi - v0) / s;
  // With a negative step hi is reached before lo, hence the min and max. From v0 = 10 with s = -2,
  // the range 0 to 6 gives steps 2 to 5.
  return {std::min(a, b), std::max(a, b)};
}

}  // namespace

void CTurnSolidPlayer::SetSetupSheet(SetupSheet sheet) { Sheet() = std::move(sheet); }

// Null settings become defaults and a null clock the system one. The clock is not owned and must
// outlive the player.
CTurnSolidPlayer::CTurnSolidPlayer(std::unique_ptr<TurnVerifySetupSolid> settings, plat::Clock* clock)
    : CTurnVerifyPlayer(settings ? std::move(settings) : std::make_unique<TurnVerifySetupSolid>()),
      clock_(clock ? clock : &plat::SystemClock::instance()) {}

CTurnSolidPlayer::~CTurnSolidPlayer() = default;

// --- Settings and speed ---

std::unique_ptr<TurnVerifySetup> CTurnSolidPlayer::CloneSetup() const {
  return std::make_unique<TurnVerifySetupSolid>(SolidSettings());
}

int CTurnSolidPlayer::SetSetup(const TurnVerifySetup& settings) {
  // Other setup types are refused and the settings stay as they were. Accepted settings do not
  // change the pace until ApplySpeed next runs.
  const auto* solid = dynamic_cast<const TurnVerifySetupSolid*>(&settings);
  if (!solid) return 0;
  SolidSettings() = *solid;
  return 1;
}

int CTurnSolidPlayer::SerializeSettings(plat::Profile& file, std::string_view section, bool write) {
  TurnVerifySetupSolid& s = SolidSettings();
  if (write) {
    // The colours are shared by the players, unlike showChuck, which belongs to this player's
    // settings.
    file.WriteInt(section, "BkColor", TurnColours::background.load());
    file.WriteInt(section, "StockColor", TurnColours::stock.load());
    file.WriteInt(section, "ToolColor", TurnColours::tool.load());
    file.WriteInt(section, "ShowChuck", s.showChuck ? 1 : 0);
  } else {
    auto colour = [&](const char* key, ColourRef fallback) {
      // The mask keeps the three colour bytes and drops whatever a file holds above them.
      return static_cast<ColourRef>(file.GetInt(section, key, static_cast<int>(fallback))) & 0xFFFFFFu;
    };
    TurnColours::background = colour("BkColor", TurnColours::kBackground);
    TurnColours::stock = colour("StockColor", TurnColours::kStock);
    TurnColours::tool = colour("ToolColor", TurnColours::kTool);
    s.showChuck = file.GetInt(section, "ShowChuck", 1) != 0;
  }
  return CTurnVerifyPlayer::SerializeSettings(file, section, write);
}

void CTurnSolidPlayer::ApplySpeed() {
  TurnVerifySetupSolid& s = SolidSettings();
  // Copies the table entry both to the settings and to the values LineTo reads. The countdown
  // restarts too, or a long count left from a fast speed would delay the next display.
  const TurnSpeedEntry entry = kTurnSpeedTable[static_cast<std::size_t>(TurnSpeedIndex(s.updateSpeed))];
  s.stepsPerDisplay = entry.steps;
  s.msPerDisplay = entry.ms;
  displaySteps_ = entry.steps;
  displayMs_ = entry.ms;
  countdown_ = entry.steps;
}

int CTurnSolidPlayer::SpeedUp(int n) {
  if (!CanSpeedUp()) return 0;
  // One notch is 100/16, which comes to 6 in whole numbers; from 97 the sum 103 is held at 100.
  settings_->updateSpeed = std::min(100, settings_->updateSpeed + MulDiv(n, 100, 16));
  ApplySpeed();
  return 1;
}

int CTurnSolidPlayer::SlowDown(int n) {
  if (!CanSlowDown()) return 0;
  settings_->updateSpeed = std::max(0, settings_->updateSpeed - MulDiv(n, 100, 16));
  ApplySpeed();
  return 1;
}

void CTurnSolidPlayer::SetFast(bool fast) {
  {
    // fast_ changes under the lock that Sleep waits with; otherwise the change could fall between
    // its test and its wait, and the wake-up would be lost.
    std::lock_guard<std::mutex> g(sleepLock_);
    fast_ = fast;
  }
  if (fast) sleepWake_.notify_all();
}

void CTurnSolidPlayer::Sleep(int ms) {
  if (ms <= 0) return;
  std::unique_lock<std::mutex> lock(sleepLock_);
  // Ends at the deadline or as soon as fast_ is set, so a fast player does not pause here.
  clock_->waitUntil(lock, sleepWake_, plat::deadlineAfter(clock_->now(), std::chrono::milliseconds(ms)),
                    [this] { return fast_.load(); });
}

int CTurnSolidPlayer::SettingsDialog(void* parent) {
  if (!Sheet()) return 0;
  // The colours are global and a sheet can change them while it is open, so they are saved here
  // and put back on result 0. The other settings are edited in a separate player and copied back
  // only when accepted.
  const ColourRef colours[3] = {TurnColours::background, TurnColours::stock, TurnColours::tool};
  CTurnSolidPlayer working(std::make_unique<TurnVerifySetupSolid>(SolidSettings()), clock_);
  const int result = Sheet()(working, parent);
  if (result == 0) {
    TurnColours::background = colours[0];
    TurnColours::stock = colours[1];
    TurnColours::tool = colours[2];
    return 0;
  }
  SolidSettings() = working.SolidSettings();
  ApplySpeed();
  return result == 2 ? 2 : 1;
}

// --- The picture ---

PixelPoint CTurnSolidPlayer::WorldToPixel(WorldPoint world) const {
  return viewport_ ? viewport_->WorldToPixel(world) : PixelPoint{};
}

WorldPoint CTurnSolidPlayer::PixelToWorld(PixelPoint pixel) const {
  return viewport_ ? viewport_->PixelToWorld(pixel) : WorldPoint{};
}

int CTurnSolidPlayer::Init(TurnDrawWindow* window) {
  // The view comes first, because the axis pixel, the stock and the outlines are worked out
  // through it. Outlines of an earlier view are dropped, as their pixels fit only that scale, and
  // current_ is cleared before the outlines it points into.
  FitViewport(window);
  ApplySpeed();
  SetFast(false);
  current_ = nullptr;
  outlines_.clear();
  const PixelRect client = window ? window->ClientRect() : PixelRect{};
  bitmapRect_ = {0, 0, client.Width(), client.Height()};
  dirty_ = {};
  dirty_ = PixelRect{};
  axisPixel_ = WorldToPixel({0, 0});
  const TurnVerifySetupSolid& s = SolidSettings();
  stock_.SetStock({s.stockOrigin[0], s.stockOrigin[1]}, s.stockDim[1], s.stockDim[0]);
  std::unique_ptr<PixelCanvas> picture = PixelCanvas::Create(bitmapRect_.Width(), bitmapRect_.Height(),
                                                             TurnColours::background.load());
  if (picture) {
    {
      std::lock_guard<std::mutex> g(pictureLock_);
      bitmap_ = std::move(picture);
      DrawStock();
    }
    // The new picture holds no tool, so MoveTo must not erase one: that would cut the fresh stock
    // at the old position.
    toolShown_ = false;
    const double start[4] = {s.initToolPos[0], -s.initToolPos[1], 0, 0};
    MoveTo(start, 3);
  }
  if (window) window->Invalidate(nullptr);
  return 1;
}

// Picture lock held.
void CTurnSolidPlayer::DrawStock() {
  const TurnVerifySetupSolid& s = SolidSettings();
  // stockDim[0] is the length from the origin along the axis; stockDim[1] is the full width,
  // centred on the origin: 60 about 0 runs from -30 to 30.
  const double z = s.stockOrigin[0], x0 = s.stockOrigin[1] - s.stockDim[1] / 2,
               x1 = s.stockOrigin[1] + s.stockDim[1] / 2;
  const PixelPoint corners[4] = {WorldToPixel({z, x0}), WorldToPixel({z + s.stockDim[0], x0}),
                                 WorldToPixel({z + s.stockDim[0], x1}), WorldToPixel({z, x1})};
  bitmap_->FillPolygon(corners, TurnColours::stock.load(), 0x000000);
  if (s.showChuck && viewport_) {
    viewport_->BeginDrawOn(bitmap_.get());
    stock_.Draw(*viewport_, 1);
    viewport_->EndDraw();
  }
}

void CTurnSolidPlayer::Paint(PixelCanvas& target, const PixelRect* rect) {
  std::lock_guard<std::mutex> g(pictureLock_);
  if (!bitmap_) return;
  const PixelRect r = rect ? *rect : target.Bounds();
  // A window resized since the picture was made shows it stretched until the next Init.
  target.CopyScaled(*bitmap_, r, TurnColours::background.load());
}

std::unique_ptr<PixelCanvas> CTurnSolidPlayer::Picture() const {
  std::lock_guard<std::mutex> g(pictureLock_);
  if (!bitmap_) return nullptr;
  // The caller gets its own copy, which it can use without the lock while cutting goes on.
  auto copy = PixelCanvas::Create(bitmap_->Width(), bitmap_->Height(), 0);
  if (copy) copy->CopyScaled(*bitmap_, copy->Bounds(), 0);
  return copy;
}

void CTurnSolidPlayer::InvalidateDirty() {
  PixelRect dirty;
  {
    std::lock_guard<std::mutex> g(pictureLock_);
    dirty = dirty_;
    dirty_ = {};
  }
  // The window is called after the lock is released, since Paint takes the same non-recursive
  // mutex.
  if (!dirty.IsEmpty() && window_) window_->Invalidate(&dirty);
}

// --- The tool ---

std::unique_ptr<ToolOutline> CTurnSolidPlayer::BuildOutline(int count, const double* points) {
  // Builds the tool's pixels relative to its tip, so one outline serves at every position by
  // adding the tip's pixel.
  if (count <= 0 || !points || !viewport_) return nullptr;
  try {
    auto outline = std::make_unique<ToolOutline>();
    auto map = [&](std::vector<PixelPoint>& out, PixelRect& bounds) {
      out.reserve(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) {
        const PixelPoint p = viewport_->WorldToPixel({points[2 * i], points[2 * i + 1]});
        // With the axis at (100, 90), a point mapped to (110, 95) is kept as (10, 5). Its bounds
        // run to (11, 6), as right and bottom lie one past the last pixel.
        out.push_back({p.x - axisPixel_.x, p.y - axisPixel_.y});
        bounds = bounds.United({out.back().x, out.back().y, out.back().x + 1, out.back().y + 1});
      }
    };
    map(outline->primary, outline->primaryBounds);
    const std::array<double, 8> matrix = viewport_->GetMatrix();
    // The viewport is flipped across the axis only while the mirror image is mapped, then gets its
    // saved matrix back.
    viewport_->ApplyTransform(MakeScaleAbout({0, 0}, 1, -1));
    map(outline->mirrored, outline->mirroredBounds);
    viewport_->SetMatrix(matrix);
    // The masks reach as far around the tip as the picture could be seen from it; a tip farther out is cut
    // without them (CutWith).
    const int reach = 2 * (bitmapRect_.Width() + bitmapRect_.Height()) + 64;
    // For a picture of 640 by 480 the masks reach 2304 pixels each way from the tip.
    const PixelRect clip{-reach, -reach, reach, reach};
    outline->primaryInside = PolygonInterior(outline->primary, clip);
    outline->primaryEdge = PolygonOutline(outline->primary, clip);
    outline->primaryArea = PolygonArea(outline->primary, clip);
    outline->mirroredArea = PolygonArea(outline->mirrored, clip);
    return outline;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Picture lock held. Fills the outline placed with its tip at (x, y): by its mask where the mask covers the
// picture, else by the polygon itself within the picture.
void CTurnSolidPlayer::FillOutline(const PixelMask& mask, const std::vector<PixelPoint>& points,
                                   const PixelRect& bounds, int x, int y, ColourRef colour, int what) {
  const PixelRect picture = bitmap_->Bounds();
  if (bounds.Offset(x, y).Intersected(picture).IsEmpty()) return;
  // The picture as seen from the tip. With the tip at x = 3000 it starts at -3000, beyond a reach
  // of 2304, so the polygon is filled directly.
  const PixelRect seen = picture.Offset(-x, -y);
  if (seen.Intersected(mask.clip) == seen) {
    bitmap_->FillMask(mask, x, y, colour);
    return;
  }
  std::vector<PixelPoint> placed(points);
  for (PixelPoint& p : placed) p = {p.x + x, p.y + y};
  // 1 is the interior, 2 the edge, and other values the whole area.
  const PixelMask direct = what == 1   ? PolygonInterior(placed, picture)
                           : what == 2 ? PolygonOutline(placed, picture)
                                       : PolygonArea(placed, picture);
  bitmap_->FillMask(direct, 0, 0, colour);
}

int CTurnSolidPlayer::SetTool(int tool, int count, const double* points, std::uint32_t) {
  auto it = outlines_.find(tool);
  // An outline is built once for each tool number; points given later for a known number are
  // ignored until Init clears the table. A null result is kept too, and such a tool moves without
  // cutting.
  if (it == outlines_.end()) it = outlines_.emplace(tool, BuildOutline(count, points)).first;
  // The old tool has to be taken away with its own outline, before current_ changes.
  if (toolShown_) DrawTool(false);
  current_ = it->second.get();
  DrawTool(true);
  return 1;
}

void CTurnSolidPlayer::DrawTool(bool show) {
  const ToolOutline* outline = current_;
  // Without an outline there is nothing to paint, but the flag still follows, since the moves
  // decide by it.
  if (!outline) {
    toolShown_ = show;
    return;
  }
  PixelRect invalid;
  {
    std::lock_guard<std::mutex> g(pictureLock_);
    if (!bitmap_) {
      toolShown_ = show;
      return;
    }
    const int x = toolPixel_.x, y = toolPixel_.y;
    const PixelRect picture = bitmap_->Bounds();
    if (show) {
      FillOutline(outline->primaryInside, outline->primary, outline->primaryBounds, x, y, TurnColours::tool.load(), 1);
      FillOutline(outline->primaryEdge, outline->primary, outline->primaryBounds, x, y, 0x000000, 2);
      // Showing the tool also hands over the area cut since the last display, so the window
      // repaints both together.
      invalid = dirty_.United(outline->primaryBounds.Offset(x, y).Intersected(picture));
      dirty_ = {};
    } else {
      const ColourRef background = TurnColours::background.load();
      FillOutline(outline->primaryArea, outline->primary, outline->primaryBounds, x, y, background, 3);
      // Reflects the tip across the axis: with the axis at 240, a tip at 300 has its image at 180.
      const int my = 2 * axisPixel_.y - y;
      FillOutline(outline->mirroredArea, outline->mirrored, outline->mirroredBounds, x, my, background, 3);
      // Cuts only gather their area here; it reaches the window at the next display or through
      // InvalidateDirty.
      dirty_ = dirty_.United(outline->primaryBounds.Offset(x, y).Intersected(picture))
                   .United(outline->mirroredBounds.Offset(x, my).Intersected(picture));
    }
  }
  toolShown_ = show;
  if (show && window_ && !invalid.IsEmpty()) window_->Invalidate(&invalid);
}

// --- Moves ---

int CTurnSolidPlayer::MoveTo(const double position[4], int) {
  const WorldPoint target{position[0], position[1]};
  const PixelPoint t = WorldToPixel(target);
  // Jumps without cutting the path between, though taking the shown tool away clears the stock
  // under it. A move within the same pixel draws nothing.
  if (!(t == toolPixel_)) {
    if (toolShown_) DrawTool(false);
    toolPixel_ = t;
    DrawTool(true);
  }
  last_ = target;
  return 1;
}

int CTurnSolidPlayer::FeedMove(const double position[4], int) { return LineTo({position[0], position[1]}, false); }

// A rapid goes through LineTo as a feed does, so it removes the material it passes through.
int CTurnSolidPlayer::RapidMove(const double position[4], int) { return LineTo({position[0], position[1]}, false); }

// Steps from the tool's pixel, not from last_, to the target's pixel.
int CTurnSolidPlayer::LineTo(WorldPoint target, bool chord) {
  const PixelPoint t = WorldToPixel(target);
  const PixelPoint p = toolPixel_;
  const double dx = static_cast<double>(t.x) - p.x, dy = static_cast<double>(t.y) - p.y;
  // The longer axis sets the count, so neither axis moves more than a pixel a step: 10 by 4 pixels
  // takes 10 steps of 1 and 0.4.
  const long n = static_cast<long>(std::max(std::fabs(dx), std::fabs(dy)));
  if (n == 0) {
    last_ = target;
    return 1;
  }
  const double sx = dx / static_cast<double>(n), sy = dy / static_cast<double>(n);
  // Steps at which neither the outline nor its mirror image reaches the picture change nothing: they are jumped
  // over, so that a long move far outside a zoomed view takes no time.
  double firstLive = 1e300, lastLive = -1e300;
  if (current_ && bitmap_) {
    const PixelRect& a = current_->primaryBounds;
    const PixelRect& m = current_->mirroredBounds;
    const double w = bitmapRect_.Width(), h = bitmapRect_.Height(), ay = axisPixel_.y;
    const StepRange xs = StepsWithin(p.x, sx, -std::max(a.right, m.right) - 1, w - std::min(a.left, m.left) + 1);
    const StepRange y1 = StepsWithin(p.y, sy, -a.bottom - 1, h - a.top + 1);
    // The image lies at 2 * ay - y, so its limits are solved for y, which turns the picture's top
    // and bottom around.
    const StepRange y2 = StepsWithin(p.y, sy, 2 * ay - h + m.top - 1, 2 * ay + m.bottom + 1);
    const double yFirst = std::min(y1.first, y2.first), yLast = std::max(y1.last, y2.last);
    // The two vertical ranges are merged, as either shape may cut, and then limited by x. The
    // extra step on both sides allows for rounding to pixels.
    firstLive = std::max(xs.first, yFirst) - 1;
    lastLive = std::min(xs.last, yLast) + 1;
  }
  const int steps = std::max(1, displaySteps_.load());
  long i = 1;
  double fx = p.x + sx, fy = p.y + sy;
  while (i < n) {
    // A shown tool must first be erased by a normal step, so jumping waits until it is gone.
    if (!toolShown_ && (i < firstLive || i > lastLive)) {
      // firstLive can be 1e300, so it is converted to long only when below n - 1. Otherwise the
      // jump goes to the last step, which still brings the tip next to the target.
      const long j = i < firstLive && firstLive < static_cast<double>(n - 1) ? static_cast<long>(firstLive) : n - 1;
      if (j > i) {
        i = j;
        fx = p.x + sx * static_cast<double>(j);
        fy = p.y + sy * static_cast<double>(j);
      }
    }
    const PixelPoint q{static_cast<int>(fx), static_cast<int>(fy)};
    // Steps that fall on the same pixel are skipped and do not use up the countdown.
    if (!(q == toolPixel_)) {
      if (toolShown_) DrawTool(false);
      toolPixel_ = q;
      // Between displays the tool only cuts; when the count runs out it is shown and the player
      // pauses, unless it is fast.
      if (--countdown_ > 0) {
        DrawTool(false);
      } else {
        if (fast_.load()) {
          DrawTool(false);
        } else {
          DrawTool(true);
          Sleep(displayMs_.load());
        }
        countdown_ = steps;
      }
    }
    ++i;
    fx += sx;
    fy += sy;
  }
  // The loop stops one step short, so the target pixel is dealt with here.
  if (!(toolPixel_ == t)) {
    if (chord || fast_.load()) {
      // A chord leaves the tool where it is: the next chord starts there.
      DrawTool(false);
    } else {
      if (toolShown_) DrawTool(false);
      toolPixel_ = t;
      DrawTool(true);
      Sleep(displayMs_.load());
    }
    countdown_ = steps;
  }
  last_ = target;
  return 1;
}

// Splits an arc into chord ends about one degree apart. The centre is given relative to the start,
// so the reversed centre vector is the first radius.
std::vector<WorldPoint> TurnArcPoints(WorldPoint start, const double centre[2], WorldPoint end,
                                      bool counterclockwise) {
  const WorldPoint c{start.x + centre[0], start.y + centre[1]};
  double a = std::atan2(-centre[1], -centre[0]);
  double b = std::atan2(end.y - c.y, end.x - c.x);
  if (a < 0) a += kTwoPi;
  if (b < 0) b += kTwoPi;
  double s = b - a;
  // Equal directions mean a full turn, not an empty arc.
  if (std::fabs(s) <= GetTolerance()) {
    s = counterclockwise ? kTwoPi : -kTwoPi;
  } else if (!counterclockwise) {
    // Clockwise from 10 to 350 degrees is 360 - 340 = 20. The sign does not matter later, as only
    // the size of s / step counts.
    s = b > a ? kTwoPi - s : -s;
  } else if (b < a) {
    s += kTwoPi;
  }
  const double step = counterclockwise ? kArcStep : -kArcStep;
  // An arc of 20.5 degrees gives 21 chords: 20 turned points and the end. As s is never near zero
  // here, the list has at least one point.
  const long k = static_cast<long>(std::ceil(std::fabs(s / step)));
  const double cs = std::cos(step), sn = std::sin(step);
  std::vector<WorldPoint> points;
  points.reserve(static_cast<std::size_t>(std::max(k, 1L)));
  double vx = -centre[0], vy = -centre[1];
  for (long i = 1; i < k; ++i) {
    // Turns the radius by one step with the same sine and cosine, so nx must be kept until vy has
    // used the old vx.
    const double nx = vx * cs - vy * sn;
    vy = vx * sn + vy * cs;
    vx = nx;
    points.push_back({c.x + vx, c.y + vy});
  }
  // The given end is added as it is, so rounding in the turned points does not carry into the next
  // move.
  points.push_back(end);
  return points;
}

int CTurnSolidPlayer::Arc(const double end[4], const double centre[], int, int, int counterclockwise) {
  const std::vector<WorldPoint> points = TurnArcPoints(last_, centre, {end[0], end[1]}, counterclockwise != 0);
  // The inner points are chords, so the tool is not brought to a stop and shown at their ends;
  // only the last line finishes as a full move.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) LineTo(points[i], true);
  return LineTo(points.back(), false);
}
