/*
 * Checks that the verification settings survive the trip through an ini file. Each test gets a
 * fixture with its own temporary path, and most fill that file with text or through Write, then
 * Read it into a settings object and compare fields. Out-of-range, malformed and missing values
 * are covered, as are writes that cannot succeed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/Profile.h"
#include "verify/mill/VerifySettings.h"
#include "verify/mill/VerifySetupPlayer.h"

namespace fs = std::filesystem;

namespace {

class VerifySettingsFile : public ::testing::Test {
 protected:
  // Removing a file that was never created is not an error, so tests that write nothing can share
  // this.
  void TearDown() override { fs::remove(path_); }
  plat::Profile With(const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the Profile opens the path.
    std::ofstream(path_) << text;
    return plat::Profile(path_);
  }
  // The process id keeps test processes running side by side off each other's file.
  const fs::path path_ =
      fs::temp_directory_path() / ("wkav_verify_settings_" + std::to_string(::getpid()) + ".ini");
};

TEST_F(VerifySettingsFile, ViewAnglesComeBackInTheirRanges) {
  struct Case {
    const char* theta;
    const char* phi;
    // Theta wraps into 0 up to but excluding 360 (725 - 720 = 5), while phi is clamped to 0..180.
    // Non-finite text gives the default 60. Adding 360 to -1e-20 rounds to exactly 360, which must
    // still come back as 0.
    double wantTheta, wantPhi;
  } const cases[] = {
      {"30", "45", 30, 45},       {"-30", "-5", 330, 0},   {"725", "200", 5, 180}, {"360", "180", 0, 180},
      {"nan", "inf", 60, 60},     {"-inf", "nan", 60, 60}, {"-1e-20", "90", 0, 90},
  };
  for (const Case& c : cases) {
    VerifySettings s;
    s.Read(With(std::string("[Verify]\nViewTheta=") + c.theta + "\nViewPhi=" + c.phi + "\n"));
    EXPECT_EQ(s.viewTheta, c.wantTheta) << c.theta;
    EXPECT_EQ(s.viewPhi, c.wantPhi) << c.phi;
  }
}

TEST_F(VerifySettingsFile, MissingOrMalformedValuesTakeTheirDefaults) {
  VerifySettings s;
  // Values set beforehand show that Read overwrites with defaults instead of keeping what was
  // there.
  s.stockDim = {9, 9, 9};
  s.speedIndex = 1;
  // One bad or absent component rejects the whole vector, but text after a complete third number
  // is ignored.
  s.Read(With("[Verify]\nStockDim=1,2\nStockOrigin=1,nan,3\nInitToolPos=0.5,-1,2 extra\nViewScale=-3\n"));
  const VerifySettings d;
  EXPECT_EQ(s.stockDim, d.stockDim);
  EXPECT_EQ(s.stockOrigin, d.stockOrigin);
  EXPECT_EQ(s.initToolPos, (VerifySettings::Vec3{0.5, -1, 2}));
  EXPECT_EQ(s.viewOrigin, d.viewOrigin);
  EXPECT_EQ(s.viewScale, -3);  // the scale has no bound
  EXPECT_EQ(s.speedIndex, d.speedIndex);
  EXPECT_EQ(s.playerType, d.playerType);
}

TEST_F(VerifySettingsFile, WrittenSettingsReadBack) {
  plat::Profile file = With("");
  VerifySettings s;
  s.stockOrigin = {-1, 2.5, 0};
  s.stockDim = {4, 3, 0.75};
  s.spacerDim = {0, 0, 0.5};
  s.initToolPos = {0, 0, 1};
  s.viewTheta = 120;
  s.viewPhi = 30;
  s.viewOrigin = {100, 90, 1};
  s.viewScale = 20;
  s.playerType = 2;
  s.viewScaleRelative = 0.5;
  s.speedIndex = 12;
  ASSERT_TRUE(s.Write(file));
  VerifySettings back;
  // A new Profile on the same path, so the values come from what was written.
  back.Read(plat::Profile(path_));
  EXPECT_EQ(back.stockOrigin, s.stockOrigin);
  EXPECT_EQ(back.stockDim, s.stockDim);
  EXPECT_EQ(back.spacerDim, s.spacerDim);
  EXPECT_EQ(back.initToolPos, s.initToolPos);
  EXPECT_EQ(back.viewTheta, 120);
  EXPECT_EQ(back.viewPhi, 30);
  EXPECT_EQ(back.viewOrigin, s.viewOrigin);
  EXPECT_EQ(back.viewScale, 20);
  EXPECT_EQ(back.playerType, 2);
  EXPECT_EQ(back.viewScaleRelative, 0.5);
  EXPECT_EQ(back.speedIndex, 12);
  EXPECT_EQ(file.GetString("Verify", "StockDim"), "4,3,0.75");

  VerifySetupCLine cline;
  cline.showRapid = false;
  cline.autoRefresh = false;
  cline.updateSpeed = 3;
  ASSERT_TRUE(cline.Write(file));
  VerifySetupCLine clineBack;
  clineBack.Read(plat::Profile(path_));
  EXPECT_TRUE(clineBack.showTool);
  EXPECT_FALSE(clineBack.showRapid);
  EXPECT_FALSE(clineBack.autoRefresh);
  EXPECT_EQ(clineBack.updateSpeed, 3);
  EXPECT_EQ(file.GetString("VerifyCLine", "AutoRefresh"), "0");
  // The solid player's settings have their own section.
  VerifySetupSolid solid;
  // A shared section would give false and 3 here, as just written for the other player.
  solid.Read(plat::Profile(path_));
  EXPECT_TRUE(solid.autoRefresh);
  EXPECT_EQ(solid.updateSpeed, 10);
}

TEST_F(VerifySettingsFile, AWriteThatFailsIsReported) {
  // The parent folder does not exist, so the file cannot be created.
  plat::Profile nowhere(path_ / "no-such-folder" / "settings.ini");
  EXPECT_FALSE(VerifySettings().Write(nowhere));
  EXPECT_FALSE(VerifySetupCLine().Write(nowhere));
}

}  // namespace
