#pragma once
// The lathes' verification window's commands: its button bar's, its "Verify" menu's and the Program menu's
// Verify Settings. Their handlers go on the main window's frame target, which is asked before the application.

#include <QString>
#include <functional>

#include "shell/base/CommandIds.h"

class CommandTable;
class CommandTarget;
class CTurnVerifyView;
class QMenu;
class QWidget;

namespace tcmd {
enum : int {
  Redraw = cmd::VerifyRedraw,        // 32821
  StopRedraw = cmd::VerifyStopRedraw,  // 32822
  Faster = cmd::VerifyFaster,        // 33589
  Slower = cmd::VerifySlower,        // 33591
  ZoomIn = cmd::VerifyZoomIn,        // 33601
  ZoomOut = cmd::VerifyZoomOut,      // 33603
  PanLeft = 33596,
  PanUp = 33594,
  PanDown = 33592,
  PanRight = 33595,
  CenterStock = 33593,
  Setup = cmd::VerifySettings,       // 32816
  Reset = cmd::VerifyReset,          // 32798
  VerifyNc = 33512,
  Hide = cmd::HideVerify,            // 32872
};
}  // namespace tcmd

// The command's menu text.
QString TurnVerifyCommandText(int id);
// The command's picture for the button bar (none for the commands that have their picture elsewhere).
QString TurnVerifyCommandPicture(int id);

struct TurnVerifyAccess {
  std::function<void()> runSetup;      // the settings sheet
  std::function<bool()> visible;       // the window is shown
  std::function<void(bool)> show;      // shows (true) or hides the window
};

// Handlers with their enable rules: set-up while no program runs, faster and slower while the speed can move,
// redraw while the window shows, "Verify NC" by its flag; stop redraw, pan, zoom, centre, reset and hide always.
void InstallTurnVerifyCommands(CommandTarget& target, CTurnVerifyView& view, TurnVerifyAccess access);

// The right button's "Verify" menu: Set-up..., Redraw, Stop Redraw, Reset and Hide, each running its command.
QMenu* MakeTurnVerifyMenu(CommandTable& commands, QWidget* parent);
