#include "shell/base/WindowStaysOnTop.h"

#include <QWidget>
#include <QWindow>

void SetStaysOnTop(QWidget* window, bool on)
{
    Qt::WindowFlags flags = window->windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == on) return;
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    // The widget's flags without a new native window; the native window, where there is one, is told itself (a window
    // made later takes the widget's flags when it is made).
    window->overrideWindowFlags(flags);
    if (QWindow* handle = window->windowHandle()) handle->setFlags(flags);
}
