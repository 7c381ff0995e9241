#pragma once
// CDlgSetupRouterClamps: the router's "Setup Stock and Clamps": the stock and spacer, the stock's corner and turn
// on the table and a step clamp or a grip clamp on any of the 49 mounting places, with a live 3D preview of the
// table ("PELROUTERTABLE.3DC") in which a double click picks a place. OK checks the clamps and writes the places
// in use; choosing the car jig ends the dialog with kChangeType and writes nothing.
#include "cellview/setup/RouterClampScene.h"
#include "cellview/setup/StockClampsDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class C3DWnd;
class CToolTipButton;
class QWidget;

// viseType: the kind at the end (2 after kChangeType).
class CDlgSetupRouterClamps : public StockClampsDialog {
    Q_OBJECT
public:
    enum Control : int {
        kTypeList = 1009, kInUse = 1435, kClampSize = 1436, kBlockSize = 1437, kShift = 1438, kStud = 1439,
        kAngle = 1441, kPartX = 1451, kPartY = 1452, kPartAngle = 1453, kRedirect = 1505, kDefaultCamera = 1506,
        kDrag = 1508, kSetupClamps = 1510, kPlaceList = 1513, kPositionTitle = 1523,
    };

    CDlgSetupRouterClamps(StockSetupEnvironment environment, int kind, QWidget* parent = nullptr);
    ~CDlgSetupRouterClamps() override;

    routerclamps::RouterClampScene& Scene() { return scene_; }
    int Selected() const { return selected_; }
    int ViewMode() const { return viewMode_; }

    // A pick in the preview: the part's tag as the control reports it and the part hit (null when the cursor's
    // part is not known).
    void OnPicked(int tag, gfx::Clump* hit);

    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;

protected:
    clampsetup::FixtureTableScene& StockScene() override { return scene_; }
    void OnStockChanged() override;
    // The stock group's fields and the stock's corner and turn.
    bool DoDataExchange(bool save) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Create3DPreview();
    void SetViewMode(int mode);
    void Select(int place);
    void UpdateSelectedControls();
    // The stock's corner fields and the note of what they take.
    void ShowStockPosition();
    QString Shown(double inches) const;  // a length as the fields show it
    void OnKind(int index);
    void OnInUse(bool checked);
    void OnSize(bool block, int index);
    void OnAngle();
    void OnShift();
    void OnStockPosition();
    void OnOk();
    gfx::Clump* PartAtCursor() const;

    routerclamps::RouterClampScene scene_;
    int selected_ = -1;
    int viewMode_ = 0;
    bool ready_ = false;
    int updating_ = 0;
    C3DWnd* window3D_ = nullptr;
    QComboBox* places_ = nullptr;
    QCheckBox* inUse_ = nullptr;
    QComboBox* clampSize_ = nullptr;
    QComboBox* blockSize_ = nullptr;
    QLineEdit* positionEdits_[3] = {};
    QLineEdit* angle_ = nullptr;
    QLineEdit* shift_ = nullptr;
    QLineEdit* stud_ = nullptr;
    QWidget* stepControls_ = nullptr;
    QLabel* gripNote_ = nullptr;
    QLabel* rangeNote_ = nullptr;
    QLabel* placeNote_ = nullptr;  // what to do with the selected place
    CToolTipButton* modeButtons_[4] = {};
};
