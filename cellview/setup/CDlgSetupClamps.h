#pragma once
// CDlgSetupClamps: the Kavmill's "Setup Stock and Step Clamps": the part's corner and turn, the stock and spacer
// sizes and six step-clamp sets (in use, step clamp and step block sizes, place along the table and angle), with
// a live 3D preview of the table ("KAVMILLTABLE.3DC"). OK checks the set-up (sizes, sets against the work and each
// other, step blocks on the table, the part held) and writes it; choosing a vise in the type list ends the dialog
// with kChangeType and writes nothing.
#include "cellview/setup/MillClampsDialog.h"
#include "cellview/setup/StepClampKitScene.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

class CDlgSetupClamps : public MillClampsDialog {
    Q_OBJECT
public:
    enum Control : int {
        kTypeList = 1009, kUnitX = 1012, kUnitY = 1013, kUnitPos = 1014, kLeftRear = 1429, kInUse = 1435,
        kClampSize = 1436, kBlockSize = 1437, kSetPos = 1438, kSetAngle = 1441, kPosBar = 1449, kAngleBar = 1450,
        kPartX = 1451, kPartY = 1452, kPartAngle = 1453, kLockStud = 1454, kStudText = 1482,
    };

    explicit CDlgSetupClamps(StockSetupEnvironment environment, QWidget* parent = nullptr);
    ~CDlgSetupClamps() override;

    clampkit::StepClampKitScene& Scene() { return scene_; }
    int SelectedPlace() const { return current_; }
    // The selected place's controls shown again after a test or a pick changed its record.
    void ShowPlace(int i);

protected:
    clampsetup::MillTableScene& MillScene() override { return scene_; }
    void OnStockChanged() override;
    // What the corner fields allow for the stock as it stands.
    void PartShown() override;
    int BarValue(double value) const override { return int(value); }

private:
    void OnInUse(bool checked);
    void OnSize(bool block, int index);
    void OnOk();

    clampkit::StepClampKitScene scene_;
    QLabel* rangeNote_ = nullptr;
    QRadioButton* places_[clampkit::kPlaces] = {};
    QCheckBox* inUse_ = nullptr;
    QCheckBox* lockStud_ = nullptr;
    QComboBox* clampSize_ = nullptr;
    QComboBox* blockSize_ = nullptr;
    QLabel* stud_ = nullptr;
};
