#pragma once
// One solid view: the project it was opened on, the stock's height field, the
// tool and its place, and the picture. Record lines (see PreviewApi.h) move
// the tool and cut; the window hears of every part of the picture a cut
// changed, and gets the picture on a refresh. The engine's entry points
// serialise the calls, but for a refresh's drawing: it draws from a copy of
// the stock's changed tiles, so that cuts go on meanwhile.

#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>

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

  const HeightField& Field() const { return field_; }
  const SolidView& View() const { return view_; }
  const ToolShape& Tool() const { return tool_; }
  const Point3& Position() const { return position_; }
  bool HasStock() const { return hasStock_; }
  // Lines taken since the opening (header lines too).
  long LinesTaken() const { return lines_; }

 private:
  void Changed(const CellRect& cells);
  void InvalidateAll();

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
};

}  // namespace preview
