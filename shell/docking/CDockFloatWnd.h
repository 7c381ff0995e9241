#pragma once
// CDockFloatWnd: the base of a docking window's child (the position view, Machine Info, the
// verification window). Its controls show tool tips and status-bar prompts from the strings of their
// ids ("prompt\ntip"); with Ctrl held the window can be dragged by its face: a floating one moves its
// frame, a docked one is tracked to another edge of the main window or out of it (released with Ctrl
// still down it floats there, released without Ctrl over an edge it docks there).
//
//   class CVerifyView : public CDockFloatWnd { ... void OnIdleNotify() override; };

#include <QWidget>

class CDockFloat;
class QRubberBand;

class CDockFloatWnd : public QWidget {
    Q_OBJECT
public:
    explicit CDockFloatWnd(QWidget* parent = nullptr);
    ~CDockFloatWnd() override;

    // The bar that holds the window (set by CDockFloat::Create).
    CDockFloat* Bar() const { return bar_; }
    void SetBar(CDockFloat* bar) { bar_ = bar; }

    // The frame's idle notification: the move shape over the face while Ctrl is held, and the prompt
    // given back once the pointer has left the control it belongs to. The first form asks the window
    // system where the pointer is and which keys are held.
    virtual void OnIdleNotify();
    void OnIdleNotify(const QPoint& pointer, Qt::KeyboardModifiers keys);
    // The bar or its floating frame was shown or hidden.
    virtual void OnShowNotice(bool /*shown*/) {}
    // A prompt of this window's controls is showing on the status bar.
    bool Tracking() const { return tracking_; }

    // The tip shown for the control under a point (and its prompt sent to the frame); empty for the
    // window itself or a control without a string.
    QString ToolTipAt(const QPoint& point);

protected:
    // The string id of what lies under a point: by default the control there (its object name is its
    // id); 0 for none. Views without controls name their areas.
    virtual int ToolIdAt(const QPoint& point) const;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CDockFloat* bar_ = nullptr;
    bool tracking_ = false;
    bool dragging_ = false;
    QPoint dragStart_;
    QRect dragRect_;
    QRubberBand* tracker_ = nullptr;
};
