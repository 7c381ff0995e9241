#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "preview/PreviewApi.h"
#include "preview/PreviewSession.h"

namespace preview {
namespace {

namespace fs = std::filesystem;

// A data folder with a project and the header a control program writes.
class ProjectFolder {
 public:
  explicit ProjectFolder(const std::string& cells = "200") {
    folder_ = fs::temp_directory_path() / ("preview-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
    fs::create_directories(folder_);
    std::ofstream(folder_ / "TESTPREV.PRJ") << "; test\n[Project]\nHeader = PREVIEW.RVP\nCells=" << cells
                                            << "\nCutColor=255,0,0\nStockColor=0,0,255\nBackground=0,255,0\n";
    WriteHeader("0 24000 0 -2 -1 4 2 1");
  }
  ~ProjectFolder() { fs::remove_all(folder_); }

  void WriteHeader(const std::string& stockLine) {
    std::ofstream(folder_ / "PREVIEW.RVP") << "0 24003 0 0 9\n0 24002 0 0 0\n0 24100 1 200\n0 24101 2\n0 24102 10\n"
                                           << stockLine << "\n0 24005 0 0\n"
                                           << "0 20001 T2 1 .05 0 0 0 0 0 2 .05 2 1 0 0 0 0\n0 7000  0.5 -1 0.25\n\n";
  }
  fs::path Project() const { return folder_ / "TESTPREV.PRJ"; }
  const fs::path& Folder() const { return folder_; }

 private:
  static inline int count_ = 0;
  fs::path folder_;
};

// What the engine tells its window.
struct WindowLog {
  std::vector<ScreenRect> invalid;
  std::vector<std::uint32_t> picture;
  int width = 0, height = 0, paints = 0;

  PreviewWindow Window() {
    PreviewWindow w;
    w.host = this;
    w.invalidate = [](void* h, int x, int y, int width, int height) {
      static_cast<WindowLog*>(h)->invalid.push_back({x, y, width, height});
    };
    w.paint = [](void* h, const std::uint32_t* pixels, int width, int height, int stride) {
      auto* log = static_cast<WindowLog*>(h);
      log->width = width, log->height = height, ++log->paints;
      log->picture.clear();
      for (int y = 0; y < height; ++y)
        log->picture.insert(log->picture.end(), pixels + y * stride / 4, pixels + y * stride / 4 + width);
    };
    return w;
  }
  std::uint32_t At(int x, int y) const { return picture[static_cast<std::size_t>(y) * width + x]; }
};

bool Reddish(std::uint32_t c) { return ((c >> 16) & 0xff) > 40 && (c & 0xff) == 0 && ((c >> 8) & 0xff) == 0; }
bool Bluish(std::uint32_t c) { return (c & 0xff) > 40 && ((c >> 16) & 0xff) == 0 && ((c >> 8) & 0xff) == 0; }
constexpr std::uint32_t kGreen = 0xff00ff00;

TEST(PreviewSession, OpensOnTheProjectAndItsHeader) {
  ProjectFolder folder;
  WindowLog log;
  PreviewSession session(log.Window(), 320, 200, -150, 60);
  ASSERT_TRUE(session.Open(folder.Project()));
  EXPECT_TRUE(session.HasStock());
  EXPECT_EQ(session.Field().Nx(), 200);
  EXPECT_EQ(session.Field().Ny(), 100);
  EXPECT_DOUBLE_EQ(session.Field().Top(), 0);
  EXPECT_DOUBLE_EQ(session.Field().Bottom(), -1);
  EXPECT_EQ(session.Tool().kind(), ToolShape::Kind::Flat);
  EXPECT_DOUBLE_EQ(session.Tool().Radius(), 0.025);
  EXPECT_EQ(session.Position(), (Point3{0.5, -1, 0.25}));
  EXPECT_EQ(session.LinesTaken(), 10);
}

TEST(PreviewSession, OpeningFails) {
  ProjectFolder folder;
  PreviewSession noFile({}, 10, 10, 0, 0);
  EXPECT_FALSE(noFile.Open(folder.Folder() / "MISSING.PRJ"));
  fs::remove(folder.Folder() / "PREVIEW.RVP");
  PreviewSession noHeader({}, 10, 10, 0, 0);
  EXPECT_FALSE(noHeader.Open(folder.Project()));
  folder.WriteHeader("0 24001 1 2 3");
  PreviewSession noStock({}, 10, 10, 0, 0);
  EXPECT_FALSE(noStock.Open(folder.Project()));
  folder.WriteHeader("0 24000 0 0 0 0 2 1");
  PreviewSession flatStock({}, 10, 10, 0, 0);
  EXPECT_FALSE(flatStock.Open(folder.Project())) << "a stock without length";
}

TEST(PreviewSession, RecordLinesTakenAndRefused) {
  ProjectFolder folder;
  PreviewSession session({}, 100, 100, 0, 0);
  ASSERT_TRUE(session.Open(folder.Project()));
  const struct {
    const char* line;
    int result;
  } cases[] = {
      {"1 7000 1 -1 0.1", 0},
      {"2 7001 1.5 -1 0.1", 0},
      {"3 7173 2 -1 0.1 2.5 -1 0.1", 0},
      {"4 7182 2 -1 0.1 2.5 -1 0.1", 0},
      {"5 7193 2 -1 0.1 2.5 -1 0.1", 0},
      {"6 20003 T3 3 0.5 0.0625 0 0 90 0 2.25 0.5 2.25 1 0 0 0 0", 0},
      {"7 24102 10", 0},
      {"   ", 0},
      {"", 0},
      {"8 7001 1 2", 1},                       // a number missing
      {"9 7001 1 2 nan", 1},                   // not finite
      {"10 7001 1 2 3x", 1},                   // not a number
      {"11 7174 0 0 0 1 1 1", 1},              // no such direction
      {"12 7162 0 0 0 1 1 1", 1},              // no such plane
      {"13 20003 3 3 0.5 0.06 0 0 90", 1},     // no tool number
      {"14 9999 1 2 3", 1},                    // no such record
      {"x 7001 1 2 3", 1},                     // no sequence number
      {"15 24000 0 0 0 4 -2 1", 1},            // a stock of no width
      {"-16 7001\t1.5 -1\r0.1\n", 0},            // tabs and line ends are blanks; a negative sequence
      {"+17 7001 1 2 3", 1},                   // no plus before a whole number
      {"18 -7001 1 2 3", 1},                   // no such record
      {"123456789012345678901 7001 1 2 3", 1},  // beyond a whole number's range
      {"19 7001\v1 2 3", 1},                   // other control characters are no blanks
      {"1234567 7001 1.5 -1 0.1", 0},          // the longest sequence number read a word at a time
      {"12345678 7001 1.5 -1 0.1", 0},         // and one longer
      {"0020 7001\t1.5 -1 0.1", 0},            // leading zeros
      {"21 7001x 1 2 3", 1},                   // a code must end at a blank
      {"22 70a1 1 2 3", 1},
      {"23x 7001 1 2 3", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(session.Execute(c.line), c.result) << c.line;
  EXPECT_EQ(session.Tool().kind(), ToolShape::Kind::BullNose);
  EXPECT_DOUBLE_EQ(session.Tool().Radius(), 0.25);
  EXPECT_DOUBLE_EQ(session.Tool().Corner(), 0.0625);
}

TEST(PreviewSession, PlacingDoesNotCutMovingDoesAndArcsTurnTheirWay) {
  ProjectFolder folder;
  PreviewSession session({}, 100, 100, 0, 0);
  ASSERT_TRUE(session.Open(folder.Project()));
  auto at = [&](double x, double y) {
    const HeightField& f = session.Field();
    return f.At(static_cast<int>((x - f.X0()) / f.CellX()), static_cast<int>((y - f.Y0()) / f.CellY()));
  };
  ASSERT_EQ(session.Execute("1 20001 T1 1 0.2 0 0 0 90 0 1 0.2 1 1 0 0 0 0"), 0);
  ASSERT_EQ(session.Execute("2 7000 1 -1 -0.2"), 0);
  EXPECT_EQ(at(1, -1), 0) << "placed inside the stock without cutting";
  ASSERT_EQ(session.Execute("3 7001 1.5 -1 -0.2"), 0);
  EXPECT_FLOAT_EQ(at(1.25, -1), -0.2f);
  // Clockwise half circle about (2, -1) from its left: over the top (y above -1).
  ASSERT_EQ(session.Execute("4 7172 2 -1 -0.2 2.5 -1 -0.2"), 0);
  EXPECT_FLOAT_EQ(at(2, -0.5), -0.2f);
  EXPECT_EQ(at(2, -1.5), 0);
  // Clockwise from the right: underneath.
  ASSERT_EQ(session.Execute("5 7001 2.5 -1 -0.3"), 0);
  ASSERT_EQ(session.Execute("6 7172 2 -1 -0.3 1.5 -1 -0.3"), 0);
  EXPECT_FLOAT_EQ(at(2, -1.5), -0.3f);
  // Counter-clockwise from the left, going down: underneath again, halfway down.
  ASSERT_EQ(session.Execute("7 7173 2 -1 -0.3 2.5 -1 -0.4"), 0);
  EXPECT_NEAR(at(2, -1.5), -0.35, 0.02);
  EXPECT_FLOAT_EQ(at(2, -0.5), -0.2f);
  EXPECT_EQ(session.Position(), (Point3{2.5, -1, -0.4}));
}

TEST(PreviewSession, PictureShowsTheCutFromTheViewsSide) {
  ProjectFolder folder;
  WindowLog log;
  // From the top: azimuth -(0 + 90), elevation 0. X to the right, Y up.
  PreviewSession session(log.Window(), 200, 120, -90, 0);
  ASSERT_TRUE(session.Open(folder.Project()));
  ASSERT_EQ(session.Execute("1 20001 T1 1 0.4 0 0 0 90 0 1 0.4 1 1 0 0 0 0"), 0);
  // A slot along the stock's right end and top edge.
  ASSERT_EQ(session.Execute("2 7000 3.6 -1.8 -0.5"), 0);
  ASSERT_EQ(session.Execute("3 7001 3.6 -0.4 -0.5"), 0);
  ASSERT_EQ(session.Execute("4 7001 0.4 -0.4 -0.5"), 0);
  log.invalid.clear();
  ASSERT_EQ(session.Execute("5 7001 0.4 -0.4 -0.7"), 0);
  ASSERT_FALSE(log.invalid.empty());
  for (const ScreenRect& r : log.invalid) {
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.x + r.width, 200);
    EXPECT_LE(r.y + r.height, 120);
  }
  session.Refresh();
  ASSERT_EQ(log.width, 200);
  ASSERT_EQ(log.height, 120);
  // The stock fills 0.9 of the width: 180 pixels for 4 inches, from x 10.
  const auto px = [](double x) { return static_cast<int>(10 + x * 45); };
  const auto py = [](double y) { return static_cast<int>(60 - (y + 1) * 45); };
  EXPECT_EQ(log.At(3, 60), kGreen);
  EXPECT_TRUE(Reddish(log.At(px(3.6), py(-1.0)))) << std::hex << log.At(px(3.6), py(-1.0));
  EXPECT_TRUE(Reddish(log.At(px(2.0), py(-0.4))));
  EXPECT_TRUE(Bluish(log.At(px(2.0), py(-1.5))));
  EXPECT_TRUE(Bluish(log.At(px(0.4), py(-1.5))));

  // From the front (elevation 90) the stock's near side is whole: an uncut face
  // below the background.
  session.SetAngles(-90, 90);
  session.Refresh();
  EXPECT_TRUE(Bluish(log.At(100, 60)));
  EXPECT_EQ(log.At(100, 5), kGreen);
}

TEST(PreviewSession, DrawingOnlyWhatChangedGivesTheWholePicture) {
  ProjectFolder folder;
  WindowLog log;
  PreviewSession session(log.Window(), 240, 180, -150, 60);
  ASSERT_TRUE(session.Open(folder.Project()));
  ASSERT_EQ(session.Execute("1 20001 T1 2 0.3 0 0 0 90 0 1 0.3 1 1 0 0 0 0"), 0);
  session.Refresh();
  char line[96];
  for (int k = 0; k < 60; ++k) {
    std::snprintf(line, sizeof line, "%d 7001 %g %g %g", k + 2, 0.2 + (k * 37 % 36) / 10.0, -1.8 + (k * 11 % 17) / 10.0,
                  -0.05 * (k % 7));
    ASSERT_EQ(session.Execute(line), 0);
    if (k % 9 == 0) session.Refresh();
  }
  session.Refresh();
  const std::vector<std::uint32_t> piecewise = log.picture;
  // The same cuts drawn at once.
  WindowLog whole;
  PreviewSession again(whole.Window(), 240, 180, -150, 60);
  ASSERT_TRUE(again.Open(folder.Project()));
  ASSERT_EQ(again.Execute("1 20001 T1 2 0.3 0 0 0 90 0 1 0.3 1 1 0 0 0 0"), 0);
  for (int k = 0; k < 60; ++k) {
    std::snprintf(line, sizeof line, "%d 7001 %g %g %g", k + 2, 0.2 + (k * 37 % 36) / 10.0, -1.8 + (k * 11 % 17) / 10.0,
                  -0.05 * (k % 7));
    ASSERT_EQ(again.Execute(line), 0);
  }
  again.Refresh();
  EXPECT_EQ(piecewise, whole.picture);
}

TEST(PreviewEngine, EntryPointsNeedAnOpenView) {
  PreviewClose();
  EXPECT_NE(PreviewExecuteLine("1 7001 1 1 1"), 0);
  PreviewRefresh();  // nothing to draw, nothing happens
  ProjectFolder folder;
  WindowLog log;
  const PreviewWindow window = log.Window();
  PreviewSetViewAngles(-150, 60);
  EXPECT_NE(PreviewOpen(nullptr, &window, 100, 80), 0);
  EXPECT_NE(PreviewOpen((folder.Folder() / "NONE.PRJ").c_str(), &window, 100, 80), 0);
  ASSERT_EQ(PreviewOpen(folder.Project().c_str(), &window, 100, 80), 0);
  EXPECT_EQ(PreviewExecuteLine("1 7001 1 -1 -0.5"), 0);
  EXPECT_NE(PreviewExecuteLine(nullptr), 0);
  PreviewRefresh();
  EXPECT_EQ(log.paints, 1);
  EXPECT_EQ(log.width, 100);
  PreviewClose();
  EXPECT_NE(PreviewExecuteLine("2 7001 1 -1 -0.5"), 0);
}

}  // namespace
}  // namespace preview

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "preview/RecordNumber.h"

namespace preview {
namespace {

TEST(PreviewRecordNumber, ReadsWhatStrtodReads) {
  auto check = [](const std::string& text) {
    double ours = 0;
    ASSERT_TRUE(ParseRecordNumber(text.data(), text.data() + text.size(), ours)) << text;
    // Bit for bit: a negative zero stays one.
    const double theirs = std::strtod(text.c_str(), nullptr);
    EXPECT_EQ(std::memcmp(&ours, &theirs, sizeof ours), 0) << text << ": " << ours << " against " << theirs;
    // At the end of a line, fewer than eight characters from it: read from the line's last eight all the same.
    const std::string ended = "1 7001 " + text;
    double atEnd = 0;
    ASSERT_EQ(ReadRecordNumber(ended.data() + 7, ended.data() + ended.size(), atEnd, ended.data()),
              ended.data() + ended.size()) << ended;
    EXPECT_EQ(std::memcmp(&atEnd, &theirs, sizeof atEnd), 0) << ended;
    // Within a line, with characters after it: the number ends where strtod's does.
    for (const char* rest : {" 7001 1.5", "\t-0.25", " 12345678901234567890", "\n"}) {
      const std::string line = text + rest;
      double within = 0;
      const char* stop = ReadRecordNumber(line.data(), line.data() + line.size(), within);
      ASSERT_EQ(stop, line.data() + text.size()) << line;
      EXPECT_EQ(std::memcmp(&within, &theirs, sizeof within), 0) << line;
    }
  };
  for (const char* text : {"0", "-0", "-0.0", "1", "1.", ".05", "-.5", "+2.5", "1e-07", "-1.23457e+06",
                           "123456789012345678901", "1234567890123456789", "9007199254740993", "0.1",
                           "0.30000000000000004", "1e22", "1e23", "1e-22", "1e-23", "4.9e-324",
                           "2.2250738585072014e-308", "0.000000000000000000000000012345", "00000000000000000000001.5",
                           "12345678901234567.89", "-2147.48", "999999", "1.5e+300"})
    check(text);
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> power(-9, 9);
  char text[64];
  for (int k = 0; k < 100000; ++k) {
    const double v = unit(random) * std::pow(10.0, power(random));
    std::snprintf(text, sizeof text, "%g", v);
    check(text);
    std::snprintf(text, sizeof text, "%.17g", v);
    check(text);
  }
  for (const char* bad : {"", "-", ".", "1.2.3", "1e", "1e+", "12x", "inf", "nan", "--1", "1 2"}) {
    double v;
    EXPECT_FALSE(ParseRecordNumber(bad, bad + std::strlen(bad), v)) << bad;
  }
  // Digits and points in every place of a number read a word at a time, with what may follow them.
  for (const char* head : {"", "-", "+"})
    for (const char* digits : {"1", "12", "1234567", "12345678", "123456789", ".", ".5", "5.", "1.234567", "12.34567",
                               "1234567.", "123456.7", "1234567.8", "0.000012", "1.5e-3", "12e4", "7.e1", "1..2"})
      for (const char* tail : {"", " ", " 1", "        ", "x       ", "e+07    ", ".5      ", "\x80\xff    "}) {
        const std::string text = std::string(head) + digits + tail;
        char* end = nullptr;
        const double theirs = std::strtod(text.c_str(), &end);
        double ours = 0;
        const char* stop = ReadRecordNumber(text.data(), text.data() + text.size(), ours);
        if (end == text.c_str()) {
          EXPECT_EQ(stop, nullptr) << text;
          continue;
        }
        ASSERT_EQ(stop, static_cast<const char*>(end)) << text;
        EXPECT_EQ(std::memcmp(&ours, &theirs, sizeof ours), 0) << text;
        // The same after the start of a line, which may be read for a number near its end.
        const std::string line = "9 7001 " + text;
        double inLine = 0;
        const char* at = line.data() + 7;
        EXPECT_EQ(ReadRecordNumber(at, line.data() + line.size(), inLine, line.data()) - at, stop - text.data())
            << text;
        EXPECT_EQ(std::memcmp(&inLine, &theirs, sizeof inLine), 0) << text;
      }
}

// Sequence numbers and codes of up to seven digits ending at a blank are read a word at a time; anything else is
// left to the long way (nullptr), never misread.
TEST(PreviewRecordNumber, ShortWholeNumbersEndAtABlank) {
  const struct {
    const char* text;
    long value;  // -1: left to the long way
  } cases[] = {
      {"7 7001 1", 7},       {"1234567 1 2", 1234567}, {"12345678 1 2", -1}, {"0000042\t1 2", 42},
      {"7001\n0.5 1", 7001}, {"9\r       ", 9},        {"12x 7001 1", -1},   {"-5 7001 1", -1},
      {"+5 7001 1", -1},     {" 5 7001 1", -1},         {"5.5 7001 1", -1},   {"7001", -1},
      {"7001\v1 2 3", -1},   {"7\x80 7001 1", -1},
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    long value = -1;
    const char* stop = ReadShortRecordInteger(text.data(), text.data() + text.size(), value);
    if (c.value < 0) {
      EXPECT_EQ(stop, nullptr) << text;
      continue;
    }
    ASSERT_NE(stop, nullptr) << text;
    EXPECT_EQ(value, c.value) << text;
    EXPECT_EQ(stop - text.data(), static_cast<std::ptrdiff_t>(text.find_first_of(" \t\r\n"))) << text;
  }
}

}  // namespace
}  // namespace preview
