/*
 * Draws a raw pixel buffer on a paint device, limited to the region.
 */
#include "verify/mill/qt/PaintPixels.h"

#include <QImage>
#include <QPainter>

void PaintPixelsOn(QPaintDevice* device, const VerifyRect& region, const std::uint32_t* pixels, int width, int height,
                   int stride) {
  if (!device || !pixels || width <= 0 || height <= 0) return;
  // Wraps the caller's pixels without copying them, so they must stay valid until the drawing is
  // done. The stride is in bytes.
  const QImage picture(reinterpret_cast<const uchar*>(pixels), width, height, stride, QImage::Format_RGB32);
  QPainter painter(device);
  const QRect r(region.left, region.top, region.Width(), region.Height());
  painter.drawImage(r, picture, r);
}
