#pragma once
// Every box of a program (a message box, a dialog, the help window) stands in front of its main window and of its
// floating bars, whenever they come up and whatever comes up after. Watches every window of the program:
//
// - A box shown while the main window is shown is owned by the main window (it stands for it, WM_TRANSIENT_FOR on an
//   X display) unless it already stands for another box shown now. A window manager keeps a window above the one it
//   stands for and in that one's layer (above other programs' windows too while the main window is kept so): a box
//   made with a hidden window as its parent (a dialog already closed, a helper never shown) or none would stand for
//   nothing the window manager knows, and could open behind the main window.
// - The floating bars stand for the main window as well, so a window manager stacks them and the boxes as it likes
//   among themselves: a bar shown or raised while a box is up (the bars raised once they are in place at a start, the
//   verification bar shown by a run) would come over the box. Once that happened the boxes are raised again, in the
//   order they came, the modal ones (which take the keyboard) last.
//
//   new BoxesInFront(mainFrame);   // for as long as the main window lives
//   boxes->Raise();                // after the main window changed its layer (Always on Top)

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

class BoxesInFront final : public QObject {
    Q_OBJECT
public:
    // Watches the application's windows for the main window given (a child of it, it goes with it).
    explicit BoxesInFront(QWidget* mainWindow);
    ~BoxesInFront() override;

    // The boxes shown now raised in front of the bars: the others in the order they came, then the modal ones.
    void Raise();

    // A box: a dialog's window of the program (a message box, a dialog, the help window), not the main window, a
    // floating bar, a menu, a tip or the start's picture.
    static bool IsBox(const QWidget& window, const QWidget* mainWindow);
    // A floating bar: a tool window (it stands beside the main window, not for a question to the user).
    static bool IsBar(const QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The box about to show owned by the main window, unless it stands for the main window or a box shown now.
    void Own(QWidget* box);
    void QueueRaise();

    QPointer<QWidget> main_;
    std::vector<QPointer<QWidget>> boxes_;  // the boxes in the order they were shown last
    bool queued_ = false;
};
