#include "verify/turning/CTurnSolidPlayer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/base/GeomLib.h"
#include "core/engine/MachineArcSettings.h"

namespace {

constexpr double kArcStep = 0.0174532925199433;  // one degree
// Up to this many pixel steps a way is cut step by step; a longer one by the bands its outline's edges sweep.
constexpr long kStepsCutSingly = 4;

CTurnSolidPlayer::SetupSheet& Sheet() {
  static CTurnSolidPlayer::SetupSheet sheet;
  return sheet;
}

}  // namespace

void CTurnSolidPlayer::SetSetupSheet(SetupSheet sheet) { Sheet() = std::move(sheet); }

CTurnSolidPlayer::CTurnSolidPlayer(std::unique_ptr<TurnVerifySetupSolid> settings, plat::Clock* clock)
    : CTurnVerifyPlayer(settings ? std::move(settings) : std::make_unique<TurnVerifySetupSolid>()),
      clock_(clock ? clock : &plat::SystemClock::instance()) {}

CTurnSolidPlayer::~CTurnSolidPlayer() = default;

// --- Settings and speed ---

std::unique_ptr<TurnVerifySetup> CTurnSolidPlayer::CloneSetup() const {
  return std::make_unique<TurnVerifySetupSolid>(SolidSettings());
}

int CTurnSolidPlayer::SetSetup(const TurnVerifySetup& settings) {
  const auto* solid = dynamic_cast<const TurnVerifySetupSolid*>(&settings);
  if (!solid) return 0;
  SolidSettings() = *solid;
  return 1;
}

int CTurnSolidPlayer::SerializeSettings(plat::Profile& file, std::string_view section, bool write) {
  TurnVerifySetupSolid& s = SolidSettings();
  if (write) {
    file.WriteInt(section, "BkColor", TurnColours::background.load());
    file.WriteInt(section, "StockColor", TurnColours::stock.load());
    file.WriteInt(section, "ToolColor", TurnColours::tool.load());
    file.WriteInt(section, "ShowChuck", s.showChuck ? 1 : 0);
  } else {
    auto colour = [&](const char* key, ColourRef fallback) {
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
  const TurnSpeedEntry entry = kTurnSpeedTable[static_cast<std::size_t>(TurnSpeedIndex(s.updateSpeed))];
  s.stepsPerDisplay = entry.steps;
  s.msPerDisplay = entry.ms;
  displaySteps_ = entry.steps;
  displayMs_ = entry.ms;
  countdown_ = entry.steps;
}

int CTurnSolidPlayer::SpeedUp(int n) {
  if (!CanSpeedUp()) return 0;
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
    std::lock_guard<std::mutex> g(sleepLock_);
    fast_ = fast;
  }
  if (fast) sleepWake_.notify_all();
}

void CTurnSolidPlayer::Sleep(int ms) {
  if (ms <= 0) return;
  std::unique_lock<std::mutex> lock(sleepLock_);
  clock_->waitUntil(lock, sleepWake_, plat::deadlineAfter(clock_->now(), std::chrono::milliseconds(ms)),
                    [this] { return fast_.load(); });
}

int CTurnSolidPlayer::SettingsDialog(void* parent) {
  if (!Sheet()) return 0;
  const ColourRef colours[3] = {TurnColours::background, TurnColours::stock, TurnColours::tool};
  CTurnSolidPlayer working(std::make_unique<TurnVerifySetupSolid>(SolidSettings()), clock_);
  {
    std::lock_guard<std::mutex> g(pictureLock_);
    if (currentTool_ >= 0 && !currentPoints_.empty()) working.SetPreviewTool(currentTool_, currentPoints_);
  }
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
  FitViewport(window);
  ApplySpeed();
  SetFast(false);
  current_ = nullptr;
  outlines_.clear();
  const PixelRect client = window ? window->ClientRect() : PixelRect{};
  bitmapRect_ = {0, 0, client.Width(), client.Height()};
  dirty_ = {};
  axisPixel_ = WorldToPixel({0, 0});
  const TurnVerifySetupSolid& s = SolidSettings();
  stock_.SetStock({s.stockOrigin[0], s.stockOrigin[1]}, s.stockDim[1], s.stockDim[0]);
  std::unique_ptr<PixelCanvas> picture = PixelCanvas::Create(bitmapRect_.Width(), bitmapRect_.Height(),
                                                             TurnColours::background.load());
  if (picture) {
    {
      std::lock_guard<std::mutex> g(pictureLock_);
      bitmap_ = std::move(picture);
      lastCut_ = {};
      DrawStock();
    }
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
  if (target.Width() == bitmap_->Width() && target.Height() == bitmap_->Height()) {
    target.CopyScaled(*bitmap_, r, TurnColours::background.load());
    DrawShownTool(target);
    return;
  }
  // A window resized since the picture was made shows it stretched until the next Init.
  auto whole = PixelCanvas::Create(bitmap_->Width(), bitmap_->Height(), TurnColours::background.load());
  if (!whole) return;
  whole->CopyScaled(*bitmap_, whole->Bounds(), TurnColours::background.load());
  DrawShownTool(*whole);
  target.CopyScaled(*whole, r, TurnColours::background.load());
}

std::unique_ptr<PixelCanvas> CTurnSolidPlayer::Picture() const {
  std::lock_guard<std::mutex> g(pictureLock_);
  if (!bitmap_) return nullptr;
  auto copy = PixelCanvas::Create(bitmap_->Width(), bitmap_->Height(), 0);
  if (!copy) return nullptr;
  copy->CopyScaled(*bitmap_, copy->Bounds(), 0);
  DrawShownTool(*copy);
  return copy;
}

void CTurnSolidPlayer::InvalidateDirty() {
  PixelRect dirty;
  {
    const std::unique_lock<std::mutex> g = LockPicture();
    dirty = bitmap_ ? dirty_.Rect(2 * axisPixel_.y).Intersected(bitmap_->Bounds()) : PixelRect{};
    dirty_ = {};
  }
  if (!dirty.IsEmpty() && window_) window_->Invalidate(&dirty);
}

// --- The tool ---

std::unique_ptr<ToolOutline> CTurnSolidPlayer::BuildOutline(int count, const double* points) {
  if (count <= 0 || !points || !viewport_) return nullptr;
  try {
    auto outline = std::make_unique<ToolOutline>();
    auto map = [&](std::vector<PixelPoint>& out, PixelRect& bounds) {
      out.reserve(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) {
        const PixelPoint p = viewport_->WorldToPixel({points[2 * i], points[2 * i + 1]});
        out.push_back({p.x - axisPixel_.x, p.y - axisPixel_.y});
        bounds = bounds.United({out.back().x, out.back().y, out.back().x + 1, out.back().y + 1});
      }
    };
    map(outline->primary, outline->primaryBounds);
    const std::array<double, 8> matrix = viewport_->GetMatrix();
    viewport_->ApplyTransform(MakeScaleAbout({0, 0}, 1, -1));
    map(outline->mirrored, outline->mirroredBounds);
    viewport_->SetMatrix(matrix);
    // The masks reach as far around the tip as the picture could be seen from it; a tip farther out is cut
    // without them (CutWith).
    const int reach = 2 * (bitmapRect_.Width() + bitmapRect_.Height()) + 64;
    const PixelRect clip{-reach, -reach, reach, reach};
    outline->primaryInside = PolygonInterior(outline->primary, clip);
    outline->primaryEdge = PolygonOutline(outline->primary, clip);
    outline->primaryArea = PolygonArea(outline->primary, clip);
    outline->mirroredArea = PolygonArea(outline->mirrored, clip);
    outline->convex = IsConvex(outline->primary);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const int n = ToolOutline::Neighbour(dx, dy);
        outline->primaryStep[static_cast<std::size_t>(n)] =
            MaskDifference(outline->primaryArea, outline->primaryArea, -dx, -dy);
        outline->mirroredStep[static_cast<std::size_t>(n)] =
            MaskDifference(outline->mirroredArea, outline->mirroredArea, -dx, -dy);
      }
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
  const PixelRect seen = picture.Offset(-x, -y);
  if (seen.Intersected(mask.clip) == seen) {
    bitmap_->FillMask(mask, x, y, colour);
    return;
  }
  std::vector<PixelPoint> placed(points);
  for (PixelPoint& p : placed) p = {p.x + x, p.y + y};
  const PixelMask direct = what == 1   ? PolygonInterior(placed, picture)
                           : what == 2 ? PolygonOutline(placed, picture)
                                       : PolygonArea(placed, picture);
  bitmap_->FillMask(direct, 0, 0, colour);
}

void CTurnSolidPlayer::SetPreviewTool(int tool, std::vector<double> points) {
  previewTool_ = tool;
  previewPoints_ = std::move(points);
}

void CTurnSolidPlayer::ShowPreviewTool() {
  if (previewPoints_.size() >= 2)
    SetTool(previewTool_, static_cast<int>(previewPoints_.size() / 2), previewPoints_.data(), 0);
}

int CTurnSolidPlayer::SetTool(int tool, int count, const double* points, std::uint32_t) {
  auto it = outlines_.find(tool);
  if (it == outlines_.end()) it = outlines_.emplace(tool, BuildOutline(count, points)).first;
  const std::unique_lock<std::mutex> g = LockPicture();
  // Kept under the picture's lock: the settings sheet copies it from the window's thread.
  currentTool_ = tool;
  if (count > 0 && points)
    currentPoints_.assign(points, points + 2 * count);
  else if (!it->second)
    currentPoints_.clear();
  if (toolShown_) DrawToolLocked(false);
  current_ = it->second.get();
  DrawToolLocked(true);
  return 1;
}

void CTurnSolidPlayer::DrawToolLocked(bool show) {
  if (current_ && bitmap_) {
    if (show)
      ShowToolLocked();
    else
      CutLocked(toolPixel_);
  }
  toolShown_ = show;
}

// Picture lock held. The tool is not drawn into the picture: Paint draws it over the picture where it stands
// while it is shown. Every showing is followed by a cut at the same place before the tool moves on (or the
// picture starts anew), so the picture under it is the same either way, and a tool shown after every move costs
// nothing to take away again.
void CTurnSolidPlayer::ShowToolLocked() {
  if (batch_) {
    showPending_ = true;
    return;
  }
  const PixelRect picture = bitmap_->Bounds();
  const PixelRect invalid =
      dirty_.Rect(2 * axisPixel_.y).United(current_->primaryBounds.Offset(toolPixel_.x, toolPixel_.y)).Intersected(picture);
  dirty_ = {};
  if (window_ && !invalid.IsEmpty()) window_->Invalidate(&invalid);
}

// Picture lock held. The shown tool drawn on a picture of the bitmap's size.
void CTurnSolidPlayer::DrawShownTool(PixelCanvas& target) const {
  if (!toolShown_ || !current_) return;
  const int x = toolPixel_.x, y = toolPixel_.y;
  const ToolOutline* outline = current_;
  auto fill = [&](const PixelMask& mask, int what, ColourRef colour) {
    const PixelRect seen = target.Bounds().Offset(-x, -y);
    if (seen.Intersected(mask.clip) == seen) {
      target.FillMask(mask, x, y, colour);
      return;
    }
    std::vector<PixelPoint> placed(outline->primary);
    for (PixelPoint& p : placed) p = {p.x + x, p.y + y};
    target.FillMask(what == 1 ? PolygonInterior(placed, target.Bounds()) : PolygonOutline(placed, target.Bounds()), 0,
                    0, colour);
  };
  fill(outline->primaryInside, 1, TurnColours::tool.load());
  fill(outline->primaryEdge, 2, 0x000000);
}

// Picture lock held. The outline and its mirror image cut at a tip pixel; one pixel step on from the last cut
// (the usual case) only the leading pixels are new.
void CTurnSolidPlayer::CutLocked(PixelPoint at) {
  const ToolOutline* outline = current_;
  if (!outline || !bitmap_) return;
  const ColourRef background = TurnColours::background.load();
  const PixelRect picture = bitmap_->Bounds();
  const int x = at.x, y = at.y, my = 2 * axisPixel_.y - y;
  const int dx = x - lastCut_.at.x, dy = y - lastCut_.at.y;
  const bool step = lastCut_.outline == outline && std::abs(dx) <= 1 && std::abs(dy) <= 1;
  auto covers = [&picture](const PixelMask& mask, int px, int py) {
    const PixelRect seen = picture.Offset(-px, -py);
    return seen.Intersected(mask.clip) == seen;
  };
  if (step && covers(outline->primaryArea, x, y) && covers(outline->mirroredArea, x, my)) {
    bitmap_->FillMask(outline->primaryStep[static_cast<std::size_t>(ToolOutline::Neighbour(dx, dy))], x, y,
                      background);
    bitmap_->FillMask(outline->mirroredStep[static_cast<std::size_t>(ToolOutline::Neighbour(dx, -dy))], x, my,
                      background);
  } else {
    FillOutline(outline->primaryArea, outline->primary, outline->primaryBounds, x, y, background, 3);
    FillOutline(outline->mirroredArea, outline->mirrored, outline->mirroredBounds, x, my, background, 3);
  }
  lastCut_ = {outline, at};
  MarkCut(outline, at);
}

// Picture lock held. Everything the outline (and its mirror image) passes on a straight way between two tip
// pixels, as the outline cut at every pixel step between them would leave it: the outline at both ends and the
// band each of its edges sweeps.
void CTurnSolidPlayer::SweepLocked(PixelPoint from, PixelPoint to) {
  const ToolOutline* outline = current_;
  if (!outline || !bitmap_) return;
  const bool fromCut = lastCut_.outline == outline && lastCut_.at == from;
  // A way through cut-away stock only (much of a replay: returns, rapids, passes over what is gone) changes
  // nothing: the picture under the outline and its mirror image at both ends and between them is all background.
  const int ay = 2 * axisPixel_.y;
  const PixelRect primaryWay =
      outline->primaryBounds.Offset(from.x, from.y).United(outline->primaryBounds.Offset(to.x, to.y));
  const PixelRect mirroredWay = outline->mirroredBounds.Offset(from.x, ay - from.y)
                                    .United(outline->mirroredBounds.Offset(to.x, ay - to.y));
  if (bitmap_->IsClear(primaryWay) && bitmap_->IsClear(mirroredWay)) {
    lastCut_ = {outline, to};
    return;
  }
  const long length = std::max(std::labs(static_cast<long>(to.x) - from.x), std::labs(static_cast<long>(to.y) - from.y));
  if (length <= kStepsCutSingly) {
    // A short way is cut pixel step by pixel step: each step fills only the outline's leading pixels.
    const double sx = static_cast<double>(to.x - from.x) / std::max(1L, length),
                 sy = static_cast<double>(to.y - from.y) / std::max(1L, length);
    if (!fromCut) CutLocked(from);
    for (long i = 1; i <= length; ++i)
      CutLocked({static_cast<int>(from.x + sx * static_cast<double>(i)), static_cast<int>(from.y + sy * static_cast<double>(i))});
    return;
  }
  const ColourRef background = TurnColours::background.load();
  MarkCut(outline, from);
  MarkCut(outline, to);
  if (outline->convex) {
    auto hull = [&](const std::vector<PixelPoint>& points, PixelPoint a, PixelPoint b) {
      // A way through cut-away stock only (the most of a replay) changes nothing.
      const PixelRect bounds = (points == outline->primary ? outline->primaryBounds : outline->mirroredBounds);
      if (bitmap_->IsClear(bounds.Offset(a.x, a.y).United(bounds.Offset(b.x, b.y)))) return;
      thread_local std::vector<PixelPoint> both;
      both.clear();
      for (const PixelPoint& p : points) {
        both.push_back({p.x + a.x, p.y + a.y});
        both.push_back({p.x + b.x, p.y + b.y});
      }
      bitmap_->FillConvexArea(ConvexHull(both), background);
    };
    hull(outline->primary, from, to);
    hull(outline->mirrored, {from.x, ay - from.y}, {to.x, ay - to.y});
    lastCut_ = {outline, to};
    return;
  }
  if (!fromCut) CutLocked(from);
  CutLocked(to);
  auto sweep = [&](const std::vector<PixelPoint>& points, PixelPoint a, PixelPoint b) {
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
      const PixelPoint p = points[i], q = points[(i + 1) % n];
      const PixelPoint band[4] = {{p.x + a.x, p.y + a.y}, {q.x + a.x, q.y + a.y}, {q.x + b.x, q.y + b.y},
                                  {p.x + b.x, p.y + b.y}};
      bitmap_->FillPolygonArea(band, background);
    }
  };
  sweep(outline->primary, from, to);
  sweep(outline->mirrored, {from.x, ay - from.y}, {to.x, ay - to.y});
}

// Picture lock held.
void CTurnSolidPlayer::MarkCut(const ToolOutline* outline, PixelPoint tip) {
  if (dirty_.right < dirty_.left || dirty_.primary != outline->primaryBounds) {
    // Another outline's cuts go into the box first.
    const PixelRect before = dirty_.Rect(2 * axisPixel_.y);
    dirty_ = {};
    dirty_.primary = outline->primaryBounds;
    dirty_.mirrored = outline->mirroredBounds;
    if (!before.IsEmpty()) {
      // Kept as a box of tips that holds the earlier rectangle.
      dirty_.Add({before.left - dirty_.primary.left, before.top - dirty_.primary.top});
      dirty_.Add({before.right - dirty_.primary.right, before.bottom - dirty_.primary.bottom});
    }
  }
  dirty_.Add(tip);
}

void CTurnSolidPlayer::SleepUnlocked(int ms, std::unique_lock<std::mutex>& lock) {
  // Within a batch nothing pauses (the picture stays held): the speed changed in the middle of it.
  if (ms <= 0 || batch_) return;
  lock.unlock();
  Sleep(ms);
  lock.lock();
}

std::unique_lock<std::mutex> CTurnSolidPlayer::LockPicture() {
  return batch_ ? std::unique_lock<std::mutex>(pictureLock_, std::defer_lock) : std::unique_lock<std::mutex>(pictureLock_);
}

void CTurnSolidPlayer::BeginBatch() {
  if (batch_) return;
  batchLock_ = std::unique_lock<std::mutex>(pictureLock_);
  batch_ = true;
}

void CTurnSolidPlayer::EndBatch() {
  if (!batch_) return;
  batch_ = false;
  // The showings of the batch are made known once.
  if (showPending_ && bitmap_ && current_) {
    showPending_ = false;
    ShowToolLocked();
  }
  batchLock_.unlock();
}

// --- Moves ---

int CTurnSolidPlayer::MoveTo(const double position[4], int) {
  const WorldPoint target{position[0], position[1]};
  const PixelPoint t = WorldToPixel(target);
  const std::unique_lock<std::mutex> g = LockPicture();
  if (!(t == toolPixel_)) {
    if (toolShown_) DrawToolLocked(false);
    toolPixel_ = t;
    DrawToolLocked(true);
  }
  last_ = target;
  return 1;
}

int CTurnSolidPlayer::FeedMove(const double position[4], int) { return LineTo({position[0], position[1]}, false); }

int CTurnSolidPlayer::RapidMove(const double position[4], int) { return LineTo({position[0], position[1]}, false); }

// The tool goes from its pixel towards the target's in steps of one pixel along the longer direction, shown
// every so many steps (the speed's) with a pause, cutting wherever it passes. Between two showings the cut is
// made in one piece.
int CTurnSolidPlayer::LineTo(WorldPoint target, bool chord) {
  const PixelPoint t = WorldToPixel(target);
  std::unique_lock<std::mutex> lock = LockPicture();
  const PixelPoint p = toolPixel_;
  const double dx = static_cast<double>(t.x) - p.x, dy = static_cast<double>(t.y) - p.y;
  const long n = static_cast<long>(std::max(std::fabs(dx), std::fabs(dy)));
  if (n == 0) {
    last_ = target;
    return 1;
  }
  const double sx = dx / static_cast<double>(n), sy = dy / static_cast<double>(n);
  auto stepPixel = [&](long i) {
    return PixelPoint{static_cast<int>(p.x + sx * static_cast<double>(i)),
                      static_cast<int>(p.y + sy * static_cast<double>(i))};
  };
  const int steps = std::max(1, displaySteps_.load(std::memory_order_relaxed));
  const bool fast = fast_.load(std::memory_order_relaxed);
  // Steps 1 .. n - 1 lead up to the target; the countdown says at which of them the tool is shown. (The speed's
  // values may change meanwhile from the window's thread; a step shown a little early or late does no harm.)
  int countdown = std::max(1, countdown_.load(std::memory_order_relaxed));
  PixelPoint from = p;
  long i = 1;
  while (i < n) {
    const long display = i + countdown - 1;
    if (display >= n) {
      countdown = static_cast<int>(std::max(1L, countdown - (n - i)));
      break;
    }
    const PixelPoint q = stepPixel(display);
    SweepLocked(from, q);
    toolPixel_ = q;
    toolShown_ = false;
    if (!fast) {
      DrawToolLocked(true);
      SleepUnlocked(displayMs_.load(std::memory_order_relaxed), lock);
    }
    countdown = steps;
    from = q;
    i = display + 1;
  }
  if (n > 1) {
    const PixelPoint q = stepPixel(n - 1);
    if (!(q == from)) {
      SweepLocked(from, q);
      toolShown_ = false;
    }
    toolPixel_ = q;
  }
  if (!(toolPixel_ == t)) {
    if (chord || fast) {
      // A chord leaves the tool where it is: the next chord starts there.
      DrawToolLocked(false);
    } else {
      if (toolShown_) DrawToolLocked(false);
      toolPixel_ = t;
      DrawToolLocked(true);
      SleepUnlocked(displayMs_.load(std::memory_order_relaxed), lock);
    }
    countdown = steps;
  }
  countdown_.store(countdown, std::memory_order_relaxed);
  last_ = target;
  return 1;
}

std::vector<WorldPoint> TurnArcPoints(WorldPoint start, const double centre[2], WorldPoint end,
                                      bool counterclockwise) {
  const WorldPoint c{start.x + centre[0], start.y + centre[1]};
  const Vec2 out{-centre[0], -centre[1]}, in{end.x - c.x, end.y - c.y};
  // A whole circle where the engine cut one: the ends meet by the machine's "MinDist".
  const double sweep = ArcSweep(&out, &in, counterclockwise, MachineArcSettings().minDist);
  const double s = counterclockwise ? sweep : -sweep;
  const double step = counterclockwise ? kArcStep : -kArcStep;
  const long k = static_cast<long>(std::ceil(std::fabs(s / step)));
  const double cs = std::cos(step), sn = std::sin(step);
  std::vector<WorldPoint> points;
  points.reserve(static_cast<std::size_t>(std::max(k, 1L)));
  double vx = -centre[0], vy = -centre[1];
  for (long i = 1; i < k; ++i) {
    const double nx = vx * cs - vy * sn;
    vy = vx * sn + vy * cs;
    vx = nx;
    points.push_back({c.x + vx, c.y + vy});
  }
  points.push_back(end);
  return points;
}

int CTurnSolidPlayer::Arc(const double end[4], const double centre[], int, int, int counterclockwise) {
  const std::vector<WorldPoint> points = TurnArcPoints(last_, centre, {end[0], end[1]}, counterclockwise != 0);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) LineTo(points[i], true);
  return LineTo(points.back(), false);
}
