#pragma once
// The live preview of the lathes' verification settings sheet (control 1048 "Preview"): it shows the working
// player's picture (stock, chuck and tool as the page's settings have them). Dragging with the left button pans
// the view with the mouse, Esc during a drag puts the view back as it was; the right button shows more of the
// stock (with Shift, less).
//
// The mills' sheet has a preview button of the same name; the lathes' lives in namespace lathe.

#include <QAbstractButton>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>

#include "verify/turning/CTurnSolidPlayer.h"

namespace lathe {

class CVerPreviewButton : public QAbstractButton, public TurnDrawWindow {
  Q_OBJECT
 public:
  explicit CVerPreviewButton(QWidget* parent = nullptr);

  void SetPlayer(CTurnSolidPlayer* player) { player_ = player; }
  CTurnSolidPlayer* Player() const { return player_; }
  bool Dragging() const { return dragging_; }

  // The page's side: a drag began (keep what Esc restores), the view moved by a world offset, Esc ended a
  // drag, a right click (with Shift or without).
  std::function<void()> dragStarted;
  std::function<void(double dz, double dx)> panned;
  std::function<void()> dragCancelled;
  std::function<void(bool shift)> zoomed;
  // The preview changed size (its picture is to be drawn again at the new one).
  std::function<void()> resized;

  PixelRect ClientRect() const override { return {0, 0, width(), height()}; }
  void Invalidate(const PixelRect*) override;
  QSize sizeHint() const override { return QSize(240, 180); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void EndDrag();

  CTurnSolidPlayer* player_ = nullptr;
  std::unique_ptr<PixelCanvas> canvas_;
  QPoint last_;
  QPointer<QWidget> focusBefore_;
  bool dragging_ = false;
};

}  // namespace lathe

// A colour well (the sheet's "Background", "Stock" and "Tool"): a button showing its colour that opens a palette
// of colours to choose from, and "Other..." for any colour.
class TurnColourWell : public QAbstractButton {
  Q_OBJECT
 public:
  TurnColourWell(int id, ColourRef colour, QWidget* parent = nullptr);
  int Id() const { return id_; }
  ColourRef Colour() const { return colour_; }
  void SetColour(ColourRef colour);
  QSize sizeHint() const override { return QSize(64, 24); }

 signals:
  // A colour was chosen (the id and the colour, as the well's message 1125 carries them).
  void colourChosen(int id, ColourRef colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void OpenPalette();

  int id_;
  ColourRef colour_;
};
