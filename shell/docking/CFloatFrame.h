#pragma once
// CFloatFrame: the small frame a docking window floats in. Its frame, title bar included where a window manager
// draws one, takes the rectangle it is given (a layout's, or the one kept from the last run) and what it holds takes
// the room inside (never less than the child needs): a rectangle given before the window manager framed it is taken
// again once the frame is known, so the frame neither grows by a title bar nor wanders by one from run to run, and
// only a frame the window manager drew changes the rectangle kept. The frame is the one the window manager drew round
// it (WindowFrame.h), or before it did the one expected of a floating frame. Closing it only hides it; resizing it
// resizes the child; moving it keeps at least "Settings"/"FloatbarOverlap" pixels (default 20, at least 5) of it on
// the screen, and a move by the user makes the main frame's layout a custom one.

#include <QMargins>
#include <QWidget>
#include <array>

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
    // Places the frame, title bar included, at rect (screen coordinates); the child takes the room inside.
    void SetFrameRect(const QRect& rect);
    // The frame round the child at the given inside size, its outer corner at topLeft.
    void SetFrameAround(const QPoint& topLeft, const QSize& inside);
    // The room the child needs at least (a picture face: its picture; another child: its minimum size hint).
    QSize NeededSize() const;
    // The window manager's frame round it: its own once framed (or as last framed), before that the one expected
    // (ExpectedFrame); none without a window manager.
    QMargins FrameMargins() const;
    // The frame's rectangle, title bar included: as the screen shows it, or while hidden as it was placed last.
    QRect OuterRect() const;
    // The frame a floating frame not framed yet is expected to get: the one last drawn round another, else the one
    // round the main window (none before either was framed).
    static QMargins ExpectedFrame(const QWidget* mainWindow);
    // The window manager has framed it as it shows now.
    bool Framed() const;
    // A rectangle it was given is not yet confirmed on the screen (it waits for the window manager's frame).
    bool PlacementPending() const { return pending_; }
    // Looks again at what the window system did with the frame (a window manager may frame a window without telling
    // the program by an event): a pending placement is confirmed, or tried again with the frame now known.
    void Settle() { Follow(); }

    // The overlap kept on the screen, read once per run by the main frame.
    static void SetOverlap(int pixels);
    static int Overlap();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Places the frame at outer (around the room around, when valid, until the window manager has framed it).
    void Place(const QRect& outer, const QSize& around);
    // Puts the frame at outer_ with the frame margins known now.
    void Apply();
    // What the window system did with the frame: a placement confirmed (or tried again with the frame now known),
    // or a move or resize of the user's (or the window manager's) taken as the frame's rectangle.
    void Follow();
    void QueueFollow();
    // Moves the frame back onto the screen where less than the overlap of it would stay there.
    void KeepOnScreen();
    // The window system moved or resized the frame (not the program's own move, which Qt reports at once).
    void NoteAnswer(const QEvent* event);
    // A pending placement looked at again in a while (for ten seconds after it was made at most).
    void LookAgainLater();
    // One of the last rectangles the program asked for: a busy window manager carries them out late, one by one.
    bool Asked(const QRect& rect) const;

    CDockFloat* bar_;
    QWidget* child_;
    bool resizable_;
    bool visible_ = false;
    QRect outer_;               // the frame's rectangle as placed or last seen
    QSize around_;              // the room it was placed around, until the window manager has framed it
    mutable QMargins margins_;  // its own frame as the window manager last drew it
    bool pending_ = false;      // outer_ waits to be seen on the screen
    int tries_ = 0;             // placements tried again for it
    QMargins appliedMargins_;   // the frame the last placement was worked out with
    bool answered_ = false;     // the window system moved or resized it since the last placement
    std::array<QRect, 8> asked_{};  // the last rectangles asked for, oldest overwritten first
    std::size_t nextAsked_ = 0;
    int looksLeft_ = 0;         // looks again left to a pending placement
    bool followQueued_ = false;
    bool keepingOnScreen_ = false;  // moving the frame back onto the screen
};
