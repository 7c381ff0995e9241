#pragma once
// The main window's screen layouts, worked out from the MDI client area, the screen's class and the
// display scale alone: where the operator panel, jog bar, Machine Info, verification window and logo
// float, and where the program and 3D windows stand in the client area. No window is touched here; the
// main frame applies the result.
//
//   ScreenLayoutInput in{{0, 96, 1280, 880}, GetScreenClass(1280, 1024), 1.0, 1.0, true, true, false};
//   ScreenLayout out = ComputeScreenLayout(kPreparationScreen, in);   // out.panel.rect: 201 x 234

#include <cstdint>

// Screen types ("Settings"/"LastScreenPos"); -1 is a layout of the user's own.
enum ScreenType : int {
    kCustomScreen = -1,
    kPreparationScreen = 0,
    kRunAndEditScreen = 1,
    kRunScreen = 2,
    kProgramScreen = 3,
    kGraphicScreen = 4,
};

struct LayoutRect {
    int x = 0, y = 0, width = 0, height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    bool operator==(const LayoutRect&) const = default;
};

// 1 640 x 480, 2 720 x 480, 3 800 x 600, 4 848 x 480, 5 1024 x 768, 6 1152 x 864, 7 1280 x 1024, else 0.
int GetScreenClass(int screenWidth, int screenHeight);

struct ScreenLayoutInput {
    LayoutRect client;        // the MDI client area in screen coordinates
    int screenClass = 0;
    double sx = 1.0, sy = 1.0;  // logical pixels per inch / 96
    bool runwell = true;      // the edition with the 3D window
    bool documentFrame = false;  // a program window exists
    bool graphicFrame = false;   // the 3D window exists
};

struct PlacedWindow {
    bool placed = false;  // the layout puts the window at rect and shows it
    LayoutRect rect;
};

struct ScreenLayout {
    // Floating frames, screen coordinates.
    PlacedWindow panel, jog, info, verify;
    // Below the jog bar's place down to the client's bottom; shown only when at least 1 pixel high.
    PlacedWindow logo;
    int logoBitmap = 0;  // 333, or 380 below 22 pixels; 0 when hidden
    // Program windows, client-area coordinates.
    PlacedWindow graphicFrame, documentFrame;
};

// Layouts 0, 1 and 2 place the bars; 3 and 4 only clear the screen (tiling and the maximised 3D window
// are the frame's own). A 3D window that does not exist leaves its place to the program window.
//   Preparation: the program window (the 3D window where there is none), Machine Info and the verification
//                window below it, the operator panel and the jog bar at the right, the logo below them.
//   Run And Edit: the same bars; the 3D window above Machine Info, the program above the verification window.
//   Run:         the 3D window (the program window in Stillwell), Machine Info across the bottom, the
//                operator panel and below it the verification window down to the bottom (no jog bar).
ScreenLayout ComputeScreenLayout(int type, const ScreenLayoutInput& in);

// A floating bar's rectangle moved back onto the screen when less than `overlap` pixels (at least 5) of
// it would stay visible: at the bottom or right it ends at the screen's edge, at the top or left it
// starts there (strict: any part above the top counts). True when it moved.
bool KeepFloatingBarOnScreen(LayoutRect& rect, const LayoutRect& screen, bool strict, int overlap);
