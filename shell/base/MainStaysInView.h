#pragma once
// Minimising one of the program's other windows (the help window, a dialog, a message box, a floating bar) leaves the
// main window in view. Those windows stand for the main window (WM_TRANSIENT_FOR on an X display), and a window
// manager may minimise a window together with the one it stands for and every other window standing for that one:
// openbox does, whatever minimise button the window asked for, and with no task bar to bring the program back a user
// takes it for closed.
//
// The main window minimised while another window of the program that stands for it had the keyboard (the one whose
// minimise button was pressed: the window manager gives a window the keyboard as its title bar is clicked) is a
// minimise of that window, not of the program: the main window is shown again, and every window minimised with it
// comes back with it, the boxes in front. A window that is only read beside the program (the help window) goes out of
// view instead, as closed: the program opens it again where it is asked for.
//
//   auto* view = new MainStaysInView(mainFrame);
//   view->putAway = [help](const QWidget* w) { return w == help; };
//   connect(view, &MainStaysInView::shownAgain, boxes, &BoxesInFront::Raise);

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

class MainStaysInView final : public QObject {
    Q_OBJECT
public:
    // Watches the main window given (a child of it, it goes with it).
    explicit MainStaysInView(QWidget* mainWindow);

    // A window whose minimise takes it out of view rather than keeping it (none without this).
    std::function<bool(const QWidget*)> putAway;

    // The window of the program the minimise was asked from when the main window went with it: a shown window that
    // stands for the main window (directly or through another that does) and had the keyboard. Null for the main
    // window itself or a window of its own.
    static QWidget* AskedFrom(const QWidget* mainWindow, QWidget* active);

signals:
    // The main window shown again after another window's minimise took it along.
    void shownAgain();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowAgain(QWidget* asked);
    // The window waiting to be put away closed.
    void PutAway();

    QPointer<QWidget> main_;
    QPointer<QWidget> away_;  // the window put away once the window manager has brought it back
    bool queued_ = false;
};
