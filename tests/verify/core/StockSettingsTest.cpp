/*
 * Checks how stock and spacer sizes and their upper limits are read from an INI. The file holds
 * inches, and a flag asks for metres instead. Each test writes its own text to one scratch file
 * and reads it through a new Profile, so a later Write() is seen by the next Profile made.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Profile.h"
#include "verify/StockSettings.h"

namespace {

namespace fs = std::filesystem;

class StockSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = fs::temp_directory_path() / ("stock-settings-" + std::to_string(::getpid()) + ".ini");
    // Clears what an earlier run may have left, since the first check needs a missing file.
    fs::remove(file);
  }
  void TearDown() override { fs::remove(file); }
  void Write(const std::string& text) { std::ofstream(file) << text; }
  fs::path file;
};

TEST_F(StockSettingsTest, StockAndSpacerInInchesOrMetres) {
  ProfileVector stock, spacer;
  // A new machine's stock: aluminium grey.
  EXPECT_EQ(ReadStockSettings(plat::Profile(file), stock, spacer, false), 0xC0C0C0);
  EXPECT_EQ(stock, (ProfileVector{3, 2, 1.5}));
  EXPECT_EQ(spacer, (ProfileVector{0, 0, 0}));
  Write("[Verify]\nStockDim=4,-1,2\nSpacerDim=0.5,0.5,0.25\nColor=6345465\n");
  EXPECT_EQ(ReadStockSettings(plat::Profile(file), stock, spacer, true), 6345465);
  // 4 inches are 0.1016 metres.
  EXPECT_DOUBLE_EQ(stock[0], 4 * 0.0254);
  EXPECT_EQ(stock[1], 0) << "a negative size held at 0";
  EXPECT_DOUBLE_EQ(spacer[2], 0.25 * 0.0254);
  // The 4 alone would read, but one bad part drops the whole vector.
  Write("[Verify]\nStockDim=4,abc\n");
  ReadStockSettings(plat::Profile(file), stock, spacer, false);
  EXPECT_EQ(stock, (ProfileVector{3, 2, 1.5})) << "a malformed vector takes the default";
}

// The limit keys end in the vise type, so type 2 reads StockDimMax2. An argument of -1 stands for
// the type stored as ViseType.
TEST_F(StockSettingsTest, LimitsByEditionAndViseType) {
  Write("[Graphic]\nViseType=2\nStockDimMax2=6,4,3\nSpacerDimMax2=6,4,1\nStockDimMax1=5,5,5\n"
        "StockDimMax-1=7,7,7\n[Verify]\nSpacerColor=99\n");
  const plat::Profile ini(file);
  ProfileVector stock, spacer;
  // Without the machine cell: 20 everywhere, never converted.
  EXPECT_EQ(ReadStockLimits(ini, 0, stock, spacer, 1, true), 0);
  EXPECT_EQ(stock, (ProfileVector{20, 20, 20}));
  EXPECT_EQ(spacer, (ProfileVector{20, 20, 20}));
  // The stored vise type, in inches.
  EXPECT_EQ(ReadStockLimits(ini, 1, stock, spacer, -1, false), 0);
  EXPECT_EQ(stock, (ProfileVector{6, 4, 3}));
  EXPECT_EQ(spacer, (ProfileVector{6, 4, 1}));
  // A type given, in metres; a type without limits keeps the 20s.
  EXPECT_EQ(ReadStockLimits(ini, 1, stock, spacer, 1, true), 99);
  EXPECT_DOUBLE_EQ(stock[1], 5 * 0.0254);
  // The fallback is converted too: 20 inches are 0.508 metres.
  EXPECT_DOUBLE_EQ(spacer[0], 20 * 0.0254);
  // Without a stored type -1 reads the "-1" keys.
  Write("[Graphic]\nStockDimMax-1=7,7,7\n");
  ReadStockLimits(plat::Profile(file), 1, stock, spacer, -1, false);
  EXPECT_EQ(stock, (ProfileVector{7, 7, 7}));
}

}  // namespace
