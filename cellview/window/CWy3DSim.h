#pragma once
// CWy3DSim: the program's window of the 3D control. Create makes the control in the hosting window (its replies
// and notifications then reach that window through CellHost); the control's dispatch methods are called on
// Control().
#include <QString>

#include <functional>

class QWidget;

namespace sim3d {
class CWy3DSimCtrl;
class Wy3DSimWidget;
}  // namespace sim3d

class CWy3DSim {
public:
    // The control named and numbered in the parent; false when it could not be made.
    bool Create(const QString& name, QWidget* parent, int id);
    sim3d::Wy3DSimWidget* Widget() const { return widget_; }
    sim3d::CWy3DSimCtrl* Control() const;

    // How controls are made (tests put a failing maker in its place); the default is the 3D control's factory.
    using Maker = std::function<sim3d::Wy3DSimWidget*(QWidget* parent)>;
    static void SetMaker(Maker maker);

private:
    sim3d::Wy3DSimWidget* widget_ = nullptr;
};
