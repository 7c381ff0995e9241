#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/ProgramTolerance.h"
#include "tests/verify/mill/RecordedArc.h"
#include "verify/mill/CSolidPlayer.h"
#include "verify/mill/CVerifyWindow.h"
#include "verify/mill/SolidEngine.h"

namespace {

namespace fs = std::filesystem;

// An engine that keeps what it is told.
struct FakeEngine {
  static inline std::vector<std::string> lines;
  static inline std::vector<std::string> calls;
  static inline int openResult = 0;
  static inline int executeResult = 0;
  static inline bool executeThrows = false;
  static inline PreviewWindow window{};

  static SolidEngineFunctions Functions() {
    SolidEngineFunctions f;
    f.open = [](const char* project, const PreviewWindow* w, int width, int height) {
      window = *w;
      calls.push_back("open " + std::string(project) + " " + std::to_string(width) + "x" + std::to_string(height));
      return openResult;
    };
    f.close = [] { calls.push_back("close"); };
    f.refresh = [] {
      calls.push_back("refresh");
      static const std::uint32_t pixels[2] = {0xff112233, 0xff445566};
      window.invalidate(window.host, 1, 2, 3, 4);
      window.paint(window.host, pixels, 2, 1, 8);
    };
    f.setViewAngles = [](float a, float b) {
      std::ostringstream s;
      s << "angles " << a << " " << b;
      calls.push_back(s.str());
    };
    f.execute = [](const char* line) {
      if (executeThrows) throw std::runtime_error("engine fault");
      lines.push_back(line);
      return executeResult;
    };
    return f;
  }
  static void Clear() {
    lines.clear(), calls.clear();
    openResult = executeResult = 0;
    executeThrows = false;
  }
};

class TestWindow : public CVerifyWindow {
 public:
  VerifyRect ClientRect() const override { return {0, 0, 320, 200}; }
  void Invalidate(const VerifyRect* rect) override { invalid.push_back(rect ? *rect : VerifyRect{}); }
  void PaintPixels(const std::uint32_t* pixels, int width, int, int) override {
    painted.assign(pixels, pixels + width);
  }
  std::vector<VerifyRect> invalid;
  std::vector<std::uint32_t> painted;
};

class SolidPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("solid-player-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    FakeEngine::Clear();
    SolidEngine::UseFunctions(&functions);
    settings.stockOrigin = {1, -2, 0.5};
    settings.stockDim = {3, 2, 1.5};
    settings.initToolPos = {0.25, -0.5, 1};
    settings.viewTheta = 30;
    settings.viewPhi = 45;
  }
  void TearDown() override {
    SolidEngine::UseFunctions(nullptr);
    SolidEngine::SetLibraryPath("");
    fs::remove_all(folder);
  }
  // The record lines sent since the last reset, without their sequence numbers.
  std::vector<std::string> Sent(std::size_t from = 1) const {
    std::vector<std::string> out;
    for (std::size_t k = from; k < FakeEngine::lines.size(); ++k) {
      const std::string& l = FakeEngine::lines[k];
      out.push_back(l.substr(l.find(' ') + 1));
    }
    return out;
  }
  int ResetPlayer(CSolidPlayer& player) {
    player.SetSetup(settings);
    player.SetTool(3, 3, 2, 0.5, 2.25, 0.0625, 90);
    return player.Reset(&window);
  }

  SolidEngineFunctions functions = FakeEngine::Functions();
  fs::path folder;
  VerifySettings settings;
  TestWindow window;
};

TEST_F(SolidPlayerTest, ResetWritesTheHeaderAndOpensAViewWithTheTool) {
  const fs::path before = fs::current_path();
  CSolidPlayer player(folder);
  ASSERT_EQ(ResetPlayer(player), 1);
  EXPECT_TRUE(player.IsReady());
  EXPECT_FALSE(player.Changed());
  EXPECT_EQ(fs::current_path(), before) << "absolute paths, no change of folder";

  std::ifstream header(folder / "PREVIEW.RVP", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(header)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "0 24003 0 0 9\n"
            "0 24002 0 0 0\n"
            "0 24100 1 200\n"
            "0 24101 2\n"
            "0 24102 10\n"
            "0 24000 1 -2 -1 3 2 1.5\n"
            "0 24005 0 0\n"
            "0 20001 T2 1 .05 0 0 0 0 0 2 .05 2 1 0 0 0 0\n"
            "0 7000  0.25 -0.5 1\n"
            "\n");
  ASSERT_EQ(FakeEngine::calls.size(), 2u);
  EXPECT_EQ(FakeEngine::calls[0], "angles -120 45");
  EXPECT_EQ(FakeEngine::calls[1], "open " + (folder / "TESTPREV.PRJ").string() + " 320x200");
  // The Part's example tool: bull nose 0.5 with corner 0.0625, angle 90, length 2.25.
  ASSERT_EQ(FakeEngine::lines.size(), 1u);
  EXPECT_EQ(FakeEngine::lines[0], "1 20003 T3 3 0.5 0.0625 0 0 90 0 2.25 0.5 2.25 1 0 0 0 0");

  // Sequence numbers go on, and start again at every reset (the old view closed).
  const double p[3] = {1, 2, 3};
  EXPECT_EQ(player.FeedMove(p, 7), 1);
  EXPECT_EQ(FakeEngine::lines.back(), "2 7001 1 2 3");
  ASSERT_EQ(ResetPlayer(player), 1);
  EXPECT_EQ(FakeEngine::calls[2], "close");
  EXPECT_EQ(FakeEngine::lines.back().substr(0, 8), "1 20003 ");
}

TEST_F(SolidPlayerTest, MovesAndRapidsAreTheSameLine) {
  CSolidPlayer player(folder);
  ASSERT_EQ(ResetPlayer(player), 1);
  const double a[3] = {1.5, -0.25, 0.125}, b[3] = {2, 1e-7, -1234567};
  EXPECT_EQ(player.SetPosition(a, 7), 1);
  EXPECT_EQ(player.RapidMove(b, 1), 1);
  EXPECT_EQ(player.FeedMove(a, 4), 1);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"7000 1.5 -0.25 0.125", "7001 2 1e-07 -1.23457e+06",
                                              "7001 1.5 -0.25 0.125"}));
}

TEST_F(SolidPlayerTest, ArcLinesAndHowTheyAreSplit) {
  struct Case {
    const char* name;
    double start[3], end[3], offset[3];
    int plane, direction;
    std::vector<std::string> lines;
  } cases[] = {
      {"full circle XY, as two halves", {1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, 0, 1,
       {"7173 0 0 0 -1 0 0", "7173 0 0 0 1 0 0"}},
      {"full circle XY clockwise, raised", {0, 2, 5}, {0, 2, 5}, {0, -1, 0}, 0, 0,
       {"7172 0 1 5 0 0 5", "7172 0 1 5 0 2 5"}},
      {"quarter XY, one line", {1, 0, 0}, {0, 1, -0.5}, {-1, 0, 0}, 0, 1, {"7173 0 0 0 0 1 -0.5"}},
      // YZ counter-clockwise (d 1) from +Y round over the top to -Y: no crossing inside.
      {"half YZ over the top", {0, 1, 0}, {0, -1, 0}, {0, -1, 0}, 2, 1, {"7193 0 0 0 0 -1 0"}},
      // Three quarters from the top (+Z) round by -Y and below to +Y: cut at -Y.
      {"three quarters YZ below the centre", {0, 0, 1}, {0, 1, 0}, {0, 0, -1}, 2, 1,
       {"7193 0 0 0 0 -1 0", "7193 0 0 0 0 1 0"}},
      // ZX runs counter-clockwise in X and Z with d 0: from +X over the top to -X.
      {"half ZX over the top", {1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, 1, 0, {"7182 0 0 0 -1 0 0"}},
      // A full circle in ZX from the bottom: cut at both crossings.
      {"full circle ZX", {0, 3, -1}, {0, 3, -1}, {0, 0, 1}, 1, 1,
       {"7183 0 3 0 -1 3 0", "7183 0 3 0 1 3 0", "7183 0 3 0 0 3 -1"}},
      // A thousandth of an inch of a circle of radius 20 (arc-fitted programs hold such arcs): its directions lie
      // closer than the tolerance, its ends do not; one line, no circle.
      {"a hair of a large ZX circle", {20, 0, 0}, {20 * std::cos(5e-5), 0, 20 * std::sin(5e-5)}, {-20, 0, 0}, 1, 0,
       {"7182 0 0 0 20 0 0.001"}},
  };
  const ProgramTolerance tolerance;
  for (const Case& c : cases) {
    CSolidPlayer player(folder);
    ASSERT_EQ(ResetPlayer(player), 1);
    player.SetPosition(c.start, 7);
    const std::size_t from = FakeEngine::lines.size();
    EXPECT_EQ(player.Arc(c.end, c.offset, 7, c.plane, c.direction), 1) << c.name;
    std::vector<std::string> got;
    for (std::size_t k = from; k < FakeEngine::lines.size(); ++k)
      got.push_back(FakeEngine::lines[k].substr(FakeEngine::lines[k].find(' ') + 1));
    EXPECT_EQ(got, c.lines) << c.name;
  }
}

// The engine cuts an arc whose ends lie farther apart than the machine's "MinDist" (0.0001) as the short arc it is,
// also within the geometry tolerance (0.0003); recorded and replayed, it reaches the solid engine as one arc line
// to its end, in each plane. Ends closer than "MinDist" meet: a whole circle (two halves in XY, cut at the centre's
// height in ZX and YZ).
TEST_F(SolidPlayerTest, ARecordedArcIsAWholeCircleOnlyWhereTheEngineCutOne) {
  const ProgramTolerance tolerance;
  const double centre[3] = {0.25, -0.5, 0.125};
  for (const int plane : {0, 1, 2}) {
    for (const double apart : {0.0002, 0.00005}) {
      SCOPED_TRACE("plane " + std::to_string(plane) + ", ends " + std::to_string(apart) + " apart");
      const TestArc arc = ArcAbout(plane, centre, 0.5, 30, apart / 0.5);
      CSolidPlayer player(folder);
      ASSERT_EQ(ResetPlayer(player), 1);
      const std::size_t from = FakeEngine::lines.size() + 1;  // after the move to the start
      ASSERT_TRUE(PlayRecordedArc(player, (folder / "VERIFY.NCP").string(), arc));
      const std::vector<std::string> lines = Sent(from);
      if (apart > 0.0001) {
        EXPECT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        if (lines.empty()) continue;
        char end[64];
        std::snprintf(end, sizeof end, " %g %g %g", std::trunc(arc.end[0] * 1e6) / 1e6,
                      std::trunc(arc.end[1] * 1e6) / 1e6, std::trunc(arc.end[2] * 1e6) / 1e6);
        EXPECT_EQ(lines.back().substr(lines.back().size() - std::strlen(end)), end);
      } else {
        EXPECT_EQ(lines.size(), plane == 0 ? 2u : 3u) << ::testing::PrintToString(lines);
      }
    }
  }
}

TEST_F(SolidPlayerTest, NothingReachesAnEngineThatIsNotThere) {
  // No library where it is looked for.
  SolidEngine::UseFunctions(nullptr);
  SolidEngine::SetLibraryPath((folder / "libpreview.so").string());
  CSolidPlayer missing(folder);
  EXPECT_EQ(ResetPlayer(missing), 0);
  EXPECT_EQ(missing.LastFailure(), CSolidPlayer::Failure::kEngineMissing);
  EXPECT_TRUE(missing.IsReady());
  const double p[3] = {1, 1, 1}, o[3] = {1, 0, 0};
  EXPECT_EQ(missing.FeedMove(p, 7), 0);
  EXPECT_EQ(missing.Arc(p, o, 7, 0, 1), 0);
  EXPECT_EQ(missing.ToolRecord(1, 1, 0, 1, 1, 0, 90), 0);
  EXPECT_EQ(missing.Paint(), 1);

  // An engine that does not open: no line, no refresh.
  SolidEngine::UseFunctions(&functions);
  FakeEngine::openResult = 3;
  CSolidPlayer refused(folder);
  EXPECT_EQ(ResetPlayer(refused), 0);
  EXPECT_EQ(refused.LastFailure(), CSolidPlayer::Failure::kViewNotOpened);
  EXPECT_EQ(refused.FeedMove(p, 7), 0);
  refused.Paint();
  EXPECT_TRUE(FakeEngine::lines.empty());
  EXPECT_EQ(std::count(FakeEngine::calls.begin(), FakeEngine::calls.end(), "refresh"), 0);

  // A header that cannot be written.
  FakeEngine::openResult = 0;
  CSolidPlayer nowhere(folder / "no such folder");
  EXPECT_EQ(ResetPlayer(nowhere), 0);
  EXPECT_EQ(nowhere.LastFailure(), CSolidPlayer::Failure::kHeader);
}

TEST_F(SolidPlayerTest, RefusedOrFailingLinesReturnZero) {
  CSolidPlayer player(folder);
  ASSERT_EQ(ResetPlayer(player), 1);
  const double p[3] = {1, 1, 1};
  FakeEngine::executeResult = 1;
  EXPECT_EQ(player.FeedMove(p, 7), 0);
  FakeEngine::executeResult = 0;
  FakeEngine::executeThrows = true;
  EXPECT_EQ(player.RapidMove(p, 7), 0);
  FakeEngine::executeThrows = false;
  EXPECT_EQ(player.FeedMove(p, 7), 1);
}

TEST_F(SolidPlayerTest, PaintHasTheEngineDrawIntoTheWindow) {
  CSolidPlayer player(folder);
  ASSERT_EQ(ResetPlayer(player), 1);
  EXPECT_EQ(player.Paint(), 1);
  EXPECT_EQ(FakeEngine::calls.back(), "refresh");
  ASSERT_EQ(window.invalid.size(), 1u);
  EXPECT_EQ(window.invalid[0], (VerifyRect{1, 2, 4, 6}));
  EXPECT_EQ(window.painted, (std::vector<std::uint32_t>{0xff112233, 0xff445566}));
}

}  // namespace

namespace {

// The player over the engine library itself, as the programs load it.
TEST(SolidPlayerWithEngine, CutsAndDrawsThroughTheLibrary) {
  const fs::path folder = fs::temp_directory_path() / ("solid-engine-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/TESTPREV.PRJ", folder / "TESTPREV.PRJ",
                fs::copy_options::overwrite_existing);
  SolidEngine::SetLibraryPath(WKAV_PREVIEW_LIBRARY);
  struct Window : TestWindow {
    void PaintPixels(const std::uint32_t* pixels, int width, int height, int stride) override {
      picture.clear();
      for (int y = 0; y < height; ++y) picture.insert(picture.end(), pixels + y * stride / 4, pixels + y * stride / 4 + width);
    }
    std::vector<std::uint32_t> picture;
  } window;
  {
    CSolidPlayer player(folder);
    VerifySettings settings;  // a 3 x 2 x 1.5 stock with its top at 0
    settings.stockOrigin = {0, 0, 0};
    player.SetSetup(settings);
    player.SetTool(1, 1, 0, 0.5, 2, 0, 90);
    ASSERT_EQ(player.Reset(&window), 1);
    EXPECT_TRUE(SolidEngine::Loaded());
    const double a[3] = {0.5, 1, 0.1}, b[3] = {0.5, 1, -0.5}, c[3] = {2.5, 1, -0.5};
    EXPECT_EQ(player.RapidMove(a, 7), 1);
    EXPECT_EQ(player.FeedMove(b, 4), 1);
    EXPECT_EQ(player.FeedMove(c, 1), 1);
    EXPECT_FALSE(window.invalid.empty());
    player.Paint();
    ASSERT_EQ(window.picture.size(), 320u * 200u);
    // The project's cut colour (230, 192, 104), lit: more red than blue.
    const long cut = std::count_if(window.picture.begin(), window.picture.end(), [](std::uint32_t p) {
      return ((p >> 16) & 0xff) > 2 * (p & 0xff) && ((p >> 16) & 0xff) > 60;
    });
    EXPECT_GT(cut, 500);
  }
  EXPECT_FALSE(SolidEngine::Loaded()) << "freed with the player";
  SolidEngine::SetLibraryPath("");
  fs::remove_all(folder);
}

}  // namespace
