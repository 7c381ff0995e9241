#pragma once
// CDlgSetupTT2: the Zorlathe's "Setup Tool Turret". "Enable &Tool Turret" switches the turret on or off (the
// program then restarts, after a warning); with the turret, where the tool of each of the eight stations stands
// ("Graphic"/"ToolPosSt1".."8", Z and X, one station at a time from the station list); without it, the manual tool
// post: its side, its tool's direction, its angle and where the tool stands on it; both: the offset of the turret
// or post along the cross slide ("TTPos", kept in mm, shown in the machine's units). The 3D cell places the tools
// by these values; in the edition without the 3D window only the switch is offered.
//
// OK writes the settings: a change of the switch first asks (kTurretRestartWarning; No keeps the dialog open),
// then writes "EnableATC" with the axis settings that go with it (WriteTurretEnable, "INPUT2"/"TBBtn" too). The
// command restarts the program when TurretChanged().
//
//   CDlgSetupTT2 dialog(context, profile, runwell, frame);
//   if (dialog.exec() == QDialog::Accepted && dialog.TurretChanged()) ... restart

#include <QDialog>
#include <array>

#include "lathe/TurretSettings.h"
#include "shell/widgets/CDlgBase.h"

class AppProfile;
class CTurretPreview;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QRadioButton;
struct MachineContext;

class CDlgSetupTT2 final : public CDlgBase {
    Q_OBJECT
public:
    enum Control : int {
        kEnable = 1366, kStations = 1544, kStationZ = 1526, kStationX = 1554, kPostZ = 1530, kPostX = 1528,
        kAngle = 1367, kOffset = 1368, kSideLeft = 1374, kSideRight = 1375, kToolUp = 1376, kToolDown = 1377,
        kPreview = 1371,
    };

    CDlgSetupTT2(MachineContext* context, AppProfile* profile, bool runwell, QWidget* parent = nullptr);

    bool TurretEnabled() const { return enabled_; }
    bool TurretChanged() const { return changed_; }
    // The station chosen in the list (0..7) and its position as the fields hold it.
    int Station() const { return station_; }
    void SelectStation(int station);
    QCheckBox* EnableBox() const { return enable_; }
    QGroupBox* TurretGroup() const { return turretGroup_; }
    QGroupBox* PostGroup() const { return postGroup_; }
    CTurretPreview* Preview() const { return preview_; }

    void accept() override;
    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;
    int GetPrecision(int id) const override;

protected:
    bool DoDataExchange(bool save) override;

private:
    void ShowGroups();
    void UpdatePreview();

    AppProfile* profile_;
    bool runwell_;
    bool wasEnabled_ = false;
    bool enabled_ = false;
    bool changed_ = false;
    int station_ = 0;
    std::array<ToolPair, 8> stations_{};
    ToolPair post_{};
    double angle_ = 0;
    double offsetInches_ = 0;
    QCheckBox* enable_ = nullptr;
    QGroupBox* turretGroup_ = nullptr;
    QGroupBox* postGroup_ = nullptr;
    QGroupBox* offsetGroup_ = nullptr;
    QListWidget* stationList_ = nullptr;
    QRadioButton* sideRight_ = nullptr;
    QRadioButton* sideLeft_ = nullptr;
    QRadioButton* toolDown_ = nullptr;
    QRadioButton* toolUp_ = nullptr;
    CTurretPreview* preview_ = nullptr;
};
