#pragma once
// One solid view: the project it was opened on, the stock's height field, the
// tool and its place, and the picture. Record lines (see PreviewApi.h) move
// the tool and cut; the window hears of every part of the picture a cut
// changed, and gets the picture on a refresh. The engine's entry points
// serialise the calls, but for a refresh's drawing: it draws from a copy of
// the stock's changed tiles, so that cuts go on meanwhile.
//
// On a stock of more than one band of rows the cuts go to cutting threads
// (BandCutters) in batches, while the caller goes on with the next lines: a
// shaped tool's to threads that cut in bands, a flat tool's to one thread
// that cuts each move whole (see CuttersFor). The
// window hears of the part of the picture a move may change when the move is
// queued, from the caller's thread; everything that reads the stock or the
// picture (a refresh, a new stock, the view's angles, the accessors below)
// first has every queued move cut, so the refresh a window makes for a move
// that came alone shows it.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "preview/BandCutters.h"
#include "preview/QueuedCut.h"

#include "preview/HeightField.h"
#include "preview/PreviewApi.h"
#include "preview/PreviewProject.h"
#include "preview/SolidView.h"
#include "preview/SweptCut.h"
#include "preview/ToolShape.h"

namespace preview {

class PreviewSession {
 public:
  // The window may be left empty (no callbacks).
  PreviewSession(const PreviewWindow& window, int width, int height, double azimuth, double elevation);
  ~PreviewSession();
  PreviewSession(const PreviewSession&) = delete;
  PreviewSession& operator=(const PreviewSession&) = delete;

  // The cutting threads the session may use (before Open): 0 cuts on the
  // caller's thread; by default BandCutters::Automatic().
  void SetCutThreads(int threads) { cutThreads_ = threads; }

  // Reads the project and runs its header; false when either cannot be read,
  // a header line is refused, or no stock was made.
  bool Open(const std::filesystem::path& projectFile);
  // 0 when the line was taken (see PreviewApi.h), else 1.
  int Execute(std::string_view line);
  void SetAngles(double azimuth, double elevation);
  // Draws what changed and hands the picture to the window. release (when
  // given) runs once the changes are taken over for drawing: the engine gives
  // its lock back there, and until the refresh returns only the cuts may come
  // in (the view's size and angles wait for the drawing).
  void Refresh(const std::function<void()>& release = {});
  // Returns once a refresh drawing on another thread is done: after the
  // closing the window hears nothing more.
  void WaitForDrawing() { std::lock_guard<std::mutex> g(drawing_); }

  // The stock and the view with every queued move cut.
  const HeightField& Field() {
    Drain();
    return field_;
  }
  const SolidView& View() {
    Drain();
    return view_;
  }
  const ToolShape& Tool() const { return tool_; }
  const Point3& Position() const { return position_; }
  bool HasStock() const { return hasStock_; }
  // Lines taken since the opening (header lines too).
  long LinesTaken() const { return lines_; }

 private:
  void Changed(const CellRect& cells);
  void InvalidateAll();
  void Cut(const QueuedCut& cut);
  // The threads that cut the tool's moves; nullptr: the caller cuts them.
  BandCutters* CuttersFor(const ToolShape& tool);
  // The cells a queued cut may lower; empty where it stays above the stock.
  CellRect Reach(const QueuedCut& cut) const;
  // Hands the queued moves to the cutters as a batch.
  void Send();
  // Takes in what the batches out did, oldest first: those cut, and waits
  // for the oldest or for all as asked.
  enum class Await { kNone, kOldest, kAll };
  void Collect(Await await);
  // Every queued move cut and taken in.
  void Drain();

  PreviewWindow window_;
  PreviewProject project_;
  HeightField field_;
  SolidView view_;
  ToolShape tool_;
  Point3 position_{0, 0, 0};
  bool hasStock_ = false;
  long lines_ = 0;
  HeightField picture_;        // the stock as the picture is drawn from
  CellRect sincePicture_;      // cells cut since picture_ was brought up to date
  bool pictureWhole_ = true;   // a new stock: picture_ takes it whole
  std::mutex drawing_;         // one refresh at a time; the view's geometry waits for it
  static constexpr std::size_t kBatchMoves = 2048;  // moves of a batch
  int cutThreads_ = -1;        // -1: BandCutters::Automatic()
  std::unique_ptr<BandCutters> cutters_;  // started with the first stock of more than one band
  std::unique_ptr<BandCutters> lineCutter_;  // one thread for a flat tool's moves, started with the first
  bool noLineCutter_ = false;  // its thread would not start: flat moves are cut here
  BandCutters* active_ = nullptr;  // the one of the two that the queued moves and those out belong to
  CutBatch queued_;            // moves waiting for the cutters
  int queuedTool_ = -1;        // tool_ in queued_.tools, -1 when not yet there
  CellRect announced_;         // cells the window heard of since the last refresh
  BandCutters::Outcome outcome_;  // kept for its rectangles' room
};

}  // namespace preview
