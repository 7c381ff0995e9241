#pragma once
// CDlgSetupTT: the Kavlathe's "Setup Tool Turret": with the turret all eight stations' tool positions at once;
// without it the manual tool post: its place on the cross slide (bottom, middle, top), its angle, whether its
// tool stands vertical or horizontal and in which of its two places, and where the tool stands on it. The
// turret's fields take the tool post's place in the dialog, which shows one set or the other. The switch writes
// no "INPUT2"/"TBBtn"; no cross-slide offset is kept.

#include "dialogs/setup/TurretSetupDialogBase.h"

class QRadioButton;

class CDlgSetupTT final : public TurretSetupDialogBase {
    Q_OBJECT
public:
    static constexpr std::array<int, 8> kStationZ{1526, 1558, 1527, 1559, 1529, 1560, 1531, 1561};
    static constexpr std::array<int, 8> kStationX{1554, 1562, 1555, 1563, 1556, 1564, 1557, 1565};
    enum Control : int {
        kPostZ = 1530, kPostX = 1528, kAngle = 1367, kToolFirst = 1378, kToolSecond = 1379,
        kBottom = 1380, kMiddle = 1381, kTop = 1382, kVertical = 1383, kHorizontal = 1384, kPreview = 1371,
    };

    CDlgSetupTT(MachineContext* context, AppProfile* profile, bool runwell, QWidget* parent = nullptr);

    QRadioButton* Radio(int id) const;

    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;
    int GetPrecision(int id) const override;

protected:
    bool DoDataExchange(bool save) override;
    // The tool's places named for its direction, and the preview.
    void UpdatePreview() override;
    void WriteToolPost(plat::ProfileBatch& post) override;
};
