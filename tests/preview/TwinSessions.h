#pragma once
// Two solid views fed the same record lines: one cutting on the caller's
// thread, one handing its cuts to cutting threads. Whatever the lines, both
// stocks must end cell for cell the same to the last bit, with the same
// counts, the same pictures at every refresh, and the threaded view must
// have told its window of every part the other one told its window of.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "preview/PreviewSession.h"

namespace preview::testing {

// A window that keeps its picture and the pixels it was told to paint since
// the last refresh.
struct TwinWindow {
  static constexpr int kWidth = 320, kHeight = 240;
  std::vector<std::uint8_t> told = std::vector<std::uint8_t>(kWidth * kHeight, 0);
  std::vector<std::uint32_t> picture;

  PreviewWindow Window() {
    PreviewWindow w;
    w.host = this;
    w.invalidate = [](void* h, int x, int y, int width, int height) {
      auto* self = static_cast<TwinWindow*>(h);
      for (int v = std::max(0, y); v < std::min(kHeight, y + height); ++v)
        for (int u = std::max(0, x); u < std::min(kWidth, x + width); ++u) self->told[v * kWidth + u] = 1;
    };
    w.paint = [](void* h, const std::uint32_t* pixels, int width, int height, int stride) {
      auto* self = static_cast<TwinWindow*>(h);
      self->picture.clear();
      for (int y = 0; y < height; ++y)
        self->picture.insert(self->picture.end(), pixels + y * stride / 4, pixels + y * stride / 4 + width);
    };
    return w;
  }
};

class TwinSessions {
 public:
  explicit TwinSessions(int threads)
      : serial_(serialWindow_.Window(), TwinWindow::kWidth, TwinWindow::kHeight, -150, 60),
        threaded_(threadedWindow_.Window(), TwinWindow::kWidth, TwinWindow::kHeight, -150, 60) {
    serial_.SetCutThreads(0);
    threaded_.SetCutThreads(threads);
  }

  bool Open(const std::filesystem::path& project) {
    const bool a = serial_.Open(project), b = threaded_.Open(project);
    EXPECT_EQ(a, b);
    return a && b;
  }

  void Execute(std::string_view line) {
    const int a = serial_.Execute(line), b = threaded_.Execute(line);
    if (a != b) ADD_FAILURE() << "taken differently: " << line;
    ++lines_;
  }

  void SetAngles(double azimuth, double elevation) {
    serial_.SetAngles(azimuth, elevation);
    threaded_.SetAngles(azimuth, elevation);
  }

  // Refreshes both after checking that the threaded window heard of every
  // pixel the serial one did; the pictures must be the same.
  void Refresh() {
    long untold = 0;
    for (std::size_t k = 0; k < serialWindow_.told.size(); ++k)
      untold += serialWindow_.told[k] && !threadedWindow_.told[k];
    EXPECT_EQ(untold, 0) << "pixels the threaded window was not told of, after line " << lines_;
    std::fill(serialWindow_.told.begin(), serialWindow_.told.end(), 0);
    std::fill(threadedWindow_.told.begin(), threadedWindow_.told.end(), 0);
    serial_.Refresh();
    threaded_.Refresh();
    EXPECT_TRUE(serialWindow_.picture == threadedWindow_.picture) << "pictures differ after line " << lines_;
  }

  // Every cell to the bit, and the counts of cells lowered and looked at.
  void ExpectSameStock() {
    const HeightField& a = serial_.Field();
    const HeightField& b = threaded_.Field();
    ASSERT_EQ(a.Nx(), b.Nx());
    ASSERT_EQ(a.Ny(), b.Ny());
    long different = 0, lowered = 0;
    for (int j = 0; j < a.Ny(); ++j)
      for (int i = 0; i < a.Nx(); ++i) {
        different += std::bit_cast<std::uint32_t>(a.At(i, j)) != std::bit_cast<std::uint32_t>(b.At(i, j));
        lowered += a.At(i, j) < static_cast<float>(a.Top());
      }
    EXPECT_EQ(different, 0);
    EXPECT_GT(lowered, 0) << "the lines cut nothing: the comparison shows nothing";
    EXPECT_EQ(a.CellsLowered(), b.CellsLowered());
    EXPECT_EQ(a.CellsVisited(), b.CellsVisited());
  }

  PreviewSession& Threaded() { return threaded_; }

 private:
  TwinWindow serialWindow_, threadedWindow_;
  PreviewSession serial_, threaded_;
  long lines_ = 0;
};

}  // namespace preview::testing
