/*
 * Passes the 3D control's messages to the receiver registered for a window number: replies run
 * directly inside the control's call, notifications go through the application's event queue.
 */
#include "cellview/window/CellHost.h"

#include <QCoreApplication>

CellHost& CellHost::Instance()
{
    static CellHost host;
    return host;
}

void CellHost::Register(sim3d::WindowId window, Receiver receiver) { receivers_[window] = std::move(receiver); }

void CellHost::Unregister(sim3d::WindowId window) { receivers_.erase(window); }

void CellHost::copyData(sim3d::WindowId to, int tag, std::string_view text)
{
    auto it = receivers_.find(to);
    if (tag == sim3d::kCopyDataSimReply && it != receivers_.end() && it->second.reply) it->second.reply(text);
}

void CellHost::post(sim3d::WindowId to, std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [this, to, message, wParam, lParam] {
            // The receiver is looked up on delivery, not on posting, so a window unregistered in
            // between is not called.
            auto it = receivers_.find(to);
            if (it != receivers_.end() && it->second.notify) it->second.notify(message, wParam, lParam);
        },
        Qt::QueuedConnection);
}

void CellHost::sendObjectDeleted(sim3d::WindowId, std::string_view, int) {}
