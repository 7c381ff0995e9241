#pragma once
// Points and rectangles in a window's pixels, (0, 0) at the top left of its client area: what the window mapping
// maps world points to and what a viewport's drawing surface draws with.

#include <algorithm>

// A pixel of the client area.
struct PixelPoint {
  int x = 0, y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// A pixel rectangle; right and bottom lie just outside it.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  PixelRect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  // The smallest rectangle holding both (an empty one adds nothing).
  PixelRect United(const PixelRect& o) const {
    if (o.IsEmpty()) return *this;
    if (IsEmpty()) return o;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
  }
  PixelRect Intersected(const PixelRect& o) const {
    PixelRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    return r.IsEmpty() ? PixelRect{} : r;
  }
  bool operator==(const PixelRect&) const = default;
};
