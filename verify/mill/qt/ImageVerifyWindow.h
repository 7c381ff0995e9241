#pragma once
// A verification window without a screen that keeps what the players paint in
// an image of its client size: Paint() of a player draws into it. For the
// tools that write pictures and for tests.

#include <QImage>

#include "verify/mill/HeadlessVerifyWindow.h"

class ImageVerifyWindow : public HeadlessVerifyWindow {
 public:
  ImageVerifyWindow(int width, int height);

  QPaintDevice* PaintDevice(VerifyRect* region) override;
  void PaintPixels(const std::uint32_t* pixels, int width, int height, int stride) override;
  const QImage& Image() const { return image_; }

 private:
  QImage image_;
};
