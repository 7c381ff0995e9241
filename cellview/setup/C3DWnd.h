#pragma once
// C3DWnd: the window that carries a dialog's 3D preview. The 3D control is made inside it, so the control's
// notices come to this window; it passes the pick notice (kWmSimObjectPicked, with its wParam and lParam) on to
// the dialog, and answers every exposure of the preview by asking the dialog to render the view again (the
// command kRedrawCommand) instead of painting a background: uncovering or enlarging the preview never leaves a
// grey patch where the view belongs. Both reach the dialog as posted events, handled after the current one.
//
//   preview_ = (window3D_ = new C3DWnd(this, placeHolder))->CreateControl();
//   ...
//   bool Dialog::event(QEvent* e)   // WindowCommandEvent kRedrawCommand: RenderView; SimNoticeEvent: the pick
//
// WindowCommandEvent is a command a child window posts to its dialog, SimNoticeEvent a notice of the 3D control
// as it reaches a window.
#include "sim3d/engine/SimConstants.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace sim3d {
class Wy3DSimWidget;
}

class WindowCommandEvent : public QEvent {
public:
    static const QEvent::Type kType;
    explicit WindowCommandEvent(int id, std::intptr_t lParam = 0) : QEvent(kType), id(id), lParam(lParam) {}
    int id;
    std::intptr_t lParam;
};

class SimNoticeEvent : public QEvent {
public:
    static const QEvent::Type kType;
    SimNoticeEvent(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)
        : QEvent(kType), message(message), wParam(wParam), lParam(lParam)
    {
    }
    std::uint32_t message;
    std::intptr_t wParam;
    std::intptr_t lParam;
};

class C3DWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChildId = 1;
    static constexpr int kControlId = 2000;
    static constexpr int kRedrawCommand = 32983;

    // A visible window named "3DWnd" filling the place holder (the dialog's picture frame); its notices and
    // commands go to the dialog.
    C3DWnd(QWidget* dialog, QWidget* placeHolder);
    ~C3DWnd() override;

    // Makes the 3D control in this window (named "3D", id kControlId), filling it; null when it cannot be made.
    sim3d::Wy3DSimWidget* CreateControl();
    sim3d::Wy3DSimWidget* Control() const { return control_; }
    // The window's number as the 3D control knows it (its notices are addressed to it).
    sim3d::WindowId Window() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class NoticeHost;

    void PostRedraw();

    QPointer<QWidget> dialog_;
    std::unique_ptr<NoticeHost> host_;
    sim3d::Wy3DSimWidget* control_ = nullptr;
    bool redrawPosted_ = false;
};
