#pragma once
// CTurnSolidPlayer: the lathe's verification player. The stock is a filled rectangle in the plane of the spindle
// axis (Z across, X up); the tool is a filled polygon, its outline from the tool library; wherever the tool passes
// its outline is painted in the background colour, and so is its mirror image about the spindle axis, so that
// what remains of the stock is the turned profile in section. The picture lives off screen (PixelCanvas); Paint
// copies it.
//
//   CTurnSolidPlayer player(std::make_unique<TurnVerifySetupSolid>());
//   player.Init(&window);                          // blank stock, tool at its initial position
//   player.SetTool(1, 4, outline, 0x00800000);     // outline: (Z, X) pairs around the tip
//   player.FeedMove(point, 3);                     // cuts along the way, pixel step by pixel step
//
// The speed (TurnSpeedTable) sets how often the tool is shown on its way and how long each showing lasts; in
// fast mode it is never shown and nothing sleeps. Arcs are drawn as 1-degree chords.
//
// Threads: drawing on one thread at a time (the window's lock); Paint from the window's own thread, which may
// come at any time: the picture has a lock of its own. SetFast, SpeedUp and SlowDown may come from the window's
// thread during drawing; a sleeping step wakes at once in fast mode.

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Clock.h"
#include "verify/turning/CDBStock.h"
#include "verify/turning/CTurnVerifyPlayer.h"
#include "verify/turning/PixelCanvas.h"

// A tool's outline in pixels: its points as offsets from the tip's pixel, the same mirrored about the spindle
// axis, their bounds, and the masks drawn from them (exact within their clip around the tip).
struct ToolOutline {
  std::vector<PixelPoint> primary, mirrored;
  PixelRect primaryBounds, mirroredBounds;
  PixelMask primaryInside, primaryEdge, primaryArea, mirroredArea;
  // The area less the area one pixel step back, by the step (Neighbour): a cut one step on from the last one
  // fills only these pixels, the others are background already.
  std::array<PixelMask, 9> primaryStep, mirroredStep;
  // A convex outline sweeps its convex hull at both ends of a straight way.
  bool convex = false;
  static int Neighbour(int dx, int dy) { return (dx + 1) * 3 + (dy + 1); }
};

// The points an arc is drawn through: from start about start + centre to end, one degree apart (the last chord
// shorter), ending with end. Ends that meet by the machine's "MinDist", as the engine takes them, make a full
// circle: 359 chord ends and the end.
std::vector<WorldPoint> TurnArcPoints(WorldPoint start, const double centre[2], WorldPoint end,
                                      bool counterclockwise);

class CTurnSolidPlayer : public CTurnVerifyPlayer {
 public:
  // The settings sheet the user interface brings (none: SettingsDialog does nothing): runs the sheet on a working
  // player and answers 0 cancelled, 1 accepted, 2 accepted with changes that need a redraw.
  using SetupSheet = std::function<int(CTurnSolidPlayer& working, void* parent)>;
  static void SetSetupSheet(SetupSheet sheet);

  explicit CTurnSolidPlayer(std::unique_ptr<TurnVerifySetupSolid> settings = nullptr,
                            plat::Clock* clock = nullptr);
  ~CTurnSolidPlayer() override;

  TurnVerifySetupSolid& SolidSettings() { return static_cast<TurnVerifySetupSolid&>(*settings_); }
  const TurnVerifySetupSolid& SolidSettings() const { return static_cast<const TurnVerifySetupSolid&>(*settings_); }

  int MoveTo(const double position[4], int mask) override;
  int FeedMove(const double position[4], int mask) override;
  int RapidMove(const double position[4], int mask) override;
  int Arc(const double end[4], const double centre[], int mask, int plane, int counterclockwise) override;
  int SetTool(int tool, int count, const double* points, std::uint32_t word) override;
  int Init(TurnDrawWindow* window) override;
  void Paint(PixelCanvas& target, const PixelRect* rect) override;
  PixelPoint WorldToPixel(WorldPoint world) const override;
  WorldPoint PixelToWorld(PixelPoint pixel) const override;
  std::unique_ptr<TurnVerifySetup> CloneSetup() const override;
  int SetSetup(const TurnVerifySetup& settings) override;
  int SettingsDialog(void* parent) override;
  int SerializeSettings(plat::Profile& file, std::string_view section, bool write) override;

  bool CanSpeedUp() const { return settings_->updateSpeed < 100; }
  bool CanSlowDown() const { return settings_->updateSpeed > 0; }
  // The speed up or down by MulDiv(n, 100, 16), within 0..100; 0 when it cannot move.
  int SpeedUp(int n);
  int SlowDown(int n);
  // The settings' steps and milliseconds from the update speed; the step countdown starts again.
  void ApplySpeed();
  void SetFast(bool fast);
  bool IsFast() const { return fast_.load(); }
  // Neither showing the tool with a pause nor sleeping: fast mode, or a speed whose pause is 0.
  bool DrawsWithoutPausing() const { return fast_.load() || displayMs_.load() == 0; }
  // Marks what was drawn since the tool was last shown for painting (fast mode shows no tool to do it).
  void InvalidateDirty();
  // Between these the drawing thread holds the picture for a run of moves (Paint waits for the end): while the
  // player never pauses, a batch of records costs one taking of the lock and one showing of the tool.
  void BeginBatch();
  void EndBatch();

  // The tool a settings sheet's preview shows (the window's current one): its number and outline (X as
  // recorded). ShowPreviewTool sets it as the current tool, after an Init.
  void SetPreviewTool(int tool, std::vector<double> points);
  bool HasPreviewTool() const { return !previewPoints_.empty(); }
  void ShowPreviewTool();

  // For the window and the tests.
  PixelPoint ToolPixel() const { return toolPixel_; }
  PixelPoint AxisPixel() const { return axisPixel_; }
  bool ToolShown() const { return toolShown_; }
  WorldPoint LastPosition() const { return last_; }
  const ToolOutline* CurrentOutline() const { return current_; }
  // A copy of the picture (null before the first Init).
  std::unique_ptr<PixelCanvas> Picture() const;
  PixelRect BitmapRect() const { return bitmapRect_; }
  const CDBStock& Stock() const { return stock_; }

 private:
  int LineTo(WorldPoint target, bool chord);
  // With the picture lock held: the tool shown or cut at its pixel, a cut at a pixel, the cut swept between two.
  void DrawToolLocked(bool show);
  void ShowToolLocked();
  void DrawShownTool(PixelCanvas& target) const;
  void CutLocked(PixelPoint at);
  void SweepLocked(PixelPoint from, PixelPoint to);
  void MarkCut(const ToolOutline* outline, PixelPoint tip);
  void Sleep(int ms);
  void SleepUnlocked(int ms, std::unique_lock<std::mutex>& lock);
  std::unique_lock<std::mutex> LockPicture();
  void DrawStock();
  std::unique_ptr<ToolOutline> BuildOutline(int count, const double* points);
  void FillOutline(const PixelMask& mask, const std::vector<PixelPoint>& points, const PixelRect& bounds, int x,
                   int y, ColourRef colour, int what);

  plat::Clock* clock_;
  PixelRect bitmapRect_;
  bool toolShown_ = false;
  PixelPoint axisPixel_;
  mutable std::mutex pictureLock_;
  // A batch (the drawing thread's only): the lock it holds, and a showing of the tool still to be made known.
  std::unique_lock<std::mutex> batchLock_;
  bool batch_ = false;
  bool showPending_ = false;
  std::unique_ptr<PixelCanvas> bitmap_;
  CDBStock stock_;
  std::map<int, std::unique_ptr<ToolOutline>> outlines_;
  const ToolOutline* current_ = nullptr;
  PixelPoint toolPixel_;
  WorldPoint last_;
  int currentTool_ = -1;
  std::vector<double> currentPoints_;
  int previewTool_ = -1;
  std::vector<double> previewPoints_;
  // The drawing thread's countdown on a line of its own; the speed and fast mode, read by other threads for
  // every record, on another.
  alignas(64) std::atomic<int> countdown_{1};
  alignas(64) std::atomic<int> displaySteps_{1};
  std::atomic<int> displayMs_{0};
  std::atomic<bool> fast_{false};
  // What was cut since the tool was last shown: the tips' pixels cut at, and the outlines that were cut there
  // (their bounds around a tip): kept as a box of tips, so that a cut costs two comparisons.
  struct DirtyTips {
    int left = 0, top = 0, right = -1, bottom = -1;  // right < left: none
    PixelRect primary, mirrored;                     // the outlines' bounds around a tip
    void Add(PixelPoint tip) {
      if (right < left) {
        left = right = tip.x;
        top = bottom = tip.y;
        return;
      }
      left = std::min(left, tip.x), right = std::max(right, tip.x);
      top = std::min(top, tip.y), bottom = std::max(bottom, tip.y);
    }
    // The pixels the cuts can have changed; ay is twice the axis row (the mirror images' tips).
    PixelRect Rect(int ay) const {
      if (right < left) return {};
      const PixelRect p{left + primary.left, top + primary.top, right + primary.right, bottom + primary.bottom};
      const PixelRect m{left + mirrored.left, ay - bottom + mirrored.top, right + mirrored.right,
                        ay - top + mirrored.bottom};
      return p.United(m);
    }
  } dirty_;
  // Where the last cut was (an outline cut there and nothing drawn since).
  struct LastCut {
    const ToolOutline* outline = nullptr;
    PixelPoint at;
  } lastCut_;
  // A sleeping step waits here, so that fast mode wakes it.
  std::mutex sleepLock_;
  std::condition_variable sleepWake_;
};
