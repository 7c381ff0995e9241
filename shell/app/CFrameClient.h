#pragma once
// CFrameClient: the main window's MDI client. It paints a light grey background (0xDCDCDC) with the
// edition's picture unscaled in its centre, behind the program windows (clipped on every side when the
// client is smaller than the picture). The icons of its minimised windows stand where what floats over it (the bars
// along its bottom, the logo) leaves them in view. A window minimised with the keyboard passes it on to the window in
// front of those still in view: typing never goes into a window nobody sees.

#include <QList>
#include <QMdiSubWindow>
#include <QMdiArea>
#include <QPixmap>
#include <QRect>
#include <functional>

class CFrameClient final : public QMdiArea {
    Q_OBJECT
public:
    // runwell: the picture of the edition with the 3D cell view (331), else the plain one (343).
    explicit CFrameClient(bool runwell, QWidget* parent = nullptr);
    const QPixmap& Picture() const { return picture_; }
    // Where the picture stands in the client (centred).
    QRect PictureRect() const;
    // What stands over the client area (viewport coordinates): the floating bars and the logo.
    std::function<QList<QRect>()> overClient;
    // The minimised windows' icons from the bottom of the client area up, clear of what stands over it, each in front
    // of the windows of the client area. Done after every minimise or restore and every change of the client's size
    // (where the client area itself would put them along its bottom, under the bars), and by the layouts.
    void ArrangeIcons();
    // The windows the keyboard goes to first when the window that has it is minimised (the program windows); the
    // others in view after them.
    std::function<bool(const QMdiSubWindow*)> keyboardFirst;

signals:
    // A window came back from its icon (the main window puts it where it can be seen when its old place cannot).
    void restoredFromIcon(QMdiSubWindow* window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ArrangeIcons once the client area has put the icons where it puts them.
    void ArrangeIconsAfterwards();
    // The keyboard, when the window minimised has it, to the window in front of those in view (none: to no window).
    void PassKeyboardOn(QMdiSubWindow* minimised);

    QPixmap picture_;
    bool iconsPending_ = false;
};
