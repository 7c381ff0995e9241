#pragma once
// The off-screen picture of the centre-line player: an RGB image with one
// painter open on it for its whole life. Lines are one pixel wide, without
// antialiasing, and leave out their last pixel, as device-context lines do.
// Not locked: the player that owns it serialises every call.

#include <QImage>
#include <QPainter>
#include <QPen>
#include <memory>

class CenterLinePicture {
 public:
  CenterLinePicture() = default;
  virtual ~CenterLinePicture();
  CenterLinePicture(const CenterLinePicture&) = delete;
  CenterLinePicture& operator=(const CenterLinePicture&) = delete;

  // Frees the old picture and makes a new one; false (and no picture) for an
  // empty size or when the memory cannot be had.
  bool Create(int width, int height);
  void Free();
  bool Exists() const { return painter_ != nullptr; }

  void Fill(const QRect& rect, const QColor& colour);
  // Exclusive-or combines the pen's colour with the picture, so that drawing
  // the same line twice restores it.
  virtual void Line(QPoint from, QPoint to, const QPen& pen, bool exclusiveOr);
  // Copies a rectangle of the picture to the same place of the target.
  void CopyTo(QPainter& target, const QRect& rect) const;
  // A copy of the picture (null when there is none).
  QImage Snapshot() const;

 private:
  QImage image_;
  std::unique_ptr<QPainter> painter_;
};
