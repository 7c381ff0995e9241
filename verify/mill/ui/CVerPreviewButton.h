#pragma once
// CVerPreviewButton: the live preview of the verification set-up sheet: an
// owner-drawn button that shows its centre-line player's picture (the stock
// box and the tool at its start). Dragging with the left button turns and
// tilts the view; the right button zooms in (with Shift, out).

#include <QAbstractButton>
#include <QPoint>
#include <functional>

#include "verify/mill/CVerifyWindow.h"

class CCenterLinePlayer;

class CVerPreviewButton : public QAbstractButton, public CVerifyWindow {
  Q_OBJECT
 public:
  explicit CVerPreviewButton(QWidget* parent = nullptr);

  void SetPlayer(CCenterLinePlayer* player) { player_ = player; }
  CCenterLinePlayer* Player() const { return player_; }
  bool Dragging() const { return dragging_; }

  // A mouse drag by (dx, dy) pixels; a right click (zoom out with Shift).
  std::function<void(int dx, int dy)> dragged;
  std::function<void(bool out)> zoomed;
  // The preview changed size (its picture is to be drawn again at the new one).
  std::function<void()> resized;

  VerifyRect ClientRect() const override { return {0, 0, width(), height()}; }
  void Invalidate(const VerifyRect*) override { update(); }
  QSize sizeHint() const override { return QSize(220, 170); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  CCenterLinePlayer* player_ = nullptr;
  QPoint last_;
  bool dragging_ = false;
};
