#pragma once
// CViewport: the turning verification's 2D world-to-window mapping (WindowMapping.h) for one window, with drawing
// through the mapping in 16 standard colours. Its world window changes by SetWindow (settings, pan, centre),
// SetSize (zoom) and Fit (a resized window); ApplyTransform puts a transform in front of the mapping, such as the
// mirror about the spindle axis.
//
//   CViewport viewport;
//   viewport.Create(&window, {{-0.1, -0.525}, {2.1, 0.525}}, 15);
//   viewport.BeginDrawOn(&bitmap);
//   viewport.SetColour(12);  viewport.DrawRectOutline(a, b);
//   viewport.EndDraw();
//
// One thread at a time uses a viewport (its owner's lock keeps it so).

#include <array>

#include "verify/turning/TurnDrawWindow.h"
#include "verify/turning/WindowMapping.h"

class CViewport {
 public:
  static constexpr int kColours = 16;
  // The 16 standard colours by index: black, dark blue, dark green, dark cyan, dark red, dark magenta, dark
  // yellow, light grey, dark grey, blue, green, cyan, red, magenta, yellow, white.
  static constexpr std::array<ColourRef, kColours> kPalette = {
      0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
      0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  static ColourRef PaletteColour(int index) { return kPalette[static_cast<std::size_t>(index & 15)]; }

  CViewport() = default;
  ~CViewport();
  CViewport(const CViewport&) = delete;
  CViewport& operator=(const CViewport&) = delete;

  // Maps the box onto the window's client area (10 x 10 when it has none) and takes the background colour
  // index; false when the mapping cannot be made.
  bool Create(TurnDrawWindow* window, const WorldBox& box, int backgroundIndex);
  bool IsCreated() const { return mapping_ != nullptr; }
  TurnDrawWindow* Window() const { return window_; }

  void SetWindow(const WorldBox& box);
  WorldBox GetWindow() const;
  void GetSize(double* width, double* height) const;
  void SetSize(double width, double height);
  // The box on the rectangle (the window's client area when null), whose right and bottom are the pixel sizes.
  void Fit(const WorldBox& box, const PixelRect* rect = nullptr);

  PixelPoint WorldToPixel(WorldPoint point) const;
  WorldPoint PixelToWorld(PixelPoint pixel) const;
  // The pixel rectangle of a world box: its lower y gives the rectangle's bottom.
  PixelRect WorldRectToPixels(const WorldBox& box) const;
  std::array<double, 8> GetMatrix() const;
  void SetMatrix(const std::array<double, 8>& matrix);
  void ApplyTransform(const WorldTransform& transform);

  // Drawing: BeginDraw takes the window's surface (nesting), BeginDrawOn a given one; each is ended by EndDraw.
  ViewportDc* BeginDraw();
  ViewportDc* BeginDrawOn(ViewportDc* dc);
  void EndDraw();
  ViewportDc* Dc() const { return dc_; }

  // The previous index comes back; while drawing the index's pen is selected at once.
  int SetColour(int index);
  int Colour() const { return colour_; }
  // Flag 0: the background index; else the index, or 15 - index when it is the background's.
  int ChooseColour(int index, int flag) const;
  int SetColourFor(int index, int flag) { return SetColour(ChooseColour(index, flag)); }
  int BackgroundIndex() const { return background_; }
  void SetBackgroundIndex(int index) { background_ = index & 15; }
  void SetDotted(bool dotted) { dotted_ = dotted; }
  void SetMonochrome(bool monochrome) { monochrome_ = monochrome; }

  void MoveTo(WorldPoint point);
  void LineTo(WorldPoint point);
  void DrawRectOutline(WorldPoint p, WorldPoint q);
  void DrawBox(const WorldBox& box) { DrawRectOutline(box.min, box.max); }

  const WindowMapping* Mapping() const { return mapping_; }

 private:
  ViewportPen PenOf(int index) const;
  void StartDrawing(ViewportDc* dc);

  TurnDrawWindow* window_ = nullptr;
  int nesting_ = 0;
  ViewportPen previousPen_;
  ViewportDc* dc_ = nullptr;
  bool ownDc_ = false;
  int colour_ = 0;
  bool dotted_ = false;
  bool monochrome_ = false;
  WindowMapping* mapping_ = nullptr;
  int background_ = 8;
};
