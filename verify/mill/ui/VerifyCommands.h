#pragma once
// The verification window's commands: the button bar's, the "Verify" menu of
// its right button and the Program menu's Verify Settings. Their handlers go on the main window's frame target, which
// asks them before the application, so every menu and bar shares them.

#include <QString>
#include <functional>

#include "shell/base/CommandIds.h"

class CommandTable;
class CommandTarget;
class CVerifyView;
class QMenu;
class QWidget;

namespace vcmd {
enum : int {
  Solid = cmd::VerifySolid,
  Centerline = cmd::VerifyCenterline,
  Faster = cmd::VerifyFaster,
  Slower = cmd::VerifySlower,
  ZoomIn = cmd::VerifyZoomIn,
  ZoomOut = cmd::VerifyZoomOut,
  RotateCw = cmd::VerifyRotateCw,
  RotateCcw = cmd::VerifyRotateCcw,
  TiltDown = cmd::VerifyTiltDown,
  TiltUp = cmd::VerifyTiltUp,
  Settings = cmd::VerifySettings,
  Redraw = cmd::VerifyRedraw,
  StopRedraw = cmd::VerifyStopRedraw,
  Reset = cmd::VerifyReset,
  Hide = cmd::HideVerify,
  Window = cmd::ViewVerify,
};
}  // namespace vcmd

// The command's menu text.
QString VerifyCommandText(int id);

struct VerifyWindowAccess {
  std::function<void()> runSetup;           // the set-up sheet
  std::function<bool()> visible;            // the window is shown
  std::function<void(bool)> show;           // shows (true) or hides the window
};

// Handlers with their enable rules: solid and centre line (checked by the
// player on screen), faster and slower (within 0..12, not during a machine
// run), zoom (not with the solid), rotate and tilt (always), set-up (no
// program running), redraw (shown and not redrawing), stop redraw (while
// redrawing), reset and hide. (The View menu's show command is the main
// window's, as for every docking window.)
void InstallVerifyCommands(CommandTarget& target, CVerifyView& view, VerifyWindowAccess access);

// The right button's "Verify" menu: Solid, Centerline, Set-up..., Redraw,
// Stop Redraw, Reset and Hide, each running its command.
QMenu* MakeVerifyMenu(CommandTable& commands, QWidget* parent);
