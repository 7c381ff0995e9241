/*
 * Makes the 3D control through a replaceable maker or, when none is set, the control's own factory
 * with CellHost as its host.
 */
#include "cellview/window/CWy3DSim.h"

#include "cellview/window/CellHost.h"

#include "sim3d/qt/Wy3DSimWidget.h"

namespace {

CWy3DSim::Maker& MakerSlot()
{
    static CWy3DSim::Maker maker;
    return maker;
}

}  // namespace

void CWy3DSim::SetMaker(Maker maker) { MakerSlot() = std::move(maker); }

bool CWy3DSim::Create(const QString& name, QWidget* parent, int id)
{
    widget_ = MakerSlot() ? MakerSlot()(parent) : sim3d::CreateWy3DSim(parent, &CellHost::Instance());
    if (!widget_) return false;
    // An empty name falls back to the number, so id 1001 gives the object name "1001".
    widget_->setObjectName(name.isEmpty() ? QString::number(id) : name);
    widget_->setProperty("controlId", id);
    return true;
}

sim3d::CWy3DSimCtrl* CWy3DSim::Control() const { return widget_; }
