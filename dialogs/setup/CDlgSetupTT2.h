#pragma once
// CDlgSetupTT2: the Zorlathe's "Setup Tool Turret": with the turret, where the tool of each of the eight stations
// stands (one station at a time from the station list); without it, the manual tool post: its side, its tool's
// direction, its angle and where the tool stands on it; both: the offset of the turret or post along the cross
// slide ("TTPos", kept in mm, shown in the machine's units). The 3D cell places the tools by these values. The
// switch writes "INPUT2"/"TBBtn" too.
//
//   CDlgSetupTT2 dialog(context, profile, runwell, frame);
//   if (dialog.exec() == QDialog::Accepted && dialog.TurretChanged()) ... restart

#include "dialogs/setup/TurretSetupDialogBase.h"

class QListWidget;
class QRadioButton;

class CDlgSetupTT2 final : public TurretSetupDialogBase {
    Q_OBJECT
public:
    enum Control : int {
        kStations = 1544, kStationZ = 1526, kStationX = 1554, kPostZ = 1530, kPostX = 1528,
        kAngle = 1367, kOffset = 1368, kSideLeft = 1374, kSideRight = 1375, kToolUp = 1376, kToolDown = 1377,
        kPreview = 1371,
    };

    CDlgSetupTT2(MachineContext* context, AppProfile* profile, bool runwell, QWidget* parent = nullptr);

    // The station chosen in the list (0..7) and its position as the fields hold it.
    int Station() const { return station_; }
    void SelectStation(int station);
    CTurretPreview* Preview() const { return preview_; }

    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;
    int GetPrecision(int id) const override;

protected:
    bool DoDataExchange(bool save) override;
    // The offset along the cross slide goes with either set.
    void ShowGroups() override;
    void UpdatePreview() override;
    void WriteToolPost(plat::ProfileBatch& post) override;
    void WriteEither(plat::Profile& ini) override;

private:
    int station_ = 0;
    double offsetInches_ = 0;
    QGroupBox* offsetGroup_ = nullptr;
    QListWidget* stationList_ = nullptr;
    QRadioButton* sideRight_ = nullptr;
    QRadioButton* sideLeft_ = nullptr;
    QRadioButton* toolDown_ = nullptr;
    QRadioButton* toolUp_ = nullptr;
};
