#pragma once
// CDlgSetup3dVerifier: "3D Verify Setup", what the workpiece of the 3D cell is: a cuttable mesh ("Show 3D
// Verifier", with the size of its cells, the threshold) or a plain block, and the stock's material with the colour
// it gives (the user picks the colour of plastic). OK writes "Verify"/"Verify3D", "PolygonSize" (inches), "Color"
// and "Material" and has the workpiece built again; Cancel changes nothing.
#include "shell/widgets/CDlgBase.h"
#include "verify/StockSettings.h"

#include <QColor>

#include <filesystem>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class CDlgSetup3dVerifier : public CDlgBase {
    Q_OBJECT
public:
    enum Control : int {
        kUnit = 1012, kThreshold = 1349, kSwatch = 1387, kEditColor = 1388, kMaterialList = 1407, kColorLabel = 1409,
        kStockButton = 1492, kThresholdLabel = 1493, kShowVerifier = 1494,
    };
    static constexpr double kMinThreshold = 0.004, kMaxThreshold = 0.1;  // inches

    struct Environment {
        std::filesystem::path programIni;           // section "Verify"
        StockMachine machine = StockMachine::Mill;  // whose defaults a missing key has
        std::function<void()> stockSettings;        // "Stock && Vise Settings...": the stock set-up, this dialog open
        std::function<void()> rebuildWorkpiece;     // after OK
        // The colour dialog from a colour value; none when it was cancelled. Null: the system's colour dialog.
        std::function<std::optional<int>(int)> pickColor;
    };

    explicit CDlgSetup3dVerifier(Environment environment, QWidget* parent = nullptr);

    bool verify3D = false;
    double polygonSize = 0.02;  // inches
    int color = 255;            // colour value, red in the low byte
    int material = 4;

    // The colour the swatch shows, as a colour value.
    int SwatchColor() const;
    // Shows the dialog, and on OK writes the settings and has the workpiece built again; the dialog's result.
    int Run();

    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;

protected:
    bool DoDataExchange(bool save) override;

private:
    void OnMaterial();
    void OnEditColor();
    void EnableThreshold();
    void SetSwatch(int value);

    Environment env_;
    QCheckBox* show_ = nullptr;
    QComboBox* materials_ = nullptr;
    QWidget* swatch_ = nullptr;
    QLabel* colorLabel_ = nullptr;
    QPushButton* editColor_ = nullptr;
    QWidget* threshold_[3] = {};
};

// A colour value (red in the low byte) as a colour, and back.
QColor ColorOfValue(int value);
int ValueOfColor(const QColor& color);
