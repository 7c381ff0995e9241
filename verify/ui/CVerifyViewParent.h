#pragma once
// CVerifyViewParent: the verification window's inside: a button bar 27 pixels
// high along the top with the window's commands, and the view below it filling
// the rest. The commands are the main window's (one action each, shared with
// its menus), so their states follow the window's command updates.

#include <QWidget>

#include "verify/ui/VerifyEnvironment.h"

class CommandTable;
class CVerifyView;
class QToolBar;

class CVerifyViewParent : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBarHeight = 27;
  // The commands of the button bar, in their order (0 a separator).
  static const std::vector<int>& ButtonBar();

  CVerifyViewParent(VerifyEnvironment environment, CommandTable& commands, QWidget* parent = nullptr);

  // Makes the button bar and the view; false when the view cannot be made.
  bool Create();
  CVerifyView* View() const { return view_; }
  QToolBar* ButtonBarWidget() const { return bar_; }
  // Room for the whole button bar and a view of the stock below it.
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  VerifyEnvironment environment_;
  CommandTable& commands_;
  QToolBar* bar_ = nullptr;
  CVerifyView* view_ = nullptr;
};
