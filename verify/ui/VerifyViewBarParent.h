#pragma once
// VerifyViewBarParent: what the mills' and the lathes' verification windows share inside: the button bar of the
// main window's commands along the top and the drawing view below it filling the rest. The commands are the main
// window's (one action each, shared with its menus), so their states follow the window's command updates.

#include <QString>
#include <functional>
#include <vector>

#include "shell/docking/CWndBtnBarChild.h"
#include "verify/ui/VerifyEnvironment.h"

class CommandTable;

class VerifyViewBarParent : public CWndBtnBarChild {
  Q_OBJECT
 public:
  // Room for the whole button bar and a view of the stock below it.
  QSize sizeHint() const override;
  // The smallest the window goes: the screen layouts' right-hand column, and their bottom row below the bar.
  static constexpr int kMinimumWidth = 180;
  static constexpr int kMinimumViewHeight = 90;

 protected:
  VerifyViewBarParent(VerifyEnvironment environment, CommandTable& commands, QWidget* parent);

  // Makes the bar and the view with the buttons `ids` in their order (0 a separator): each the main window's
  // action, added with `text` where the window has none, with `picture` (when given) where it has no icon, at
  // `iconSize` pixels. False when the view cannot be made.
  bool CreateWithButtons(const std::vector<int>& ids, const std::function<QString(int)>& text,
                         const std::function<QString(int)>& picture, int iconSize);
  // The view made over `rect` and created; null (and nothing left) when it cannot be.
  template <class View>
  QWidget* CreatedView(const QRect& rect) {
    auto* view = new View(environment_, this);
    view->setObjectName("18");
    view->setGeometry(rect);
    if (!view->Create()) {
      delete view;
      return nullptr;
    }
    return view;
  }

 private:
  VerifyEnvironment environment_;
  CommandTable& commands_;
};
