#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TwinSessions.h"
#include "preview/PreviewApi.h"
#include "preview/PreviewEngine.h"

namespace preview::testing {
namespace {

namespace fs = std::filesystem;

// A project over a 4 x 3 stock of 400 x 300 cells: three bands of rows.
class ThreeBandProject {
 public:
  ThreeBandProject() {
    folder_ = fs::temp_directory_path() / ("cut-threads-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
    fs::create_directories(folder_);
    std::ofstream(folder_ / "TESTPREV.PRJ") << "Header=PREVIEW.RVP\nCells=400\n";
    std::ofstream(folder_ / "PREVIEW.RVP") << "0 24000 0 0 -1 4 3 1\n0 20001 T1 1 0.25 0 0 0 0\n0 7000 0 0 0.5\n";
  }
  ~ThreeBandProject() { fs::remove_all(folder_); }
  fs::path Project() const { return folder_ / "TESTPREV.PRJ"; }

 private:
  static inline int count_ = 0;
  fs::path folder_;
};

// Record lines of every kind the engine cuts, in a mixed order that crosses
// the bands' borders all the time: straight moves at every depth (some above
// the stock, some beyond its sides), ramps and plunges, arcs in the three
// planes both ways, helices, full circles, arcs whose end lies off their
// circle, and every tool shape changing between them.
class MixedLines {
 public:
  std::string Next() {
    char line[200];
    const long n = ++sequence_;
    const int kind = static_cast<int>(Uniform(0, 10));
    if (kind == 0) {
      static const char* const kTools[] = {"1 0.25 0 0 0 0", "2 0.3 0 0 0 0", "3 0.4 0.1 0 0 0", "4 0.2 0 0 0 30",
                                           "2 0.06 0 0 0 0"};
      std::snprintf(line, sizeof line, "%ld 20001 T1 %s", n, kTools[static_cast<int>(Uniform(0, 5))]);
      return line;
    }
    if (kind <= 4) {
      Point3 to{Uniform(-0.3, 4.3), Uniform(-0.3, 3.3), Uniform(-1.2, 0.2)};
      if (kind == 4) to = {at_[0] + Uniform(-0.05, 0.05), at_[1] + Uniform(-0.05, 0.05), at_[2]};  // a short step
      std::snprintf(line, sizeof line, "%ld 7001 %.6f %.6f %.6f", n, to[0], to[1], to[2]);
      at_ = to;
      return line;
    }
    // An arc: plane 0 XY (most), 1 ZX, 2 YZ; axes a and b in the plane.
    const int plane = kind <= 7 ? 0 : kind - 7;
    static constexpr int kAxes[3][2] = {{0, 1}, {2, 0}, {1, 2}};
    const int a = kAxes[plane % 3][0], b = kAxes[plane % 3][1];
    const bool ccw = Uniform(0, 1) < 0.5;
    const double radius = Uniform(0.02, 0.9), startAngle = Uniform(0, 6.283), sweep = Uniform(0.1, 6.0);
    Point3 centre = at_;
    centre[a] -= radius * std::cos(startAngle), centre[b] -= radius * std::sin(startAngle);
    Point3 to = at_;
    const double end = startAngle + (ccw ? sweep : -sweep);
    to[a] = centre[a] + radius * std::cos(end), to[b] = centre[b] + radius * std::sin(end);
    const int n3 = 3 - a - b;
    if (Uniform(0, 1) < 0.3) to[n3] += Uniform(-0.3, 0.3);  // a helix
    if (Uniform(0, 1) < 0.1) to = at_;                      // a full circle
    if (Uniform(0, 1) < 0.1) to[a] += 0.003;                // an end off the circle
    std::snprintf(line, sizeof line, "%ld 71%d%d %.6f %.6f %.6f %.6f %.6f %.6f", n, 7 + plane, ccw ? 3 : 2, centre[0],
                  centre[1], centre[2], to[0], to[1], to[2]);
    at_ = to;
    return line;
  }

 private:
  double Uniform(double lo, double hi) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + (hi - lo) * static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }
  std::uint64_t state_ = 12345;
  long sequence_ = 0;
  Point3 at_{0, 0, 0.5};
};

// However many threads cut (fewer than the bands, as many, more), the stock,
// the counts, the pictures at every refresh and what the window hears are
// those of one thread cutting, through tool changes, a turned view and a new
// stock of another size on the way.
TEST(PreviewCutThreads, CutsAsOneThreadCutsThem) {
  for (int threads : {1, 2, 4}) {
    SCOPED_TRACE(threads);
    ThreeBandProject project;
    TwinSessions twins(threads);
    ASSERT_TRUE(twins.Open(project.Project()));
    MixedLines lines;
    for (int k = 1; k <= 1000; ++k) {
      twins.Execute(lines.Next());
      if (k % 97 == 0) twins.Refresh();
      if (k == 450) twins.SetAngles(-120, 40);
      if (k == 700) twins.Execute("0 24000 -0.5 0 -1.5 4.5 4 1.5");
    }
    twins.Refresh();
    twins.ExpectSameStock();
  }
}

// Many batches out at once (no refresh drains them), first spread over every
// band, then for a long while all in one band and its border, then spread
// again: whichever thread takes a band's batch, the band's cuts come in their
// order and no two threads cut one band together.
TEST(PreviewCutThreads, BatchesQueuedDeepCutAsOneThreadCutsThem) {
  for (int threads : {2, 5}) {
    SCOPED_TRACE(threads);
    ThreeBandProject project;
    TwinSessions twins(threads);
    ASSERT_TRUE(twins.Open(project.Project()));
    twins.Execute("0 20001 T1 2 0.3 0 0 0 0");
    MixedLines lines;
    for (int k = 0; k < 3000; ++k) twins.Execute(lines.Next());
    // Short steps back and forth across the border of the first two bands
    // (rows 128: y = 1.28), at three depths.
    long n = 0;
    for (int k = 0; k < 8000; ++k) {
      const double x = 0.5 + 3.0 * (k % 400) / 400.0, y = 1.2 + 0.16 * ((k / 400) % 2), z = -0.1 - 0.05 * (k % 3);
      char line[100];
      std::snprintf(line, sizeof line, "%ld 7001 %.4f %.4f %.4f", ++n, x, y, z);
      twins.Execute(line);
    }
    for (int k = 0; k < 1000; ++k) twins.Execute(lines.Next());
    twins.Refresh();
    twins.ExpectSameStock();
  }
}

// A move that comes alone (a slow replay) is on the next picture, and its
// window heard of it before anyone asked for a picture.
TEST(PreviewCutThreads, AMoveAloneIsToldOfAndDrawnAtOnce) {
  ThreeBandProject project;
  TwinWindow window;
  PreviewSession session(window.Window(), TwinWindow::kWidth, TwinWindow::kHeight, -150, 60);
  session.SetCutThreads(2);
  ASSERT_TRUE(session.Open(project.Project()));
  session.Refresh();
  const std::vector<std::uint32_t> before = window.picture;
  std::fill(window.told.begin(), window.told.end(), 0);
  ASSERT_EQ(session.Execute("1 7001 3.5 2.5 -0.5"), 0);
  long told = 0;
  for (std::uint8_t t : window.told) told += t;
  EXPECT_GT(told, 1000);
  session.Refresh();
  long changed = 0;
  for (std::size_t k = 0; k < before.size(); ++k) changed += before[k] != window.picture[k];
  EXPECT_GT(changed, 100);
}

// The engine's calls from two threads while cuts are out: lines from one,
// refreshes, figures and angles from another, then closing with cuts queued.
TEST(PreviewCutThreads, EngineCallsWhileCutsAreOut) {
  ThreeBandProject project;
  PreviewWindow window{};
  ASSERT_EQ(PreviewOpen(project.Project().c_str(), &window, 320, 240), 0);
  std::atomic<bool> done{false};
  std::thread cutting([&] {
    MixedLines lines;
    for (int k = 0; k < 3000; ++k) PreviewExecuteLine(lines.Next().c_str());
    done = true;
  });
  int refreshes = 0;
  while (!done) {
    PreviewRefresh();
    if (++refreshes % 5 == 0) PreviewSetViewAngles(-150 + refreshes % 30, 60);
    EXPECT_TRUE(CurrentFigures().open);
  }
  cutting.join();
  MixedLines more;
  for (int k = 0; k < 200; ++k) PreviewExecuteLine(more.Next().c_str());
  PreviewClose();
  EXPECT_FALSE(CurrentFigures().open);
}

}  // namespace
}  // namespace preview::testing
