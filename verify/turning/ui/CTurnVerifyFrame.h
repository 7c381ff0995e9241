#pragma once
// CTurnVerifyFrame: the lathes' docking bar "Verify" (bar 59402) that holds their verification window: the
// button bar and the drawing window. It brings the window's commands to the main window, the right button's
// "Verify" menu, and the run listener that shows the window and puts the recording hooks in for every run and
// verification.

#include "shell/docking/CDockFloat.h"
#include "verify/ui/VerifyEnvironment.h"

class CMainFrame;
class CommandTable;
class CommandTarget;
class CTurnVerifyView;
class CTurnVerifyViewParent;
class QMainWindow;
class QMenu;

class CTurnVerifyFrame : public CDockFloat {
  Q_OBJECT
 public:
  static constexpr int kBarId = 59402;

  // The bar on the main window, docked at its left; null (after "Error initializing verify player") when the
  // window cannot be made.
  static CTurnVerifyFrame* Create(QMainWindow& mainWindow, VerifyEnvironment environment, CommandTable& commands,
                                  CommandTarget& target);
  // The same on a lathe program's main frame, with the application's folders, joined to its docking windows.
  static CTurnVerifyFrame* Create(CMainFrame& frame);
  ~CTurnVerifyFrame() override;

  CTurnVerifyViewParent* ViewParent() const { return parent_; }
  CTurnVerifyView* View() const;
  QMenu* VerifyMenu() const { return menu_; }

 private:
  CTurnVerifyFrame(QMainWindow& mainWindow, VerifyEnvironment environment, CommandTable& commands);

  VerifyEnvironment environment_;
  CTurnVerifyViewParent* parent_ = nullptr;
  QMenu* menu_ = nullptr;
};

