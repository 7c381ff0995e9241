#pragma once
// The pictures of the commands on the tool bars, drawn from the program's own SVG files (":/icons"),
// and the command texts a tool bar shows: the command's name as tool tip and its prompt in the status
// bar. A tool-changer or turret station's picture carries the station's number.
//
//   DressToolBarAction(commands.Action(cmd::FileNew));   // picture, tip, prompt

#include <QIcon>

class QAction;

// The control programs' own picture (window and task bar).
QIcon ProgramIcon();
// The command's picture; null when it has none. Station commands show a tool-changer station, or with
// turret a turret station.
QIcon CommandIcon(int id, bool turret = false);
// Gives a tool-bar action its picture, the command's name as text where it has none and as tool tip,
// and the command's prompt as status tip.
void DressToolBarAction(QAction* action, bool turret = false);
