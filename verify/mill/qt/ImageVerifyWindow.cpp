/*
 * Gives players an image to paint on in place of a screen, always offering the whole client area
 * as the region.
 */
#include "verify/mill/qt/ImageVerifyWindow.h"

#include "verify/mill/qt/PaintPixels.h"

ImageVerifyWindow::ImageVerifyWindow(int width, int height)
    : HeadlessVerifyWindow(width, height), image_(width, height, QImage::Format_RGB32) {
  // A new QImage has undefined pixels, so they are set before anything can read them.
  image_.fill(Qt::black);
}

QPaintDevice* ImageVerifyWindow::PaintDevice(VerifyRect* region) {
  if (region) *region = ClientRect();
  return image_.isNull() ? nullptr : &image_;
}

void ImageVerifyWindow::PaintPixels(const std::uint32_t* pixels, int width, int height, int stride) {
  if (!image_.isNull()) PaintPixelsOn(&image_, ClientRect(), pixels, width, height, stride);
}
