#pragma once
// CTurnVerifyViewParent: the lathes' verification window's inside: the button bar (redraw, stop redraw, faster,
// slower, zoom in and out, the four pans, centre stock, set-up, reset) along the top and the drawing window
// below it. The commands are the main window's, so their states follow its command updates.

#include <vector>

#include "verify/ui/VerifyViewBarParent.h"

class CTurnVerifyView;

class CTurnVerifyViewParent : public VerifyViewBarParent {
  Q_OBJECT
 public:
  // The commands of the button bar, in their order (0 a separator).
  static const std::vector<int>& ButtonIds();

  CTurnVerifyViewParent(VerifyEnvironment environment, CommandTable& commands, QWidget* parent = nullptr);

  // Makes the button bar and the view; false when the view cannot be made.
  bool CreateWindow();
  CTurnVerifyView* View() const;

 protected:
  QWidget* CreateClient(const QRect& rect) override;
};
