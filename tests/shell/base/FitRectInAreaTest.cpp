/*
 * Checks how a kept window rectangle is brought onto a screen's work area. A table of rectangles
 * runs against one fixed area: each is shifted only as far as needed and shrunk only where it is
 * larger than the area. A separate test covers an area that is empty.
 */
#include "shell/base/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QRect>

#include <ostream>
#include <string>

namespace {

// A 1024 x 768 screen's work area below a panel 30 pixels high, where a window kept on a 1280 x 1024 screen comes back.
const QRect kSmallArea(0, 30, 1024, 738);

struct FitCase {
    const char* name;  // what the kept rectangle is
    QRect kept;
    QRect fitted;
};
// GoogleTest finds this by argument type and prints the name instead of the raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitRectInArea : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRectInArea, LiesWhollyOnTheAreaMovedTheLeast)
{
    const FitCase& c = GetParam();
    // The leading "::" selects the function; the plain name would mean the fixture class here.
    EXPECT_EQ(::FitRectInArea(c.kept, kSmallArea), c.fitted) << c.name;
}

// The right edge is 1024 and the bottom edge 30 + 738 = 768, so a 400 x 300 window beyond both
// lands at 1024 - 400 = 624 and 768 - 300 = 468. Case names become test names and may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, FitRectInArea,
    ::testing::Values(
        FitCase{"OnTheAreaStays", QRect(100, 200, 800, 500), QRect(100, 200, 800, 500)},
        FitCase{"FillingTheAreaStays", kSmallArea, kSmallArea},
        FitCase{"TheLargeScreensWholeWindowBecomesTheArea", QRect(1, 22, 1278, 999), kSmallArea},
        FitCase{"BeyondTheRightAndBottomComesBackWhole", QRect(900, 700, 400, 300), QRect(624, 468, 400, 300)},
        FitCase{"AboveTheAreaComesDown", QRect(-10, 0, 400, 300), QRect(0, 30, 400, 300)},
        FitCase{"TooWideOnlyKeepsItsTopAndHeight", QRect(300, 100, 1200, 400), QRect(0, 100, 1024, 400)},
        FitCase{"TooHighMovedAcrossKeepsItsWidth", QRect(900, 10, 300, 900), QRect(724, 30, 300, 738)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitRectInArea, AnEmptyAreaLeavesTheRectangle)
{
    EXPECT_EQ(::FitRectInArea(QRect(5, 6, 70, 80), QRect()), QRect(5, 6, 70, 80));
}

}  // namespace
