#pragma once
// CDlgSetupSmallClamps: "Setup Stock and Clamps", how the stock stands on the mill's cross-slide under up to four
// step clamps. The part's corner and turn, the stock and spacer sizes and each clamp's use, place and angle are
// edited against a live 3D preview of the table (a 3D control of the dialog's own, on "<base>TABLE.3DC"). The
// clamps are placed and checked in the dialog's scene whether or not the preview is drawn. OK checks the set-up
// (sizes, clamps against the work and each other, step blocks on the slide, the part held) and writes it; choosing
// a vise in the type list ends the dialog with kChangeType.
#include "cellview/setup/ClampSetupScene.h"
#include "cellview/setup/MillClampsDialog.h"

#include <cmath>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

class CDlgSetupSmallClamps : public MillClampsDialog {
    Q_OBJECT
public:
    enum Control : int {
        kTypeList = 1009, kUnitX = 1012, kUnitY = 1013, kUnitClamp = 1014, kLeftRear = 1429, kRightRear = 1430,
        kLeftFront = 1431, kRightFront = 1432, kInUse = 1435, kClampPos = 1438, kClampAngle = 1441, kPosBar = 1449,
        kAngleBar = 1450, kPartX = 1451, kPartY = 1452, kPartAngle = 1453, kLockStud = 1454,
    };

    explicit CDlgSetupSmallClamps(StockSetupEnvironment environment, QWidget* parent = nullptr);
    ~CDlgSetupSmallClamps() override;

    clampsetup::ClampSetupScene& Scene() { return scene_; }
    int CurrentClamp() const { return current_; }

protected:
    clampsetup::MillTableScene& MillScene() override { return scene_; }
    void OnStockChanged() override;
    int BarValue(double value) const override { return int(std::lround(value)); }

private:
    void ShowClamp(int k);
    void OnInUse(bool checked);
    void OnOk();

    clampsetup::ClampSetupScene scene_;
    QRadioButton* clampChoice_[4] = {};
    QCheckBox* inUse_ = nullptr;
    QCheckBox* lockStud_ = nullptr;
};
