#pragma once
// A picture that keeps every line it is asked to draw, and a window of a
// fixed size that keeps what it is asked to repaint.

#include <QImage>
#include <vector>

#include "verify/mill/CVerifyWindow.h"
#include "verify/mill/qt/CCenterLinePlayer.h"
#include "verify/mill/qt/CenterLinePicture.h"

struct DrawnLine {
  QPoint from, to;
  QColor colour;
  Qt::PenStyle style;
  bool exclusiveOr;
};

class RecordingPicture : public CenterLinePicture {
 public:
  explicit RecordingPicture(std::vector<DrawnLine>* lines) : lines_(lines) {}
  void Line(QPoint from, QPoint to, const QPen& pen, bool exclusiveOr) override {
    lines_->push_back({from, to, pen.color(), pen.style(), exclusiveOr});
    CenterLinePicture::Line(from, to, pen, exclusiveOr);
  }

 private:
  std::vector<DrawnLine>* lines_;
};

class TestWindow : public CVerifyWindow {
 public:
  TestWindow(int width, int height) : client_{0, 0, width, height} {}
  VerifyRect ClientRect() const override { return client_; }
  void Invalidate(const VerifyRect* rect) override {
    if (rect)
      invalidated.push_back(*rect);
    else
      ++wholeInvalidations;
  }
  QPaintDevice* PaintDevice(VerifyRect* region) override {
    if (!painting) return nullptr;
    *region = paintRegion;
    return &screen;
  }

  VerifyRect client_;
  std::vector<VerifyRect> invalidated;
  int wholeInvalidations = 0;
  bool painting = false;
  VerifyRect paintRegion;
  QImage screen;
};

// The default settings with the stock's top corner at program zero, where the tool starts.
inline VerifySettings StockAtZero() {
  VerifySettings s;
  s.stockOrigin = {0, 0, 0};
  return s;
}

// A player over a recording picture, reset on a window with the settings.
struct RecordedPlayer {
  explicit RecordedPlayer(const VerifySettings& settings = StockAtZero(), int width = 200, int height = 160)
      : window(width, height), player(std::make_unique<RecordingPicture>(&lines)) {
    player.SetSetup(settings);
  }
  void Reset() {
    player.Reset(&window);
    lines.clear();
    window.invalidated.clear();
  }
  // The solid lines drawn with the feed pen.
  std::vector<DrawnLine> FeedLines() const {
    std::vector<DrawnLine> out;
    for (const DrawnLine& l : lines)
      if (!l.exclusiveOr && l.colour == QColor(0, 200, 200)) out.push_back(l);
    return out;
  }
  std::vector<DrawnLine> lines;
  TestWindow window;
  CCenterLinePlayer player;
};
