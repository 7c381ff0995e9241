#pragma once
// CVerifyViewParent: the verification window's inside: a button bar along the
// top with the window's commands, and the view below it filling the rest. The
// commands are the main window's (one action each, shared with its menus), so
// their states follow the window's command updates.

#include <vector>

#include "verify/ui/VerifyViewBarParent.h"

class CVerifyView;

class CVerifyViewParent : public VerifyViewBarParent {
  Q_OBJECT
 public:
  // The commands of the button bar, in their order (0 a separator).
  static const std::vector<int>& ButtonIds();

  CVerifyViewParent(VerifyEnvironment environment, CommandTable& commands, QWidget* parent = nullptr);

  // Makes the button bar and the view; false when the view cannot be made.
  bool CreateWindow();
  CVerifyView* View() const;

 protected:
  QWidget* CreateClient(const QRect& rect) override;
};
