#pragma once
// The modal dialogs a program test meets, met in order: each handler waits until a dialog of its class is the
// active modal window and has the keyboard, and acts on it from the dialog's own event loop. The queue watches from
// its making (a test fixture's member) until Stop().
//
//   dialogs_.On<CDlgSoftLimits>([](CDlgSoftLimits& d) { ... });  // before the command that opens it
//   ASSERT_TRUE(PumpUntil([this] { return dialogs_.Empty(); }));

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

class ModalDialogQueue {
public:
    ModalDialogQueue()
    {
        QObject::connect(&watcher_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || handlers_.empty()) return;
            // The operator types into a dialog once it has the keyboard: a field left before its window is active
            // never loses focus and is never checked. Under load the window system can take a while to activate
            // it; a dialog that is still not active after a few seconds is answered all the same.
            if (modal != waiting_) {
                waiting_ = modal;
                waitingTicks_ = 0;
            }
            if (!modal->isActiveWindow() && ++waitingTicks_ < kActivationTicks) {
                if (waitingTicks_ % 50 == 1) modal->activateWindow();
                return;
            }
            if (handlers_.front()(modal)) handlers_.pop_front();
        });
        watcher_.start(10);
    }
    ModalDialogQueue(const ModalDialogQueue&) = delete;
    ModalDialogQueue& operator=(const ModalDialogQueue&) = delete;

    void Stop() { watcher_.stop(); }
    // The next dialog met is a T, and act answers it.
    template <class T>
    void On(std::function<void(T&)> act)
    {
        handlers_.push_back([act](QWidget* w) {
            T* dialog = qobject_cast<T*>(w);
            if (!dialog) return false;
            QPointer<T> guard(dialog);
            QMetaObject::invokeMethod(qApp, [act, guard] { if (guard) act(*guard); }, Qt::QueuedConnection);
            return true;
        });
    }
    // Every dialog waited for has come.
    bool Empty() const { return handlers_.empty(); }

private:
    static constexpr int kActivationTicks = 500;  // of 10 ms
    std::deque<std::function<bool(QWidget*)>> handlers_;
    QPointer<QWidget> waiting_;
    int waitingTicks_ = 0;
    QTimer watcher_;
};
