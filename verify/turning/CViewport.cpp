/*
 * Keeps one window's world-to-pixel mapping and draws lines through it on whichever surface is
 * current. Until Create has succeeded, conversions return zeros and changes to the mapping do
 * nothing. Drawing is bracketed by a nesting count: the outermost begin selects the pen and lends
 * the surface to the mapping, and the last EndDraw puts the old pen back and takes the surface
 * away. MoveTo and LineTo open a bracket of their own, so they work alone or inside a longer one.
 */
#include "verify/turning/CViewport.h"

CViewport::~CViewport() { FreeWindowMapping(mapping_); }

bool CViewport::Create(TurnDrawWindow* window, const WorldBox& box, int backgroundIndex) {
  PixelRect client = window ? window->ClientRect() : PixelRect{};
  if (client.IsEmpty()) client = {0, 0, 10, 10};
  // The new mapping is made before the old one is freed, so a failed call leaves the viewport as
  // it was.
  WindowMapping* mapping = CreateWindowMapping(1.5, 1, 3, 2, client.Width(), client.Height());
  if (!mapping) return false;
  FreeWindowMapping(mapping_);
  mapping_ = mapping;
  window_ = window;
  SetWindow(box);
  background_ = backgroundIndex & 15;
  colour_ = 0;
  return true;
}

void CViewport::SetWindow(const WorldBox& box) {
  if (mapping_) SetWindowBox(mapping_, box, 1);
}

WorldBox CViewport::GetWindow() const { return mapping_ ? GetWindowBox(mapping_) : WorldBox{}; }

void CViewport::GetSize(double* width, double* height) const {
  if (mapping_) {
    GetWindowSize(mapping_, width, height);
    return;
  }
  if (width) *width = 0;
  if (height) *height = 0;
}

void CViewport::SetSize(double width, double height) {
  if (mapping_) ScaleWindow(mapping_, width, height);
}

void CViewport::Fit(const WorldBox& box, const PixelRect* rect) {
  if (!mapping_) return;
  const PixelRect r = rect ? *rect : (window_ ? window_->ClientRect() : PixelRect{0, 0, 10, 10});
  // A size of 0 would be refused; the mapping takes anything smaller than 5 pixels as 5.
  Recompute(mapping_, r.right > 0 ? r.right : 1, r.bottom > 0 ? r.bottom : 1);
  SetWindow(box);
}

PixelPoint CViewport::WorldToPixel(WorldPoint point) const {
  // The leading :: reaches the mapping's function; without it the name would find this member.
  return mapping_ ? ::WorldToPixel(mapping_, point) : PixelPoint{};
}

WorldPoint CViewport::PixelToWorld(PixelPoint pixel) const {
  return mapping_ ? ::PixelToWorld(mapping_, pixel) : WorldPoint{};
}

PixelRect CViewport::WorldRectToPixels(const WorldBox& box) const {
  const PixelPoint a = WorldToPixel({box.min.x, box.max.y});
  const PixelPoint b = WorldToPixel({box.max.x, box.min.y});
  return {a.x, a.y, b.x, b.y};
}

std::array<double, 8> CViewport::GetMatrix() const {
  return mapping_ ? ::GetMatrix(mapping_) : std::array<double, 8>{};
}

void CViewport::SetMatrix(const std::array<double, 8>& matrix) {
  if (mapping_) ::SetMatrix(mapping_, matrix);
}

void CViewport::ApplyTransform(const WorldTransform& transform) {
  if (mapping_) PostTransform(mapping_, transform);
}

// In monochrome, index 0 is drawn whatever colour was set, and StartDrawing pairs it with
// background 15.
ViewportPen CViewport::PenOf(int index) const {
  return {PaletteColour(monochrome_ ? 0 : index), dotted_};
}

void CViewport::StartDrawing(ViewportDc* dc) {
  dc_ = dc;
  if (!dc_) return;
  dc_->SetBackgroundColour(PaletteColour(monochrome_ ? 15 : background_));
  previousPen_ = dc_->SelectPen(PenOf(colour_));
  if (mapping_) mapping_->dc = dc_;
}

// Only the outermost call fetches a surface. Inside BeginDrawOn the given surface stays current,
// so MoveTo and LineTo draw on it and not on the window.
ViewportDc* CViewport::BeginDraw() {
  if (nesting_ == 0) {
    ViewportDc* dc = window_ ? window_->GetDc() : nullptr;
    ownDc_ = dc != nullptr;
    StartDrawing(dc);
  }
  ++nesting_;
  return dc_;
}

ViewportDc* CViewport::BeginDrawOn(ViewportDc* dc) {
  ownDc_ = false;
  StartDrawing(dc);
  ++nesting_;
  return dc_;
}

void CViewport::EndDraw() {
  if (nesting_ == 0) return;
  // Inner ends only count down; the pen and surface must last until the outermost one.
  if (--nesting_ > 0) return;
  if (dc_) {
    dc_->SelectPen(previousPen_);
    if (ownDc_ && window_) window_->ReleaseDc(dc_);
  }
  ownDc_ = false;
  dc_ = nullptr;
  if (mapping_) mapping_->dc = nullptr;
}

int CViewport::SetColour(int index) {
  const int old = colour_;
  colour_ = index & 15;
  if (dc_) dc_->SelectPen(PenOf(colour_));
  return old;
}

int CViewport::ChooseColour(int index, int flag) const {
  if (flag == 0) return background_;
  // With background 15, index 15 becomes 0, so the line still shows.
  return index == background_ ? 15 - index : index;
}

void CViewport::MoveTo(WorldPoint point) {
  BeginDraw();
  if (mapping_) MapMoveTo(mapping_, point);
  EndDraw();
}

void CViewport::LineTo(WorldPoint point) {
  BeginDraw();
  if (mapping_) MapLineTo(mapping_, point);
  EndDraw();
}

void CViewport::DrawRectOutline(WorldPoint p, WorldPoint q) {
  // The outer bracket holds one surface for all five calls, where each would otherwise get and
  // release its own.
  BeginDraw();
  MoveTo(p);
  LineTo({p.x, q.y});
  LineTo(q);
  LineTo({q.x, p.y});
  LineTo(p);
  EndDraw();
}
