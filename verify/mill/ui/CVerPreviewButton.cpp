/*
 * Paints the player's picture and turns mouse input into callbacks, leaving the view itself to
 * their owner. A callback may be empty and is tested before the call.
 */
#include "verify/mill/ui/CVerPreviewButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "verify/mill/qt/CCenterLinePlayer.h"

CVerPreviewButton::CVerPreviewButton(QWidget* parent) : QAbstractButton(parent) {
  setObjectName("1048");
  setText("Preview");
  setCursor(Qt::SizeAllCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(160, 120);
}

void CVerPreviewButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), CCenterLinePlayer::BackgroundColour());
  // The background is filled first, so it also shows when no player is set.
  if (player_) player_->DrawTo(&painter);
}

void CVerPreviewButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragging_ = true;
    last_ = event->pos();
  } else if (event->button() == Qt::RightButton && zoomed) {
    zoomed((event->modifiers() & Qt::ShiftModifier) != 0);
  }
}

void CVerPreviewButton::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  if (resized) resized();
}

// Qt delivers the second press of a quick pair as a double click; passed on, it still zooms or
// starts a drag.
void CVerPreviewButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CVerPreviewButton::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint at = event->pos();
  if (dragged) dragged(at.x() - last_.x(), at.y() - last_.y());
  // Moves are reported from the last event, not from the press.
  last_ = at;
}

void CVerPreviewButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}
