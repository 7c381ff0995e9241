#pragma once
// CDlgZeroposAdv: "Set Axis To Zero", the work zero of one axis from where the tool touches the stock. For X and
// Y the operator picks the side the tool touches (1: the tool stands at the zero; 2: it touches a face from the
// face's negative side, so its centre lies at minus half the diameter; 3: from the positive side, at plus half)
// and the radius to allow for (the tool's, or another value); for Z the
// thickness of whatever lies between the tool and the zero. The last choices and values are kept in the
// program INI, section "ZeroPosOffset" ("AxX", "AxY", "UserOffsetAxX", "UserOffsetAxY", "UserOffsetAxZ"; the
// values in inches). OK refuses a value that is no number ("Please enter a number.") and stays on its field.
//
//   CDlgZeroposAdv dialog(context, frame);
//   dialog.toolRadius = diameter / 2;
//   if (dialog.exec() == QDialog::Accepted) ... dialog.axis, dialog.xSide ...
//
// SetAxisToZero: the command around it (the chosen axis's work position from the answers).

#include <QDialog>
#include <array>

class AppProfile;
class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QToolButton;
struct MachineContext;

class CDlgZeroposAdv final : public QDialog {
    Q_OBJECT
public:
    enum Control : int {
        kAxisX = 1348, kAxisY = 1349, kAxisZ = 1350, kSide1 = 1392, kSide2 = 1393, kSide3 = 1394, kGroup = 1401,
        kUseToolRadius = 1395, kOtherValue = 1396, kToolRadius = 1397, kRadiusUnit = 1399, kValueX = 1398,
        kValueY = 1402, kOtherUnit = 1400, kZPicture = 1406, kZLabel = 1405, kValueZ = 1403, kZUnit = 1404,
    };

    CDlgZeroposAdv(MachineContext* context, QWidget* parent = nullptr, AppProfile* profile = nullptr);

    double toolRadius = 0;   // inches, set before the dialog runs
    int axis = -1;           // 0 X, 1 Y, 2 Z
    int radiusSource = -1;   // 0 the tool's radius, 1 the other value
    int xSide = 0;           // 1, 2 or 3
    int ySide = 0;
    double xValue = 0, yValue = 0, zValue = 0;  // inches after OK

    // Reads the radio groups and shows the controls of the axis and side chosen.
    void UpdateControls();
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void OnSide(int side);
    QWidget* Control(int id) const;

    MachineContext* context_;
    AppProfile* profile_;
    bool initialised_ = false;
    QButtonGroup* axes_;
    QButtonGroup* sources_;
    std::array<QToolButton*, 3> sides_{};
    QGroupBox* group_;
};

// "Set Axis To Zero" (after ConfirmAtcUnconfigured): the dialog with the current tool's radius; on OK the chosen
// axis's work position becomes 0, minus or plus half the diameter by the side (X, Y), or minus the thickness (Z);
// the other axes keep theirs. 1 when the position was set.
int SetAxisToZero(MachineContext* context, QWidget* parent);
