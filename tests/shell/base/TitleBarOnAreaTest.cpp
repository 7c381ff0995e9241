/*
 * Each case pairs a frame with the corner TitleBarOnArea must return, and one parameterised test
 * checks them all against the same area and title height. Only the place is compared, as the
 * function returns no size.
 */
#include "shell/base/WindowFrame.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>

#include <ostream>
#include <string>

namespace {

// A screen's work area of 1280 x 1024 below a panel 30 pixels high; frames with a title bar 20 pixels deep.
const QRect kArea(0, 30, 1280, 994);
constexpr int kTitle = 20;

struct Case {
    // Also the test's name suffix, so it must be unique and made of letters and digits.
    const char* name;  // what the frame's place is
    QRect frame;
    QPoint corner;  // where the frame's corner goes
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TitleBarOnArea : public ::testing::TestWithParam<Case> {};

TEST_P(TitleBarOnArea, BringsTheTitleBarOntoTheAreaMovingTheFrameTheLeast)
{
    const Case& c = GetParam();
    // The leading :: reaches the function; the plain name here means the fixture class.
    EXPECT_EQ(::TitleBarOnArea(c.frame, kTitle, kArea), c.corner) << c.name;
}

// Sideways, 100 pixels of the title bar must stay on the area, or the whole frame if it is
// narrower: 800 wide at -900 goes to 100 - 800 = -700, 60 wide at 1300 to 1280 - 60 = 1220.
INSTANTIATE_TEST_SUITE_P(
    Frames, TitleBarOnArea,
    ::testing::Values(
        Case{"OnTheAreaStays", QRect(100, 200, 800, 600), QPoint(100, 200)},
        Case{"FillingTheAreaStays", QRect(0, 30, 1280, 994), QPoint(0, 30)},
        Case{"LargerThanTheAreaWithItsTitleBarOnItStays", QRect(-5, 30, 1400, 1100), QPoint(-5, 30)},
        Case{"TitleBarAboveTheScreenComesDownToTheAreasTop", QRect(-1, -20, 1280, 1024), QPoint(-1, 30)},
        Case{"TitleBarUnderThePanelComesBelowIt", QRect(0, 10, 1280, 994), QPoint(0, 30)},
        Case{"TitleBarBelowTheAreaComesUpUntilItShowsWhole", QRect(200, 1015, 600, 400), QPoint(200, 1004)},
        Case{"LeftOfTheAreaTheTitleBarsReachComesBack", QRect(-900, 100, 800, 600), QPoint(-700, 100)},
        Case{"RightOfTheAreaTheTitleBarsReachComesBack", QRect(1250, 100, 800, 600), QPoint(1180, 100)},
        Case{"PartlyOffAtTheLeftWithEnoughOnStays", QRect(-600, 100, 800, 600), QPoint(-600, 100)},
        Case{"NarrowerThanTheReachOffAtTheRightComesOnWhole", QRect(1300, 100, 60, 40),
             QPoint(1220, 100)},
        Case{"OffAtACornerComesBackBothWays", QRect(-2000, -500, 800, 600), QPoint(-700, 30)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
