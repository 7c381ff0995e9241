/*
 * Computes window rectangles by arithmetic alone, with no state kept between calls. It first fixes
 * the bottom row's height and the panel's width from the client and screen class, and the later
 * steps divide what these leave: the floating frames around the edges, then the program windows in
 * the remaining area, then the logo. A window that gets no place keeps the default it has in the
 * result.
 */
#include "shell/state/LatheScreenLayout.h"

LatheScreenLayout ComputeLatheScreenLayout(int type, const LatheLayoutInput& in)
{
    LatheScreenLayout out;
    if (type < kPreparationScreen || type > kRunScreen) return out;
    const int L = in.client.x, T = in.client.y, R = in.client.Right(), B = in.client.Bottom();
    const int W = in.client.width, H = in.client.height;
    const int pw = in.position.width, ph = in.position.height;
    const bool narrowScreen = in.screenClass == 3;

    out.position = {true, {R - pw, T, pw, ph}};
    // The divisions come before the multiplications: the widths are whole tenths or fifths.
    if (narrowScreen && W < 650) {
        out.bottomRow = 132;
        // A client 640 wide with a position window of 200 gives 440 / 10 * 7 = 308.
        out.panelWidth = (W - pw) / 10 * 7;
    } else {
        out.bottomRow = narrowScreen || W < 900 ? 142 : 200;
        out.panelWidth = (W - pw) / 5 * 3;
    }
    const int h = out.bottomRow;
    const int w = out.panelWidth;
    const LayoutRect underPosition{R - pw, T + ph, pw, in.jogHeight};
    if (type == kRunScreen) {
        out.info = {true, underPosition};
        out.panel = {true, {L, B - h, W - pw, h}};
    } else {
        out.jog = {true, underPosition};
        out.panel = {true, {L, B - h, w, h}};
        // Takes the rest of the row up to the position window's column: 640 - 308 - 200 = 132 in
        // the same example.
        out.info = {true, {L + w, B - h, W - w - pw, h}};
    }

    // The program windows in the area left of the position window and above the bottom row.
    const int areaWidth = W - pw, areaHeight = H - h;
    const bool with3D = in.runwell && in.graphicFrame;
    if (with3D && type == kRunAndEditScreen && in.documentFrame) {
        if (narrowScreen && W < 650) {
            // The 3D window gets three fifths of the height: 348 / 5 * 3 = 207 of 348, leaving 141
            // for the program. Subtracting for the second window leaves no gap from the rounding.
            const int top = areaHeight / 5 * 3;
            out.graphicFrame = {true, {0, 0, areaWidth, top}};
            out.documentFrame = {true, {0, top, areaWidth, areaHeight - top}};
        } else {
            out.graphicFrame = {true, {0, 0, w, areaHeight}};
            out.documentFrame = {true, {w, 0, areaWidth - w, areaHeight}};
        }
    } else if (with3D) {
        // Outside Run And Edit the 3D window takes the whole area, and an open program window is
        // given no place.
        out.graphicFrame = {true, {0, 0, areaWidth, areaHeight}};
    } else if (in.documentFrame) {
        out.documentFrame = {true, {0, 0, areaWidth, areaHeight}};
    }

    // For a client 480 high, 480 - 120 - 174 = 186 pixels remain, which selects bitmap 333. A low
    // client can make the height zero or negative, hence the test below.
    const LayoutRect logo{underPosition.x, underPosition.Bottom(), pw, B - underPosition.Bottom()};
    if (logo.height > 0) {
        out.logo = {true, logo};
        out.logoBitmap = logo.height > 21 ? 333 : 380;
    }
    return out;
}
