#pragma once
// The 3D control as a widget: a host places it in one of its windows and calls the dispatch
// methods on it. It draws the logo until a layout is named, then the main view sized to the host's
// window. CreateWy3DSim is the factory hosts use: it installs the Qt windowing layer, the host's
// reply channel and the cell simulation in the engine (once per process) and makes the control.
#include "sim3d/control/Wy3DSimCtrl.h"

#include <QImage>
#include <QWidget>

namespace plat {
class Clock;
}

namespace sim3d {

class ISerialLibrary;
class ISimHost;
class QtWindowSystem;

class Wy3DSimWidget : public QWidget, public CWy3DSimCtrl {
    Q_OBJECT
public:
    // A non-empty logo layout is opened at once as a CIM simulation.
    Wy3DSimWidget(QtWindowSystem& windows, QWidget* parent, const std::string& logo3D = {});

    // The logo drawn until a layout is named (the control's bitmap 210).
    static QImage logoImage();

    // Fires the render window's 55 ms timer when it is due on the engine's clock; true when it fired. A
    // host that paces the control on a clock of its own (PaceOnHostClock) calls it after moving that clock.
    bool tick();

protected:
    void paintEvent(QPaintEvent*) override;
    void showWaitNotice(bool shown) override;
    void showAboutBox() override;

private:
    QtWindowSystem& windows_;
    QWidget* waitNotice_ = nullptr;
};

// Paces the controls on the host's clock instead of the system's (a host that plays a script faster than
// real time): the engine takes its time from that clock, and render windows tick only when their control's
// tick() is called. Null goes back to the system clock and the windows' own timers.
void PaceOnHostClock(plat::Clock* clock);

// The process's windowing layer over Qt.
QtWindowSystem& qtWindowSystem();
// Makes a control in the host's window; replies and notifications go to the host, serial lines come
// from the serial library given, else from the process's serial library (libwyser32.so beside the control).
Wy3DSimWidget* CreateWy3DSim(QWidget* parent, ISimHost* host, ISerialLibrary* serial = nullptr,
                             const std::string& logo3D = {});

}  // namespace sim3d
