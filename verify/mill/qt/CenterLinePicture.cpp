/*
 * Keeps one image and one painter on it, made together by Create() and dropped together by Free(),
 * so that painter_ alone tells whether there is a picture. Without one, the drawing and copying
 * calls do nothing.
 */
#include "verify/mill/qt/CenterLinePicture.h"

CenterLinePicture::~CenterLinePicture() { Free(); }

bool CenterLinePicture::Create(int width, int height) {
  Free();
  if (width <= 0 || height <= 0) return false;
  // Exclusive-or drawing needs a 32-bit RGB image.
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return false;
  image_ = std::move(image);
  painter_ = std::make_unique<QPainter>();
  // The painter is opened on the member, after the move, because it keeps a pointer to its device.
  if (!painter_->begin(&image_)) {
    painter_.reset();
    image_ = QImage();
    return false;
  }
  painter_->setRenderHint(QPainter::Antialiasing, false);
  return true;
}

void CenterLinePicture::Free() {
  // The painter has to end before its image is replaced.
  if (painter_) painter_->end();
  painter_.reset();
  image_ = QImage();
}

void CenterLinePicture::Fill(const QRect& rect, const QColor& colour) {
  if (!painter_) return;
  painter_->setCompositionMode(QPainter::CompositionMode_Source);
  painter_->fillRect(rect, colour);
}

void CenterLinePicture::Line(QPoint from, QPoint to, const QPen& pen, bool exclusiveOr) {
  if (!painter_) return;
  // Set for every line, as Fill() and the previous line may have left another mode.
  painter_->setCompositionMode(exclusiveOr ? QPainter::RasterOp_SourceXorDestination
                                           : QPainter::CompositionMode_SourceOver);
  painter_->setPen(pen);
  painter_->drawLine(from, to);
}

void CenterLinePicture::CopyTo(QPainter& target, const QRect& rect) const {
  if (!painter_) return;
  target.drawImage(rect, image_, rect);
}

// copy() makes separate pixels, so later drawing does not alter the result.
QImage CenterLinePicture::Snapshot() const { return painter_ ? image_.copy() : QImage(); }
