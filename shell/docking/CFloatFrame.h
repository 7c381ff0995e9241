#pragma once
// CFloatFrame: the small frame a docking window floats in, never smaller than its child needs (a window
// manager's title bar is taken from the room the layout gives it, not from the child). Closing it only hides
// it; resizing it resizes the child; moving it keeps at least "Settings"/"FloatbarOverlap" pixels (default 20,
// at least 5) of it on the screen, and a move by the user makes the main frame's layout a custom one.

#include <QMargins>
#include <QWidget>

class CDockFloat;

class CFloatFrame final : public QWidget {
    Q_OBJECT
public:
    CFloatFrame(CDockFloat* bar, QWidget* child, bool resizable, QWidget* mainWindow);

    CDockFloat* Bar() const { return bar_; }
    QWidget* Child() const { return child_; }
    bool VisibleFlag() const { return visible_; }
    void SetVisibleFlag(bool on) { visible_ = on; }
    // Hands the child back (before the frame goes).
    QWidget* TakeChild();
    // Places the frame (its outer rectangle where the window system draws one) at rect, grown where the
    // child would not fit in it.
    void SetFrameRect(const QRect& rect);
    // The room the child needs at least (a picture face: its picture; another child: its minimum size hint).
    QSize NeededSize() const;
    // The window manager's frame round it (before it is framed: the one last seen round another), and the
    // rectangle with it.
    QMargins FrameMargins() const;
    QRect OuterRect() const;
    // The window manager has framed it; it was last placed before it was (its frame only guessed).
    bool Framed() const;
    bool PlacedUnframed() const { return placedUnframed_; }

    // The overlap kept on the screen, read once per run by the main frame.
    static void SetOverlap(int pixels);
    static int Overlap();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CDockFloat* bar_;
    QWidget* child_;
    bool resizable_;
    bool visible_ = false;
    bool placing_ = false;
    bool placedUnframed_ = false;
};
