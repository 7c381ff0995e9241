#pragma once
// StockClampsDialog: what the stock-and-clamps dialogs of the mills and the router share: the settings they stand
// on and the largest stock and spacer these allow, the stock group's four fields, the frame of the live 3D preview
// of the table, the dialog's place over the program's window, and the end of an OK that writes the settings.
// Each dialog adds its clamps, the part's place and its own checks.
#include "cellview/setup/FixtureTableScene.h"
#include "cellview/setup/StockSetupEnvironment.h"
#include "core/base/ProfileRoutines.h"
#include "shell/widgets/CDlgBase.h"

#include <string>

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QSize;
class QWidget;

namespace sim3d {
class Wy3DSimWidget;
}

class StockClampsDialog : public CDlgBase {
    Q_OBJECT
public:
    enum StockControl : int {
        kPreviewFrame = 1428, kStockLength = 1484, kStockWidth = 1485, kStockHeight = 1486, kSpacerHeight = 1487,
        kStockTitle = 1488,
    };
    static constexpr int kChangeType = 8;  // the dialog's result when another fixture was chosen in the type list
    static constexpr int kPreviewControl = 2000;

    ~StockClampsDialog() override;

    // After kChangeType: the fixture type chosen.
    int viseType = 0;

    sim3d::Wy3DSimWidget* Preview() const { return preview_; }

    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;

protected:
    // `kind`: the fixture whose stock limits apply.
    StockClampsDialog(int templateId, StockSetupEnvironment environment, int kind, QWidget* parent);

    // The scene whose stock the stock group edits and on whose table the preview's clamps stand.
    virtual clampsetup::FixtureTableScene& StockScene() = 0;
    // A stock field was left: the dialog takes the new sizes.
    virtual void OnStockChanged() = 0;

    // The stock group's four fields.
    bool DoDataExchange(bool save) override;
    // Placed over the program's window.
    void OnInitDialog() override;

    bool Metric() const;
    QString UnitName() const;  // "mm" or "inch"
    // A length held in mm as the mills' fields show it: "%.2f" in the display unit.
    QString MmLength(double mm) const;
    void Render();

    // The preview's frame, added to `column` where it takes the spare height.
    void AddPreviewFrame(QBoxLayout* column, QSize minimum);
    // The stock group's fields registered with the scene's sizes, before the dialog's own handlers; leaving one
    // calls OnStockChanged.
    void AddStockFields();
    // The stock group's fields read into the scene's stock and spacer.
    void ReadStockFields();
    // The mills' preview: a 3D control of the dialog's own in the frame, on "<base>TABLE.3DC", in which a click
    // does nothing.
    void CreateOwnPreview();
    // The table's cell "<table>.3DC" of the data folder opened in the preview and the scene put on its table
    // object <table>; the user is told when the control cannot open it (a cell that is not there is no error).
    void OpenTableCell(const std::string& table, bool singleClicks);
    // The fixture chosen in the type list ends the dialog unless it is this dialog's own (index 0).
    void OnType(int index);
    // The end of an OK: the settings `written` or the user told why not; the reader is told and the dialog
    // closes only when they were.
    void AcceptWritten(bool written);

    StockSetupEnvironment env_;
    ProfileVector stockMax_{}, spacerMax_{};
    sim3d::Wy3DSimWidget* preview_ = nullptr;
    QWidget* previewFrame_ = nullptr;
    QComboBox* type_ = nullptr;
    QLineEdit* stockEdits_[4] = {};
};
