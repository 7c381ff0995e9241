#pragma once
// A shown top-level window kept above other programs' windows, or no longer, in place: the window manager is asked
// to change the window's state ("_NET_WM_STATE_ABOVE" on an X display) and the window keeps its native window, its
// place and its size. Changing Qt's window flag instead makes a new native window: the window manager then frames it
// anew, and the windows that stand for the old one (floating bars, dialogs) stay behind with it, under the new one.
// The windows that stand for this one are stacked above it by the window manager in either state.
//
//   SetStaysOnTop(mainFrame, true);   // Window > Always on Top ticked

class QWidget;

void SetStaysOnTop(QWidget* window, bool on);
