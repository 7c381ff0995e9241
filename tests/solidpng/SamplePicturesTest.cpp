// Each mill sample verified on its machine (resources/samples/NAME.ini) and cut into the solid of its "Verify"
// stock, seen from the default view, is the picture committed beside it (NAME-solid.png) within a small
// tolerance. With WKAV_WRITE_SAMPLE_PICTURES set the pictures are written anew instead.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "tools/solidpng/SolidPicture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(WKAV_SOURCE_DIR) / "resources/samples";

class SamplePicture : public ::testing::TestWithParam<const char*> {};

TEST_P(SamplePicture, IsTheCommittedOne) {
  const std::string name = GetParam();
  SolidPictureRequest request;
  request.input = (kSamples / (name + ".nc")).string();
  request.settings = (kSamples / (name + ".ini")).string();
  request.width = 480;
  request.height = 360;
  const SolidPicture made = MakeSolidPicture(request);
  ASSERT_FALSE(made.picture.isNull()) << made.error;
  EXPECT_TRUE(made.error.empty()) << made.error;
  const QString committed = QString::fromStdString((kSamples / (name + "-solid.png")).string());
  if (std::getenv("WKAV_WRITE_SAMPLE_PICTURES")) {
    ASSERT_TRUE(made.picture.save(committed, "PNG"));
    return;
  }
  const QImage expected(committed);
  ASSERT_FALSE(expected.isNull()) << "no " << committed.toStdString();
  ASSERT_EQ(made.picture.size(), expected.size());
  const QImage a = made.picture.convertToFormat(QImage::Format_RGB32);
  const QImage b = expected.convertToFormat(QImage::Format_RGB32);
  long differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 || std::abs(qBlue(p) - qBlue(q)) > 8)
        ++differing;
    }
  EXPECT_LE(differing, a.width() * a.height() / 200) << "pixels that differ from " << committed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(MillSamples, SamplePicture,
                         ::testing::Values("drill", "island", "pocket", "subprog", "toolchange"));

}  // namespace
