#pragma once
// The "&3D Image" commands of the main window, handled by the 3D window, with their enable rules (the window
// visible and not minimised; the tool sends only on the simulated machine with no program running; the floor and
// wall textures only with the building shown), the 3D window's tool bar (cameras, tool sends, cut-away, Reset
// Workcell, Reset Part), "S&how" (Ctrl+D) and the stock set-up ("Stock && &Vise...").
#include <QList>

class CWKAV32App;
class CMainFrame;
class QAction;

void InstallCell3DCommands(CWKAV32App& app);
// The 3D tool bar's actions (null for a separator): the cameras, the tool sends, the cut-away and the resets. The
// 3D window carries the bar.
QList<QAction*> Cell3DToolBarActions(CMainFrame& main);
