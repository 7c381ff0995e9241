#pragma once
// What a viewport draws on: a surface with a current pen, a current point and a background colour, in pixels,
// that also fills rectangles and polygons and copies pictures with a transparent colour. The turning
// verification's off-screen picture (PixelCanvas) is one.
//
// Colours are colour references as the settings store them: 0x00BBGGRR.

#include <cstdint>
#include <span>

#include "verify/turning/PixelGeometry.h"

using ColourRef = std::uint32_t;

struct ViewportPen {
  ColourRef colour = 0;
  bool dotted = false;
  bool operator==(const ViewportPen&) const = default;
};

class PixelCanvas;

class ViewportDc {
 public:
  virtual ~ViewportDc() = default;
  // Selects the pen; the pen that was selected comes back.
  virtual ViewportPen SelectPen(ViewportPen pen) = 0;
  virtual void SetBackgroundColour(ColourRef colour) = 0;
  virtual void MoveTo(int x, int y) = 0;
  // A line from the current point to (x, y) with the pen, the end pixel left out (so that joined lines do not
  // draw their corners twice); (x, y) becomes the current point.
  virtual void LineTo(int x, int y) = 0;
  virtual void FillRect(const PixelRect& rect, ColourRef colour) = 0;
  // A filled polygon outlined with a solid pen of its own.
  virtual void Polygon(std::span<const PixelPoint> points, ColourRef brush, ColourRef pen) = 0;
  // Copies a picture to (x, y), leaving the pixels of the transparent colour unchanged.
  virtual void DrawTransparent(const PixelCanvas& picture, int x, int y, ColourRef transparent) = 0;
  // The rectangle drawing reaches.
  virtual PixelRect ClipBox() const = 0;
};
