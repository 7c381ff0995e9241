#pragma once
// CDlgSetupSmallClamps: "Setup Stock and Clamps", how the stock stands on the mill's cross-slide under up to four
// step clamps. The part's corner and turn, the stock and spacer sizes and each clamp's use, place and angle are
// edited against a live 3D preview of the table (a 3D control of the dialog's own, on "<base>TABLE.3DC"). The
// clamps are placed and checked in the dialog's scene whether or not the preview is drawn. OK checks the set-up
// (sizes, clamps against the work and each other, step blocks on the slide, the part held) and writes it; choosing
// a vise in the type list ends the dialog with kChangeType.
#include "cellview/setup/ClampSetupScene.h"
#include "cellview/setup/StockSetupEnvironment.h"
#include "shell/widgets/CDlgBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QWidget;

namespace sim3d {
class Wy3DSimWidget;
}

class CDlgSetupSmallClamps : public CDlgBase {
    Q_OBJECT
public:
    enum Control : int {
        kTypeList = 1009, kUnitX = 1012, kUnitY = 1013, kUnitClamp = 1014, kPreviewFrame = 1428,
        kLeftRear = 1429, kRightRear = 1430, kLeftFront = 1431, kRightFront = 1432, kInUse = 1435,
        kClampPos = 1438, kClampAngle = 1441, kPosBar = 1449, kAngleBar = 1450, kPartX = 1451, kPartY = 1452,
        kPartAngle = 1453, kLockStud = 1454, kStockLength = 1484, kStockWidth = 1485, kStockHeight = 1486,
        kSpacerHeight = 1487, kStockTitle = 1488,
    };
    static constexpr int kChangeType = 8;     // the dialog's result when a vise was chosen
    static constexpr int kPreviewControl = 2000;

    explicit CDlgSetupSmallClamps(StockSetupEnvironment environment, QWidget* parent = nullptr);
    ~CDlgSetupSmallClamps() override;

    // After kChangeType: the vise type chosen.
    int viseType = 0;

    clampsetup::ClampSetupScene& Scene() { return scene_; }
    int CurrentClamp() const { return current_; }
    sim3d::Wy3DSimWidget* Preview() const { return preview_; }

    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;

protected:
    bool DoDataExchange(bool save) override;
    void OnInitDialog() override;

private:
    void Create3DPreview();
    void Render();
    bool Metric() const;
    QString Length(double mm) const;  // "%.2f" in the display unit

    void OnPartChanged();
    void ShowPart();
    void ShowClamp(int k);
    void OnInUse(bool checked);
    void OnClampPositionText();
    void OnClampAngleText();
    void OnPositionBar(int value);
    void OnAngleBar(int value);
    void OnStockChanged();
    void OnType(int index);
    void OnOk();

    StockSetupEnvironment env_;
    clampsetup::ClampSetupScene scene_;
    ProfileVector stockMax_{}, spacerMax_{};
    int current_ = 0;
    int updating_ = 0;  // the dialog writes its own texts: their change notes are not edits
    sim3d::Wy3DSimWidget* preview_ = nullptr;
    QWidget* previewFrame_ = nullptr;
    QComboBox* type_ = nullptr;
    QLineEdit* partEdits_[3] = {};
    QLineEdit* stockEdits_[4] = {};
    QRadioButton* clampChoice_[4] = {};
    QCheckBox* inUse_ = nullptr;
    QCheckBox* lockStud_ = nullptr;
    QLineEdit* clampPos_ = nullptr;
    QLineEdit* clampAngle_ = nullptr;
    QScrollBar* posBar_ = nullptr;
    QScrollBar* angleBar_ = nullptr;
};
