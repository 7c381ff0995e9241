// ncrun drawing the lathe samples as the lathes' verification window does (--draw): the turned profile in the
// picture is the one worked out by hand from each program, verified or run with the drawing on, and the recording
// kept with --record is the lathe's record stream.
#include "tests/ncrun/NcRunHarness.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/Profile.h"
#include "tests/support/TurnProfile.h"
#include "verify/turning/TurnRecordStream.h"

namespace {

namespace fs = std::filesystem;

const std::string kTurnSampleDir = std::string(WKAV_SOURCE_DIR) + "/resources/samples/";

struct Ppm {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  ColourRef At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
    const unsigned char* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }
};

Ppm ReadPpm(const fs::path& file) {
  Ppm ppm;
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> ppm.width >> ppm.height >> max;
  in.get();
  if (magic != "P6" || ppm.width <= 0 || ppm.height <= 0) return {};
  ppm.rgb.resize(3 * static_cast<std::size_t>(ppm.width) * ppm.height);
  in.read(reinterpret_cast<char*>(ppm.rgb.data()), static_cast<std::streamsize>(ppm.rgb.size()));
  return ppm;
}

void CheckProfile(const TurnSampleProfile& sample, const Ppm& picture) {
  TurnVerifySetup settings;
  settings.Read(plat::Profile(kTurnSampleDir + "lathe.ini"), "Verify");
  const TurnProfile profile([&picture](int x, int y) { return picture.At(x, y); }, picture.width, picture.height,
                            settings, TurnColours::kStock);
  // Three pixels of the 4.0-wide view across 640.
  constexpr double kTolerance = 0.02;
  for (const TurnSampleCheck& check : sample.checks)
    for (int side : {1, -1}) {
      RadiusRuns runs = profile.Runs(check.z, side);
      if (check.first && runs.size() > 1) runs.resize(1);
      std::string text;
      EXPECT_TRUE(TurnProfile::Match(runs, check.runs, kTolerance, text))
          << sample.program << " at Z" << check.z << (side > 0 ? " above" : " below") << " the axis: " << text;
    }
}

TEST(NcRunTurnDrawing, EachSampleLeavesTheProfileWorkedOutFromItsProgram) {
  for (const TurnSampleProfile& sample : TurnSampleProfiles())
    for (const char* mode : {"--verify", "--run"}) {
      SCOPED_TRACE(std::string(sample.program) + " " + mode);
      const fs::path picture = ScratchFile(std::string(sample.program) + ".ppm", "");
      std::vector<std::string> arguments = {"--config", "zorlathe", "--ini", kTurnSampleDir + "lathe.ini", "--draw",
                                            "640x480", "--picture", picture.string(), kTurnSampleDir + sample.program};
      // A run draws as "Verify While Running" does.
      if (std::string(mode) == "--verify") arguments.insert(arguments.begin(), "--verify");
      const NcRunResult r = RunTool(arguments);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      const Ppm ppm = ReadPpm(picture);
      ASSERT_EQ(ppm.width, 640);
      CheckProfile(sample, ppm);
      fs::remove(picture);
    }
}

// The kept recording is the lathe's stream: the reference tool with its outline first, then the moves with X
// negated.
TEST(NcRunTurnDrawing, TheLathesRecordingIsTheirOwnStream) {
  const std::string program = ScratchFile("turn-record.nc", "G20 G90\nG0 Z0.1 X0.5\nG1 Z-0.5 F5\nM2\n");
  const std::string file = ScratchFile("turn-record.ncp", "");
  const NcRunResult r = RunTool({"--config", "kavlathe", "--verify", "--record", file, program});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), turn_stream::ToolRecordSize(4) + 10 + 6);
  EXPECT_EQ(bytes[0], turn_stream::kTurnTool);
  EXPECT_EQ(bytes[3], 4);  // four outline points
  const std::size_t move = turn_stream::ToolRecordSize(4);
  const std::vector<unsigned char> rapid = {0x22, 0x03, 0xA0, 0x86, 0x01, 0x00, 0xE0, 0x5E, 0xF8, 0xFF};
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + move, bytes.begin() + move + 10), rapid);
  const std::vector<unsigned char> feed = {0x11, 0x01, 0xE0, 0x5E, 0xF8, 0xFF};
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + move + 10, bytes.begin() + move + 16), feed);
  fs::remove(program);
  fs::remove(file);
}

}  // namespace
