#pragma once
// What the turning verification's drawing needs of the window it draws for: the size of its client area, a way to
// have part of it painted again, and optionally a surface to draw on directly. The verification window, the
// previews of the set-up sheet and the tests' windows implement it.
//
// Invalidate may be called from any thread (the playback thread draws); it must not wait for the window's own
// thread.

#include "verify/turning/PixelCanvas.h"

class TurnDrawWindow {
 public:
  virtual ~TurnDrawWindow() = default;
  // The client area, (0, 0) at its top left.
  virtual PixelRect ClientRect() const = 0;
  // Marks a rectangle (the whole client area when null) for painting, without erasing it first.
  virtual void Invalidate(const PixelRect* rect) = 0;
  // A surface drawing on the window itself, or null when the window offers none (the viewport then draws
  // nothing outside BeginDrawOn). Given back with ReleaseDc.
  virtual ViewportDc* GetDc() { return nullptr; }
  virtual void ReleaseDc(ViewportDc* dc) { (void)dc; }
};
