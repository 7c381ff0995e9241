#pragma once
// CDlgSetupVise: "Setup Stock & Vise", the stock held in one of the mill's vises: the manual vise with its four
// hold-down clamps, the dual-axis or the single-axis pneumatic vise (the output that works it); the Kavmill's
// vises and its low profile clamping kit; the router's car jig with its part offset and jig position. The stock and
// spacer sizes, the vise's offsets on the table and its angle are edited beside a picture of the vise. OK checks
// them against the vise's limits and ranges and writes them; choosing "Clamps" in the type list ends the dialog
// with kChangeType. A vise opened over another fixture's settings, or turned to another type or angle, starts
// with its offsets inside its own range.
#include "cellview/setup/StockSetupEnvironment.h"
#include "cellview/setup/StockSetupSettings.h"
#include "shell/widgets/CDlgBase.h"

class CBtnPreview;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CDlgSetupVise : public CDlgBase {
    Q_OBJECT
public:
    enum Control : int {
        kPicture = 1008, kTypeList = 1009, kYOffset = 1010, kXOffset = 1011, kUnitX = 1012, kUnitY = 1013,
        kOutputList = 1014, kOutputLabel = 1015, kPartOffset = 1017, kUnitPart = 1018, kClamp2 = 1419,
        kClamp6 = 1421, kClamp1 = 1422, kClamp5 = 1424, kAngleList = 1426, kJigList = 1427, kJigLabel = 1462, kStockLength = 1484,
        kStockWidth = 1485, kStockHeight = 1486, kSpacerHeight = 1487, kStockTitle = 1488,
    };
    static constexpr int kChangeType = 8;

    // The type (1 to 3; another opens the manual vise) the dialog opens with.
    CDlgSetupVise(StockSetupEnvironment environment, int type, QWidget* parent = nullptr);

    // The type the dialog stands on (after kChangeType: 0, the clamps).
    int ViseType() const { return vise_.setup.type; }
    const stocksetup::ViseSettings& Settings() const { return vise_; }

    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;

protected:
    bool DoDataExchange(bool save) override;
    void OnInitDialog() override;
    bool event(QEvent* event) override;

private:
    bool Metric() const;
    void OnTypeChange();
    void FillAngles(bool four);
    // Offsets outside the range of the vise's type and angle move to the nearest place inside it; a vise newly
    // chosen in the type list at 0 degrees first goes where its stock lies as a new machine's does.
    void FitOffsets(bool newVise);
    void OnOk();

    StockSetupEnvironment env_;
    stocksetup::ViseSettings vise_;
    ProfileVector stockMax_{}, spacerMax_{};
    QComboBox* type_ = nullptr;
    QComboBox* angle_ = nullptr;
    QComboBox* output_ = nullptr;
    QComboBox* jig_ = nullptr;
    QWidget* jigRow_[2] = {};
    CBtnPreview* picture_ = nullptr;
    QLineEdit* stockEdits_[4] = {};
    QWidget* partRow_[3] = {};
    QWidget* outputRow_[2] = {};
    QCheckBox* clamps_[4] = {};
};
