#pragma once
// CWy3DSimPropPage: the control's property page as its container shows it ("Wy3DSim Property Page"). The
// control has no property a user edits here: the page names the control and shows the layout its Logo3D
// property opens, which only the container sets.
#include <QDialog>

namespace sim3d {

class CWy3DSimCtrl;

class CWy3DSimPropPage final : public QDialog {
    Q_OBJECT
public:
    CWy3DSimPropPage(const CWy3DSimCtrl& control, QWidget* parent = nullptr);
};

}  // namespace sim3d
