#pragma once
// CVerifyFrame: the docking bar "Verify" (bar 59402) of the main window that
// holds the verification window: the button bar and the view. It brings the
// window's commands to the main window, the right button's "Verify" menu, and
// the run listener that opens the window and records while a program is
// verified or run with "Verify While Running".

#include "shell/docking/CDockFloat.h"
#include "verify/ui/VerifyEnvironment.h"

class CMainFrame;
class CommandTable;
class CommandTarget;
class CVerifyView;
class CVerifyViewParent;
class QMainWindow;
class QMenu;

class CVerifyFrame : public CDockFloat {
  Q_OBJECT
 public:
  static constexpr int kBarId = 59402;

  // The bar on the main window, docked at its left; null (after the message
  // "Error initializing verify player") when the window cannot be made.
  static CVerifyFrame* Create(QMainWindow& mainWindow, VerifyEnvironment environment, CommandTable& commands,
                              CommandTarget& target);
  // The same on a control program's main frame, with the application's
  // folders, joined to the frame's docking windows.
  static CVerifyFrame* Create(CMainFrame& frame);
  ~CVerifyFrame() override;

  CVerifyViewParent* ViewParent() const { return parent_; }
  CVerifyView* View() const;
  QMenu* VerifyMenu() const { return menu_; }

 private:
  CVerifyFrame(QMainWindow& mainWindow, VerifyEnvironment environment, CommandTable& commands);

  VerifyEnvironment environment_;
  CVerifyViewParent* parent_ = nullptr;
  QMenu* menu_ = nullptr;
};
