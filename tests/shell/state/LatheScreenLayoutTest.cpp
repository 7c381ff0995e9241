// The lathes' screen layouts as a pure function: the position window at the top right, the bottom row's height and
// the operator panel's share of the width by screen class and client width, and where the program windows go.
#include <gtest/gtest.h>

#include "shell/state/LatheScreenLayout.h"

namespace {

LatheLayoutInput Input(int width, int height, int screenClass)
{
    LatheLayoutInput in;
    in.client = {10, 40, width, height};
    in.position = {0, 0, 200, 120};
    in.screenClass = screenClass;
    in.runwell = true;
    in.documentFrame = true;
    in.graphicFrame = true;
    return in;
}

TEST(LatheScreenLayout, BottomRowAndPanelShareByScreen)
{
    const struct {
        int width, height, screenClass;
        int bottomRow, panelWidth;
    } cases[] = {
        {640, 500, 3, 132, (640 - 200) / 10 * 7},   // 800 x 600 screen, narrow client: 132 high, 7/10
        {700, 500, 3, 142, (700 - 200) / 5 * 3},    // 800 x 600 screen, wider client
        {880, 700, 5, 142, (880 - 200) / 5 * 3},    // narrower than 900 on any screen
        {1256, 880, 7, 200, (1256 - 200) / 5 * 3},  // a wide client
        {643, 500, 3, 132, 308},                    // (443 / 10) * 7, not 443 * 7 / 10 = 310
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const LatheScreenLayout out = ComputeLatheScreenLayout(kPreparationScreen, Input(c.width, c.height, c.screenClass));
        EXPECT_EQ(out.bottomRow, c.bottomRow);
        EXPECT_EQ(out.panelWidth, c.panelWidth);
        EXPECT_EQ(out.panel.rect, (LayoutRect{10, 40 + c.height - c.bottomRow, c.panelWidth, c.bottomRow}));
        EXPECT_EQ(out.info.rect, (LayoutRect{10 + c.panelWidth, 40 + c.height - c.bottomRow,
                                             c.width - c.panelWidth - 200, c.bottomRow}));
    }
}

TEST(LatheScreenLayout, PositionJogAndLogoDownTheRightSide)
{
    const LatheScreenLayout prep = ComputeLatheScreenLayout(kPreparationScreen, Input(1256, 880, 7));
    EXPECT_EQ(prep.position.rect, (LayoutRect{10 + 1256 - 200, 40, 200, 120}));
    EXPECT_EQ(prep.jog.rect, (LayoutRect{1066, 160, 200, 174}));
    EXPECT_EQ(prep.logo.rect, (LayoutRect{1066, 334, 200, 920 - 334}));
    EXPECT_EQ(prep.logoBitmap, 333);

    // The Run screen: Machine Info where the jog bar was, the panel across the bottom left of the position column.
    const LatheScreenLayout run = ComputeLatheScreenLayout(kRunScreen, Input(1256, 880, 7));
    EXPECT_FALSE(run.jog.placed);
    EXPECT_EQ(run.info.rect, (LayoutRect{1066, 160, 200, 174}));
    EXPECT_EQ(run.panel.rect, (LayoutRect{10, 920 - 200, 1056, 200}));

    // A logo place of 21 pixels takes the small picture; none at all hides it.
    EXPECT_EQ(ComputeLatheScreenLayout(kPreparationScreen, Input(1256, 120 + 174 + 21, 7)).logoBitmap, 380);
    EXPECT_EQ(ComputeLatheScreenLayout(kPreparationScreen, Input(1256, 120 + 174 + 22, 7)).logoBitmap, 333);
    const LatheScreenLayout none = ComputeLatheScreenLayout(kPreparationScreen, Input(1256, 120 + 174, 7));
    EXPECT_FALSE(none.logo.placed);
    EXPECT_EQ(none.logoBitmap, 0);

    for (int type : {kProgramScreen, kGraphicScreen, kCustomScreen})
        EXPECT_FALSE(ComputeLatheScreenLayout(type, Input(1256, 880, 7)).position.placed);
}

TEST(LatheScreenLayout, ProgramWindowsByEditionAndScreen)
{
    // Run And Edit with the 3D window: side by side, the 3D window as wide as the panel ...
    LatheLayoutInput in = Input(1256, 880, 7);
    LatheScreenLayout out = ComputeLatheScreenLayout(kRunAndEditScreen, in);
    EXPECT_EQ(out.graphicFrame.rect, (LayoutRect{0, 0, 633, 680}));
    EXPECT_EQ(out.documentFrame.rect, (LayoutRect{633, 0, 1056 - 633, 680}));
    // ... or one above the other on a narrow 800 x 600 screen, the 3D window three fifths high.
    out = ComputeLatheScreenLayout(kRunAndEditScreen, Input(640, 500, 3));
    EXPECT_EQ(out.graphicFrame.rect, (LayoutRect{0, 0, 440, (500 - 132) / 5 * 3}));
    EXPECT_EQ(out.documentFrame.rect, (LayoutRect{0, 219, 440, 368 - 219}));
    // Preparation: the 3D window alone.
    out = ComputeLatheScreenLayout(kPreparationScreen, in);
    EXPECT_TRUE(out.graphicFrame.placed);
    EXPECT_FALSE(out.documentFrame.placed);
    // The edition without the 3D window: the program window fills the area.
    in.runwell = false;
    out = ComputeLatheScreenLayout(kRunAndEditScreen, in);
    EXPECT_FALSE(out.graphicFrame.placed);
    EXPECT_EQ(out.documentFrame.rect, (LayoutRect{0, 0, 1056, 680}));
}

}  // namespace
