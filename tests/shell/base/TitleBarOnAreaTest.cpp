#include "shell/base/WindowFrame.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>

namespace {

// A screen's work area of 1280 x 1024 below a panel 30 pixels high; frames with a title bar 20 pixels deep.
const QRect kArea(0, 30, 1280, 994);
constexpr int kTitle = 20;

struct Case {
    const char* what;
    QRect frame;
    QPoint corner;  // where the frame's corner goes
};

class TitleBarOnArea : public ::testing::TestWithParam<Case> {};

TEST_P(TitleBarOnArea, BringsTheTitleBarOntoTheAreaMovingTheFrameTheLeast)
{
    const Case& c = GetParam();
    EXPECT_EQ(::TitleBarOnArea(c.frame, kTitle, kArea), c.corner) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, TitleBarOnArea,
    ::testing::Values(
        Case{"on the area: stays", QRect(100, 200, 800, 600), QPoint(100, 200)},
        Case{"filling the area: stays", QRect(0, 30, 1280, 994), QPoint(0, 30)},
        Case{"larger than the area, title bar on it: stays", QRect(-5, 30, 1400, 1100), QPoint(-5, 30)},
        Case{"title bar above the screen: down to the area's top", QRect(-1, -20, 1280, 1024), QPoint(-1, 30)},
        Case{"title bar under the panel: below it", QRect(0, 10, 1280, 994), QPoint(0, 30)},
        Case{"title bar below the area: up until it shows whole", QRect(200, 1015, 600, 400), QPoint(200, 1004)},
        Case{"left of the area: the title bar's reach comes back", QRect(-900, 100, 800, 600), QPoint(-700, 100)},
        Case{"right of the area: the title bar's reach comes back", QRect(1250, 100, 800, 600), QPoint(1180, 100)},
        Case{"partly off at the left, enough of it on: stays", QRect(-600, 100, 800, 600), QPoint(-600, 100)},
        Case{"narrower than the reach, off at the right: all of it on", QRect(1300, 100, 60, 40),
             QPoint(1220, 100)},
        Case{"off at a corner: both ways", QRect(-2000, -500, 800, 600), QPoint(-700, 30)}));

}  // namespace
