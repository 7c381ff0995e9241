#pragma once
// The tool changer's commands on the main window of the mill programs, and the places the operator reaches them:
// the Tools menu's "Tool C&hanger" submenu holds Operate ATC (32791, F12), Configure ATC (32849), Drawbar (32943,
// Ctrl+F12), the station buttons (32964 .. 32967), the stations' location commands (32851 .. 32854) and the
// toggle of the "ATC Control" bar (59405); the bar (hidden in the default layout) holds the station buttons,
// Drawbar and Configure ATC, and its context menu the same commands as the submenu.
//
//   station button   an empty station asks which tool it holds; then "Insert Tool %d?" runs "M6T%d", or
//                    "Remove Tool %d?" (its tool is in the spindle) runs "M6T0"
//   drawbar          clamps or releases the tool in the spindle once the air pressure is good
//   location         the machine position becomes the station's location ("Station must be down ...")
//
// The station buttons show the holders of the tools in the stations, brought up to date by the tool changer's
// station message (1235).

class CWKAV32App;
class CMainFrame;

void InstallToolChangerCommands(CWKAV32App& app);
// The station buttons' pictures from the stations' tools.
void RefreshAtcBar(CMainFrame& frame);
