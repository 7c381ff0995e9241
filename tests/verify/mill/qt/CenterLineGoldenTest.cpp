#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "platform/Profile.h"
#include "verify/mill/qt/DrawRecording.h"

namespace {

const std::string kData = std::string(WKAV_SOURCE_DIR) + "/tests/verify/mill/qt/data/";

// island.ncp is the verification of resources/samples/island.nc on the
// machine of island.ini (arcs passed whole, so the corners are arc records);
// island.png is its reviewed picture at 400 x 300 in the view of island.ini.
TEST(VerifyCenterLineGolden, IslandSampleAsReviewed) {
  const plat::Profile ini(kData + "island.ini");
  VerifySettings settings;
  settings.Read(ini);
  VerifySetupCLine setup;
  setup.Read(ini);
  const DrawnRecording drawn = DrawRecording(kData + "island.ncp", settings, setup, 400, 300);
  ASSERT_TRUE(drawn.error.empty()) << drawn.error;
  EXPECT_EQ(drawn.records, 25);
  const QImage golden(QString::fromStdString(kData + "island.png"));
  ASSERT_FALSE(golden.isNull());
  ASSERT_EQ(drawn.picture.size(), golden.size());
  const QImage a = drawn.picture.convertToFormat(QImage::Format_RGB32);
  const QImage b = golden.convertToFormat(QImage::Format_RGB32);
  long differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++differing;
  EXPECT_LE(differing, a.width() * a.height() / 200) << "pixels that differ from the reviewed picture";
}

}  // namespace
