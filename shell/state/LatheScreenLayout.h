#pragma once
// The lathes' screen layouts, worked out from the MDI client area, the position window's size and the screen's
// class alone (no window is touched here; the main frame applies the result). The position window keeps its size
// and stands at the top right; the jog bar 174 high (or, on the Run screen, Machine Info) under it; the operator panel and
// Machine Info share the bottom row; the program and 3D windows fill what is left at the top left.
//
//   LatheLayoutInput in{{0, 0, 640, 480}, {0, 0, 200, 120}, 3, true, true, false};
//   ScreenLayout out = ComputeLatheScreenLayout(kPreparationScreen, in);   // bottom row 132, panel 7/10

#include "shell/state/ScreenLayout.h"

struct LatheLayoutInput {
    LayoutRect client;           // the MDI client area without its bars, screen coordinates
    LayoutRect position;         // the position window (only its size counts)
    int jogHeight = 174;         // the height of the window under the position window (174; more for a taller one)
    int screenClass = 0;         // GetScreenClass of the screen
    bool runwell = true;         // the edition with the 3D window
    bool documentFrame = false;  // a program window is open
    bool graphicFrame = false;   // the 3D window exists
};

struct LatheScreenLayout {
    // Floating frames, screen coordinates.
    PlacedWindow position, jog, panel, info;
    // Below the jog bar's place down to the client's bottom; shown only when at least 1 pixel high.
    PlacedWindow logo;
    int logoBitmap = 0;          // 333, or 380 up to 21 pixels high; 0 when hidden
    // Program windows, client-area coordinates.
    PlacedWindow graphicFrame, documentFrame;
    // The bottom row's height and the operator panel's width, as the layout chose them.
    int bottomRow = 0;
    int panelWidth = 0;
};

// Layouts 0 (Preparation), 1 (Run And Edit) and 2 (Run) place the windows; 3 and 4 place nothing.
LatheScreenLayout ComputeLatheScreenLayout(int type, const LatheLayoutInput& in);
