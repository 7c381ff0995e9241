#include "shell/state/ScreenLayout.h"

#include <algorithm>
#include <cmath>

namespace {

int Nearest(double value)
{
    return static_cast<int>(std::lround(value));
}

}  // namespace

int GetScreenClass(int screenWidth, int screenHeight)
{
    static constexpr struct {
        int width, height, screenClass;
    } kClasses[] = {{640, 480, 1}, {720, 480, 2}, {800, 600, 3}, {848, 480, 4},
                    {1024, 768, 5}, {1152, 864, 6}, {1280, 1024, 7}};
    for (const auto& c : kClasses)
        if (c.width == screenWidth && c.height == screenHeight) return c.screenClass;
    return 0;
}

ScreenLayout ComputeScreenLayout(int type, const ScreenLayoutInput& in)
{
    ScreenLayout out;
    if (type < kPreparationScreen || type > kRunScreen) return out;
    const int L = in.client.x, T = in.client.y, R = in.client.Right(), B = in.client.Bottom();
    const int W = in.client.width, H = in.client.height;
    const bool narrowScreen = in.screenClass == 3;

    const int panelBase = in.sx == 1.0 && in.sy == 1.0 ? 201 : 212;
    const int pw = Nearest(panelBase * in.sx);
    const int ph = Nearest(234 * in.sx);
    out.panel = {true, {R - pw, T, pw, ph}};

    int fh = 0, qw = 0;
    if (narrowScreen && W < 650) {
        fh = Nearest(132 * in.sy);
        qw = ((W - pw) / 10) * 7;
    } else if (narrowScreen || W < 900) {
        fh = Nearest(142 * in.sy);
        qw = ((W - pw) / 5) * 3;
    } else {
        fh = Nearest(200 * in.sy);
        qw = ((W - pw) / 5) * 3;
    }
    const int jh = narrowScreen ? std::clamp(H - ph, Nearest(205 * in.sy), Nearest(225 * in.sy)) : Nearest(212 * in.sy);
    const LayoutRect jogPlace{R - pw, T + ph, pw, jh};

    int infoWidth = 0;
    LayoutRect column = jogPlace;  // what the right column holds below the panel; the logo goes below it
    if (type == kRunScreen) {
        // The verification window takes the jog bar's place and, on a screen taller than the one the layout
        // was drawn for, the room below it too: the cut it draws is what the operator watches during a run.
        column.height = std::max(jh, H - ph);
        out.verify = {true, column};
        infoWidth = W - pw;
        out.info = {true, {L, B - fh, infoWidth, fh}};
    } else {
        out.jog = {true, jogPlace};
        infoWidth = qw;
        out.info = {true, {L, B - fh, infoWidth, fh}};
        out.verify = {true, {L + infoWidth, B - fh, W - pw - infoWidth, fh}};
    }

    // The program windows: the 3D window above the bars (beside the program on Run And Edit); without
    // a 3D window the program takes its place. The Preparation screen is for the program: its window
    // takes the place, and the 3D window is out of the way until Run And Edit, Run or Graphic.
    const bool with3D = in.runwell && in.graphicFrame;
    if (type == kPreparationScreen && in.documentFrame) {
        out.documentFrame = {true, {0, 0, W - pw, H - fh}};
    } else if (with3D && type == kRunAndEditScreen && in.documentFrame) {
        if (narrowScreen && W < 650) {
            const int t3 = ((H - fh) / 5) * 3;
            out.graphicFrame = {true, {0, 0, W - pw, t3}};
            out.documentFrame = {true, {0, t3, W - pw, H - fh - t3}};
        } else {
            out.graphicFrame = {true, {0, 0, infoWidth, H - fh}};
            out.documentFrame = {true, {infoWidth, 0, W - pw - infoWidth, H - fh}};
        }
    } else if (with3D) {
        out.graphicFrame = {true, {0, 0, W - pw, H - fh}};
    } else if (in.documentFrame) {
        out.documentFrame = {true, {0, 0, W - pw, H - fh}};
    }

    const LayoutRect logo{column.x, column.Bottom(), column.width, B - column.Bottom()};
    if (logo.height >= 1) {
        out.logo = {true, logo};
        out.logoBitmap = logo.height >= 22 ? 333 : 380;
    }
    return out;
}

bool KeepFloatingBarOnScreen(LayoutRect& rect, const LayoutRect& screen, bool strict, int overlap)
{
    const int v = std::max(overlap, 5);
    const LayoutRect before = rect;
    if (rect.y >= screen.Bottom() - v)
        rect.y = screen.Bottom() - rect.height;
    else if (strict ? rect.y < screen.y : rect.y < screen.y - v)
        rect.y = screen.y;
    if (rect.x >= screen.Right() - v)
        rect.x = screen.Right() - rect.width;
    else if (rect.Right() <= screen.x + v)
        rect.x = screen.x;
    return !(rect == before);
}
