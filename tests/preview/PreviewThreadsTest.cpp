#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "preview/PreviewApi.h"

namespace {

namespace fs = std::filesystem;

struct Painted {
  std::vector<std::uint32_t> picture;
  int paints = 0;
};

// The playback thread cuts while the user-interface thread paints: every
// picture handed over is whole, and the last one shows every cut.
TEST(PreviewEngineThreads, PaintingWhileCutting) {
  const fs::path folder = fs::temp_directory_path() / ("preview-threads-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "TESTPREV.PRJ") << "Header=PREVIEW.RVP\nCells=300\n";
  std::ofstream(folder / "PREVIEW.RVP") << "0 24000 0 0 -1 3 2 1\n0 20001 T1 2 0.2 0 0 0 90 0 1 0.2 1 1 0 0 0 0\n";

  Painted painted;
  PreviewWindow window;
  window.host = &painted;
  window.invalidate = [](void*, int, int, int, int) {};
  window.paint = [](void* host, const std::uint32_t* pixels, int width, int height, int stride) {
    auto* p = static_cast<Painted*>(host);
    p->picture.assign(pixels, pixels + (height - 1) * stride / 4 + width);
    ++p->paints;
  };
  PreviewSetViewAngles(-150, 60);
  ASSERT_EQ(PreviewOpen((folder / "TESTPREV.PRJ").c_str(), &window, 320, 240), 0);

  std::atomic<bool> done{false};
  std::atomic<int> refreshes{0};
  std::thread cutting([&] {
    char line[96];
    for (int k = 0; k < 400; ++k) {
      if (k == 200) {
        // Halfway, a refresh begun after these cuts paints them while the rest are cut (a fast engine
        // would otherwise be done before the painting thread's first look).
        const int seen = refreshes.load();
        while (refreshes.load() < seen + 2) std::this_thread::yield();
      }
      std::snprintf(line, sizeof line, "%d 7001 %g %g %g", k + 1, 0.2 + (k * 7 % 26) / 10.0, 0.2 + (k * 3 % 16) / 10.0,
                    -0.02 * (k % 10));
      EXPECT_EQ(PreviewExecuteLine(line), 0);
    }
    done = true;
  });
  while (!done) {
    PreviewRefresh();
    ++refreshes;
  }
  cutting.join();
  PreviewRefresh();
  const std::vector<std::uint32_t> last = painted.picture;
  EXPECT_GT(painted.paints, 1);

  // The same picture drawn afresh after the cuts.
  PreviewSetViewAngles(-150, 60);
  PreviewRefresh();
  EXPECT_EQ(painted.picture, last);
  PreviewClose();
  fs::remove_all(folder);
}

}  // namespace
