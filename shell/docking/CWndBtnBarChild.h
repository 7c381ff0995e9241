#pragma once
// CWndBtnBarChild: a docking window with a button bar along its top (27 pixels high) and one client
// window below it, which the derived class makes (the verification window's parent). Commands the
// window does not handle go to its client.
//
//   class CVerifyViewParent : public CWndBtnBarChild {
//       QWidget* CreateClient(const QRect& rect) override { return new CVerifyView(this); }
//   };
//   parent->Create();                       // the bar, then the client below it
//   parent->LoadButtons({redraw, stop, nullptr, reset});   // nullptr: a separator

#include <QList>

#include "shell/docking/CDockFloatWnd.h"

class QAction;
class QToolBar;

class CWndBtnBarChild : public CDockFloatWnd {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 27;

    explicit CWndBtnBarChild(QWidget* parent = nullptr);
    ~CWndBtnBarChild() override;

    // Makes the button bar (id 59392) and the client in the room below it; false when no client comes.
    bool Create();
    // The bar's buttons, in order; a null action is a separator.
    void LoadButtons(const QList<QAction*>& actions);

    QToolBar* ButtonBar() const { return bar_; }
    QWidget* Client() const { return client_; }
    int BarHeight() const { return barHeight_; }

protected:
    // The client window of the room below the bar; every derived class supplies it.
    virtual QWidget* CreateClient(const QRect& rect) = 0;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* client_ = nullptr;
    int barHeight_ = kBarHeight;
    QToolBar* bar_ = nullptr;
};
