#pragma once
// The mapping of a rectangular world window (program units) onto a window's client area: both axes at one scale,
// world y growing upward, the limiting direction filling the client area up to 2 pixels from its edges and the
// stored window grown in the other direction so that it covers the whole area. Plain functions over one heap
// record, the way the turning verification's drawing code calls them.
//
//   WindowMapping* m = CreateWindowMapping(1.5, 1, 3, 2, 200, 100);
//   SetWindowBox(m, {{-0.1, -0.525}, {2.1, 0.525}}, 1);   // 89.09 pixels per unit across 200 x 100
//   WorldPoint p = PixelToWorld(m, WorldToPixel(m, {0, 0}));
//   FreeWindowMapping(m);
//
// Client sizes below 5 pixels are taken as 5: the 2-pixel border would otherwise leave no room (a scale that is
// infinite or turned round).

#include <array>

#include "verify/turning/PixelGeometry.h"

struct WorldPoint {
  double x = 0, y = 0;
  bool operator==(const WorldPoint&) const = default;
};

// A world rectangle by two corners (any order unless a caller says otherwise).
struct WorldBox {
  WorldPoint min, max;
};

// A transform of world points: x' = m[0][0] x + m[0][1] y + m[0][2], y' likewise with row 1.
using WorldTransform = std::array<std::array<double, 3>, 2>;

class ViewportDc;

struct WindowMapping {
  double forward[2][4] = {};  // rows (a, b, 0, c): normalised = a x + b y + c
  double inverse[3][3] = {};  // rows (p, q, r): world coordinate i = p nx + q ny + r
  double resolution = 0;      // the smallest window extent SetWindowBox accepts
  double centre[3] = {};      // C
  double halfWidth[3] = {};   // U (along world x)
  double halfHeight[3] = {};  // V (along world y)
  double window[4] = {0, 0, 1, 1};  // the normalised window x0, y0, x1, y1
  ViewportDc* dc = nullptr;   // what MoveTo and LineTo draw on (none outside drawing)
  int pixelWidth = 1, pixelHeight = 1;
  double aspect = 1;          // pixel width / pixel height
};

// Pixels farther out than this from the client's corner are taken as this far (sums of two stay within an int).
inline constexpr int kFarthestPixel = 1 << 28;
// The smallest client size the mapping works with.
inline constexpr int kSmallestMappedPixels = 5;

// A new record for a window of the given centre and size on a client of the given pixels; null when a size is 0
// or less.
WindowMapping* CreateWindowMapping(double centreX, double centreY, double width, double height, int pixelWidth,
                                   int pixelHeight);
void FreeWindowMapping(WindowMapping* mapping);
// Takes new client sizes and computes both matrices and the resolution again; false (nothing changed) for a size
// of 0 or less.
bool Recompute(WindowMapping* mapping, int pixelWidth, int pixelHeight);
// The window becomes the box (each extent at least the resolution) times factor, about the box's centre.
void SetWindowBox(WindowMapping* mapping, const WorldBox& box, double factor);
WorldBox GetWindowBox(const WindowMapping* mapping);
void GetWindowSize(const WindowMapping* mapping, double* width, double* height);
// Gives the window a new width and height about its centre; an extent not above the geometry tolerance is left.
void ScaleWindow(WindowMapping* mapping, double width, double height);
PixelPoint WorldToPixel(const WindowMapping* mapping, WorldPoint point);
WorldPoint PixelToWorld(const WindowMapping* mapping, PixelPoint pixel);
// Composes the transform in front of the mapping: world points go through it first.
void PostTransform(WindowMapping* mapping, const WorldTransform& transform);
// (x, y) -> (sx x + (1 - sx) r.x, sy y + (1 - sy) r.y): a scale about r; (1, -1) about the axis mirrors.
WorldTransform MakeScaleAbout(WorldPoint about, double sx, double sy);
std::array<double, 8> GetMatrix(const WindowMapping* mapping);
void SetMatrix(WindowMapping* mapping, const std::array<double, 8>& matrix);
// Drawing in world units on the record's drawing context (nothing without one).
void MapMoveTo(WindowMapping* mapping, WorldPoint point);
void MapLineTo(WindowMapping* mapping, WorldPoint point);
