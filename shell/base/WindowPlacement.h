#pragma once
// Window placements as the program INI keeps them (ten numbers: length, flags, show command, the
// minimised and maximised positions, the normal rectangle) for the main window, the logo window and the
// program windows. Rectangles are the windows' own (client) rectangles: on the screen for a top-level
// window, in its parent for a child.

#include <QRect>

#include "core/base/ProfileRoutines.h"

class QWidget;

inline constexpr unsigned kShowHide = 0;
inline constexpr unsigned kShowNormal = 1;
inline constexpr unsigned kShowMinimized = 2;
inline constexpr unsigned kShowMaximized = 3;
inline constexpr unsigned kRestoreToMaximized = 2;  // flags

// The placement of a window: its normal rectangle, and hidden or maximised as show command and flag.
WindowPlacement PlacementOf(const QWidget* window);
// A top-level window put at the placement's rectangle and shown as it says (a hidden one as a normal one).
void ApplyPlacement(QWidget* window, const WindowPlacement& placement);
// A child window put at the placement's rectangle (hidden, shown or maximised as it says, within its parent).
void ApplyChildPlacement(QWidget* window, const WindowPlacement& placement);
// A rectangle brought wholly onto an area: no larger than the area, and moved the least that puts it inside. An
// empty area leaves it as it is.
QRect FitRectInArea(const QRect& rect, const QRect& area);
