#include "shell/state/LatheScreenLayout.h"

#include <algorithm>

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
        out.panelWidth = (W - pw) / 10 * 7;
    } else {
        out.bottomRow = narrowScreen || W < 900 ? 142 : 200;
        out.panelWidth = (W - pw) / 5 * 3;
    }
    // The program windows share the width as the shares say; the panel keeps its own size when it is known.
    const int w = out.panelWidth;
    if (in.panelHeight > 0) out.bottomRow = std::min(in.panelHeight, H);
    if (in.panelWidth > 0) out.panelWidth = std::clamp(in.panelWidth, 0, std::max(W - pw, 0));
    const int h = out.bottomRow;
    const int panelWidth = out.panelWidth;
    const LayoutRect underPosition{R - pw, T + ph, pw, in.jogHeight};
    // With the panel at its own size the Run screen keeps the bottom row of the others (panel and Machine Info) and
    // leaves the column to the logo: Machine Info there would leave the rest of the row empty.
    const bool ownPanel = in.panelWidth > 0;
    if (type == kRunScreen && ownPanel) {
        out.panel = {true, {L, B - h, panelWidth, h}};
        out.info = {true, {L + panelWidth, B - h, W - panelWidth - pw, h}};
    } else if (type == kRunScreen) {
        out.info = {true, underPosition};
        out.panel = {true, {L, B - h, W - pw, h}};
    } else {
        out.jog = {true, underPosition};
        out.panel = {true, {L, B - h, panelWidth, h}};
        out.info = {true, {L + panelWidth, B - h, W - panelWidth - pw, h}};
    }

    // The program windows in the area left of the position window and above the bottom row.
    const int areaWidth = W - pw, areaHeight = H - h;
    const bool with3D = in.runwell && in.graphicFrame;
    if (with3D && type == kRunAndEditScreen && in.documentFrame) {
        if (narrowScreen && W < 650) {
            const int top = areaHeight / 5 * 3;
            out.graphicFrame = {true, {0, 0, areaWidth, top}};
            out.documentFrame = {true, {0, top, areaWidth, areaHeight - top}};
        } else {
            out.graphicFrame = {true, {0, 0, w, areaHeight}};
            out.documentFrame = {true, {w, 0, areaWidth - w, areaHeight}};
        }
    } else if (with3D) {
        out.graphicFrame = {true, {0, 0, areaWidth, areaHeight}};
    } else if (in.documentFrame) {
        out.documentFrame = {true, {0, 0, areaWidth, areaHeight}};
    }

    const int logoTop = type == kRunScreen && ownPanel ? T + ph : underPosition.Bottom();
    const LayoutRect logo{underPosition.x, logoTop, pw, B - logoTop};
    if (logo.height > 0) {
        out.logo = {true, logo};
        out.logoBitmap = logo.height > 21 ? 333 : 380;
    }
    return out;
}
