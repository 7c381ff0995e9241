#pragma once
// The frame a window manager draws round a top-level window (its title bar and borders), and a window placed by its
// frame. The frame is the one the window manager says it draws now ("_NET_FRAME_EXTENTS" on an X display): Qt's own
// idea of it goes stale when a window is shown again. Without a window manager there is no frame, and a window's
// frame is the window itself.
//
//   PlaceWindowFrame(panel, QRect(933, 97, 201, 234), WindowFrameMargins(*panel));   // title bar included

#include <QMargins>
#include <QRect>

#include <vector>

class QWidget;

// The step from one window's title to the next in the client area of the main window: the height of a sub-window's
// title bar and a little, so that a window one step below another leaves that one's title in view.
int TitleStep(const QWidget* subWindow);
// A window manager runs on the display the windows are on (it names itself on the root window).
bool WindowManagerRuns();
// The frame round a top-level window as it shows now: none while it is hidden, before the window manager has framed
// it, or without a window manager.
QMargins WindowFrameMargins(const QWidget& window);
// The window's own rectangle on the screen, as the window system has it now (Qt's idea of it goes stale too).
QRect WindowInsideRect(const QWidget& window);
// The window's rectangle with its frame, as it shows now.
QRect WindowFrameRect(const QWidget& window);
// A top-level window moved so that its frame's outer corner is at topLeft: a window not made yet is framed where it is
// put; one made has its inside put at topLeft plus the frame expected round it (margins), also where Qt's idea of its
// place is stale.
void MoveWindowFrame(QWidget* window, const QPoint& topLeft, const QMargins& margins);
// A top-level window's frame put at rect: the inside takes the rectangle less the frame expected round it.
void PlaceWindowFrame(QWidget* window, const QRect& rect, const QMargins& margins);
// Where a frame's corner goes so that its title bar (its top `titleHeight` rows) stands on the area, where the user can
// take it: the frame moved the least that brings the title bar's whole height, and across at least kTitleBarReach
// pixels of its width (all of it when narrower), into the area.
inline constexpr int kTitleBarReach = 100;
QPoint TitleBarOnArea(const QRect& frame, int titleHeight, const QRect& area);
// A shown top-level window whose title bar stands off the screen it is on (or off every screen) moved by its frame
// (margins, as drawn now) so that it stands on that screen's work area (the primary screen's off every screen); a
// maximised or full-screen window is the window manager's to place.
void KeepTitleBarOnScreen(QWidget* window, const QMargins& margins);
// The shown top-level windows given, from the one at the back to the one in front as the window system stacks them
// now (the window manager's stacking on an X display with one, the display's own without); windows it does not stack
// (hidden ones, or another platform's) keep their order given, at the back.
std::vector<QWidget*> StackedBackToFront(const std::vector<QWidget*>& windows);
