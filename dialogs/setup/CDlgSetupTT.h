#pragma once
// CDlgSetupTT: the Kavlathe's "Setup Tool Turret". "Enable &Tool Turret" switches the turret on or off (the program
// then restarts, after a warning); with the turret all eight stations' tool positions at once ("Graphic"/
// "ToolPosSt1".."8", Z and X); without it the manual tool post: its place on the cross slide (bottom, middle,
// top), its angle, whether its tool stands vertical or horizontal and in which of its two places, and where the
// tool stands on it. The turret's fields take the tool post's place in the dialog, which shows one set or the
// other (neither in the edition without the 3D window).
//
// OK writes the settings: a change of the switch first asks (kTurretRestartWarning; No keeps the dialog open),
// then writes "EnableATC" with the axis settings that go with it (WriteTurretEnable, without "INPUT2"/"TBBtn");
// no cross-slide offset is kept. The command restarts the program when TurretChanged().

#include <QDialog>
#include <array>

#include "lathe/TurretSettings.h"
#include "shell/widgets/CDlgBase.h"

class AppProfile;
class CTurretPreview;
class QCheckBox;
class QGroupBox;
class QRadioButton;
struct MachineContext;

class CDlgSetupTT final : public CDlgBase {
    Q_OBJECT
public:
    static constexpr std::array<int, 8> kStationZ{1526, 1558, 1527, 1559, 1529, 1560, 1531, 1561};
    static constexpr std::array<int, 8> kStationX{1554, 1562, 1555, 1563, 1556, 1564, 1557, 1565};
    enum Control : int {
        kEnable = 1366, kPostZ = 1530, kPostX = 1528, kAngle = 1367, kToolFirst = 1378, kToolSecond = 1379,
        kBottom = 1380, kMiddle = 1381, kTop = 1382, kVertical = 1383, kHorizontal = 1384, kPreview = 1371,
    };

    CDlgSetupTT(MachineContext* context, AppProfile* profile, bool runwell, QWidget* parent = nullptr);

    bool TurretEnabled() const { return enabled_; }
    bool TurretChanged() const { return changed_; }
    QCheckBox* EnableBox() const { return enable_; }
    QGroupBox* TurretGroup() const { return turretGroup_; }
    QGroupBox* PostGroup() const { return postGroup_; }
    QRadioButton* Radio(int id) const;

    void accept() override;
    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;
    int GetPrecision(int id) const override;

protected:
    bool DoDataExchange(bool save) override;

private:
    void ShowGroups();
    void UpdateToolRadios();

    AppProfile* profile_;
    bool runwell_;
    bool wasEnabled_ = false;
    bool enabled_ = false;
    bool changed_ = false;
    std::array<ToolPair, 8> stations_{};
    ToolPair post_{};
    double angle_ = 0;
    QCheckBox* enable_ = nullptr;
    QGroupBox* turretGroup_ = nullptr;
    QGroupBox* postGroup_ = nullptr;
    CTurretPreview* preview_ = nullptr;
};
