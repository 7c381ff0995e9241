// Screen layouts as a function of the client area, the screen's class and the display scale.
#include <gtest/gtest.h>

#include "shell/state/ScreenLayout.h"

namespace {

TEST(ScreenLayout, ScreenClassBySize)
{
    const struct {
        int w, h, screenClass;
    } cases[] = {{640, 480, 1}, {720, 480, 2}, {800, 600, 3}, {848, 480, 4}, {1024, 768, 5},
                 {1152, 864, 6}, {1280, 1024, 7}, {1920, 1080, 0}, {600, 800, 0}};
    for (const auto& c : cases) EXPECT_EQ(GetScreenClass(c.w, c.h), c.screenClass) << c.w << "x" << c.h;
}

TEST(ScreenLayout, PlacesTheBarsByThePartNumbers)
{
    const struct {
        const char* name;
        int type;
        ScreenLayoutInput in;
        LayoutRect panel, jogOrVerify, info;
    } cases[] = {
        // 1280 x 1024 at 96 dpi: a 201 x 234 panel, the jog bar 212 high, the bottom bars 200 high and
        // Machine Info three fifths of the width left of the panel.
        {"1280x1024 preparation", kPreparationScreen, {{0, 80, 1280, 880}, 7, 1.0, 1.0, true, false, false},
         {1079, 80, 201, 234}, {1079, 314, 201, 212}, {0, 760, 645, 200}},
        // 800 x 600 with a client narrower than 650: bottom bars 132 high, Machine Info seven tenths; the
        // jog bar takes the room below the panel held to 205..225.
        {"800x600 narrow", kPreparationScreen, {{0, 60, 640, 480}, 3, 1.0, 1.0, true, false, false},
         {439, 60, 201, 234}, {439, 294, 201, 225}, {0, 408, 301, 132}},
        {"800x600 wide", kPreparationScreen, {{0, 60, 780, 400}, 3, 1.0, 1.0, true, false, false},
         {579, 60, 201, 234}, {579, 294, 201, 205}, {0, 318, 345, 142}},
        // Another class narrower than 900: 142 high, three fifths.
        {"1024x768", kPreparationScreen, {{0, 70, 880, 600}, 5, 1.0, 1.0, true, false, false},
         {679, 70, 201, 234}, {679, 304, 201, 212}, {0, 528, 405, 142}},
        // 120 dpi: the panel 265 wide (212 x 1.25), the bars scaled.
        {"120 dpi", kPreparationScreen, {{0, 80, 1600, 1000}, 0, 1.25, 1.25, true, false, false},
         {1335, 80, 265, 293}, {1335, 373, 265, 265}, {0, 830, 801, 250}},
        // The Run screen: the verification window in the jog bar's place and down to the bottom, Machine
        // Info to the panel.
        {"run", kRunScreen, {{0, 80, 1280, 880}, 7, 1.0, 1.0, true, false, false},
         {1079, 80, 201, 234}, {1079, 314, 201, 646}, {0, 760, 1079, 200}},
        // On 800 x 600 the column below the panel is no taller than the jog bar's place.
        {"run 800x600", kRunScreen, {{0, 60, 640, 440}, 3, 1.0, 1.0, true, false, false},
         {439, 60, 201, 234}, {439, 294, 201, 206}, {0, 368, 439, 132}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenLayout out = ComputeScreenLayout(c.type, c.in);
        EXPECT_TRUE(out.panel.placed);
        EXPECT_EQ(out.panel.rect, c.panel);
        EXPECT_TRUE(out.info.placed);
        EXPECT_EQ(out.info.rect, c.info);
        if (c.type == kRunScreen) {
            EXPECT_FALSE(out.jog.placed);
            EXPECT_EQ(out.verify.rect, c.jogOrVerify);
        } else {
            EXPECT_EQ(out.jog.rect, c.jogOrVerify);
            // The verification window beside Machine Info, up to the panel's column.
            EXPECT_EQ(out.verify.rect, (LayoutRect{c.info.Right(), c.info.y, c.panel.x - c.info.Right(), c.info.height}));
        }
    }
}

TEST(ScreenLayout, LogoBelowTheJogBarsPlace)
{
    ScreenLayoutInput in{{0, 80, 1280, 880}, 7, 1.0, 1.0, true, false, false};
    ScreenLayout out = ComputeScreenLayout(kPreparationScreen, in);
    EXPECT_EQ(out.logo.rect, (LayoutRect{1079, 526, 201, 434}));
    EXPECT_EQ(out.logoBitmap, 333);
    in.client.height = 234 + 212 + 10;  // a strip of 10 pixels: the small picture
    out = ComputeScreenLayout(kPreparationScreen, in);
    EXPECT_EQ(out.logo.rect.height, 10);
    EXPECT_EQ(out.logoBitmap, 380);
    in.client.height = 234 + 212;  // no room: hidden
    out = ComputeScreenLayout(kPreparationScreen, in);
    EXPECT_FALSE(out.logo.placed);
    EXPECT_EQ(out.logoBitmap, 0);
}

TEST(ScreenLayout, ProgramWindowsByEditionAndScreen)
{
    const LayoutRect client{0, 80, 1280, 880};
    // Runwell, Run And Edit: the 3D window above Machine Info, the program above the verification window.
    ScreenLayout out = ComputeScreenLayout(kRunAndEditScreen, {client, 7, 1.0, 1.0, true, true, true});
    EXPECT_EQ(out.graphicFrame.rect, (LayoutRect{0, 0, 645, 680}));
    EXPECT_EQ(out.documentFrame.rect, (LayoutRect{645, 0, 434, 680}));
    // Narrow 800 x 600: stacked, the 3D window three fifths of the height.
    out = ComputeScreenLayout(kRunAndEditScreen, {{0, 60, 640, 480}, 3, 1.0, 1.0, true, true, true});
    EXPECT_EQ(out.graphicFrame.rect, (LayoutRect{0, 0, 439, 207}));
    EXPECT_EQ(out.documentFrame.rect, (LayoutRect{0, 207, 439, 141}));
    // Preparation is the program's: its window takes the place, the 3D window stays out of the way; with
    // no program open the 3D window takes it.
    out = ComputeScreenLayout(kPreparationScreen, {client, 7, 1.0, 1.0, true, true, true});
    EXPECT_EQ(out.documentFrame.rect, (LayoutRect{0, 0, 1079, 680}));
    EXPECT_FALSE(out.graphicFrame.placed);
    out = ComputeScreenLayout(kPreparationScreen, {client, 7, 1.0, 1.0, true, false, true});
    EXPECT_EQ(out.graphicFrame.rect, (LayoutRect{0, 0, 1079, 680}));
    EXPECT_FALSE(out.documentFrame.placed);
    // The Run screen: the 3D window alone, above Machine Info; no room left for the logo below the
    // verification window.
    out = ComputeScreenLayout(kRunScreen, {client, 7, 1.0, 1.0, true, true, true});
    EXPECT_EQ(out.graphicFrame.rect, (LayoutRect{0, 0, 1079, 680}));
    EXPECT_FALSE(out.documentFrame.placed);
    EXPECT_FALSE(out.logo.placed);
    // Stillwell, or a 3D window that does not exist: the program takes the place.
    for (bool runwell : {false, true}) {
        out = ComputeScreenLayout(kRunAndEditScreen, {client, 7, 1.0, 1.0, runwell, true, false});
        EXPECT_FALSE(out.graphicFrame.placed);
        EXPECT_EQ(out.documentFrame.rect, (LayoutRect{0, 0, 1079, 680}));
    }
    // The program screen and the graphic screen place no bar.
    for (int type : {kProgramScreen, kGraphicScreen, kCustomScreen}) {
        out = ComputeScreenLayout(type, {client, 7, 1.0, 1.0, true, true, true});
        EXPECT_FALSE(out.panel.placed || out.info.placed || out.documentFrame.placed || out.logo.placed);
    }
}

TEST(ScreenLayout, FloatingBarsStayReachable)
{
    const LayoutRect screen{0, 0, 1280, 1024};
    const struct {
        const char* name;
        LayoutRect rect;
        bool strict;
        LayoutRect expected;
    } cases[] = {
        {"3 pixels at the right", {1277, 100, 200, 150}, false, {1080, 100, 200, 150}},
        {"past the bottom", {100, 1010, 200, 150}, false, {100, 874, 200, 150}},
        {"right edge near the left", {-190, 100, 200, 150}, false, {0, 100, 200, 150}},
        {"above the top", {100, -30, 200, 150}, false, {100, 0, 200, 150}},
        {"a little above the top", {100, -10, 200, 150}, false, {100, -10, 200, 150}},
        {"a little above the top, strict", {100, -10, 200, 150}, true, {100, 0, 200, 150}},
        {"on the screen", {500, 500, 200, 150}, false, {500, 500, 200, 150}},
    };
    for (const auto& c : cases) {
        LayoutRect r = c.rect;
        EXPECT_EQ(KeepFloatingBarOnScreen(r, screen, c.strict, 20), !(c.rect == c.expected)) << c.name;
        EXPECT_EQ(r, c.expected) << c.name;
    }
    // The overlap is at least 5 pixels.
    LayoutRect r{1276, 100, 200, 150};
    EXPECT_TRUE(KeepFloatingBarOnScreen(r, screen, false, 1));
    EXPECT_EQ(r.x, 1080);
}

}  // namespace
