#pragma once
// The modal dialogs a program test meets, met in order: each handler waits until a dialog of its class is the
// active modal window, and acts on it from the dialog's own event loop.
//
//   dialogs_.Start();                                            // in SetUp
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
            if (handlers_.front()(modal)) handlers_.pop_front();
        });
    }
    ModalDialogQueue(const ModalDialogQueue&) = delete;
    ModalDialogQueue& operator=(const ModalDialogQueue&) = delete;

    void Start() { watcher_.start(10); }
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
    std::deque<std::function<bool(QWidget*)>> handlers_;
    QTimer watcher_;
};
