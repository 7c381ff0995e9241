#pragma once
// The centre-line player: draws the tool's centre line into an off-screen
// picture of the verification window's size, in a parallel projection of the
// stock seen from the settings' rotation and tilt. Feeds and arcs are solid
// lines, rapids dashed, the stock the visible edges of a box, and the tool a
// vertical marker drawn with exclusive-or at its current position. The window
// gets the picture through Paint; previews through DrawTo.
//
// Every operation that touches the picture takes the player's own lock, so
// the playback thread may draw while the user-interface thread paints. The
// lock is taken after the window's lock, never before it.

#include <QColor>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <array>
#include <memory>
#include <mutex>

#include "core/base/GeomLib.h"
#include "verify/mill/CVerifyPlayer.h"
#include "verify/mill/CVerifyWindow.h"
#include "verify/mill/VerifySetupPlayer.h"

class CenterLinePicture;
class QImage;
class QPainter;

class CCenterLinePlayer : public CVerifyPlayer {
 public:
  enum Pen { kMarkerPen = 0, kFeedPen = 1, kRapidPen = 2, kStockPen = 3 };
  static constexpr double kMarkerHeight = 1.0;  // length units
  static QColor BackgroundColour() { return QColor(64, 128, 128); }

  // The picture is made at each Reset; a test may hand in one that watches
  // the drawing.
  CCenterLinePlayer();
  explicit CCenterLinePlayer(std::unique_ptr<CenterLinePicture> picture);
  ~CCenterLinePlayer() override;

  int SetSetup(const VerifySettings& settings) override;
  // Moves the tool (and its marker) without a line.
  int SetPosition(const double point[3], int mask) override;
  int FeedMove(const double point[3], int mask) override;
  // Without a line, only moving the tool, while show rapids is off.
  int RapidMove(const double point[3], int mask) override;
  // Chords of at most 10 degrees around the plane's centre, drawn at the
  // end's height outside the plane (a helix rises in its first chord).
  int Arc(const double end[3], const double centreOffset[3], int mask, int plane, int direction) override;
  int ToolRecord(int, int, int, double, double, double, double) override { return 1; }
  int DataRecord(int, const std::uint8_t*, unsigned) override { return 1; }
  // Builds the projection, a new picture of the window's client size with the
  // stock box and the marker at the start position, and repaints the window.
  // Without a window or room for the picture nothing is drawn until the next
  // reset.
  int Reset(CVerifyWindow* window) override;
  // Copies the region the window is painting from the picture.
  int Paint() override;
  int Reserved() override { return 1; }
  VerifySetupPlayer& GetPlayerSetup() override { return setup_; }

  // Copies a rectangle (the client area when null) of the picture to the same
  // place of the target.
  void DrawTo(QPainter* target, const QRect* rect = nullptr);

  // The window position of a point under the projection of the last reset.
  // Positions far outside any window are held to +-kPositionLimit (and
  // positions that are not numbers become 0) before they become integers.
  QPoint WindowPosition(const double point[3]) const;
  // The same before it becomes integers.
  QPointF ProjectedPoint(const double point[3]) const;
  static constexpr double kPositionLimit = 1 << 20;
  // The three stock edges (numbered 1..12) that meet at the corner facing
  // away from the viewer.
  static std::array<int, 3> HiddenEdges(double viewTheta, double viewPhi);
  // The stock corner c0..c7 of the settings.
  static std::array<double, 3> StockCorner(const VerifySettings& settings, int corner);

  QImage Picture() const;  // a copy; null when there is none
  std::array<double, 3> ToolPosition() const;
  bool MarkerVisible() const;

 private:
  void DrawStockBox();
  void LineTo(const double point[3], Pen pen, bool suppressed);
  void MoveMarker(const double point[3]);
  void ToggleMarker();
  QPointF ProjectExact(const double point[3]) const;
  QPoint Project(const double point[3]) const;

  mutable std::mutex lock_;
  VerifySetupCLine setup_;
  std::unique_ptr<CenterLinePicture> picture_;
  VerifyRect client_;
  Mat34 projection_{};
  std::array<QPen, 4> pens_;
  bool markerVisible_ = false;
  QPoint markerBase_, markerTop_;
  std::array<double, 3> tool_{0, 0, 0};
  bool markerEnabled_ = true;
  bool boxEnabled_ = true;
};
