#pragma once
// CDlgTools: "Setup Tool Library" edits a working copy of the tool library: for each of the 21 tools (tool 0 is
// the reference tool the heights are measured against) its type, description, material, station, teeth,
// diameter, diameter offset and height, a Bull Mill's corner radius and a Tapered End Mill's taper angle and
// outer diameter; the tools drawn to scale in a list, the type in a picture. A tool is stored when another is
// chosen, on "Appl&y", on OK and before the materials are edited; a tool that fails its check is never left
// (the dialog keeps it selected, the offending field focused). Nothing reaches the application's library
// before OK of the Setup Library command (ToolLibraryCommand).
//
// CBtnToolPreview: the type's picture in a sunken frame.

#include <QAbstractButton>
#include <QPixmap>
#include <functional>

#include "core/machine/CToolLibrary.h"
#include "shell/widgets/CDlgBase.h"

class CListTools;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
struct MachineContext;

class CBtnToolPreview final : public QAbstractButton {
    Q_OBJECT
public:
    explicit CBtnToolPreview(QWidget* parent = nullptr);
    // The type picture of that bitmap id; the button takes its size plus 4 pixels each way. 0 when there is no
    // such picture.
    int SetBitmap(int bitmapId);
    int BitmapId() const { return bitmapId_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    int bitmapId_ = 0;
};

class CDlgTools final : public CDlgBase {
    Q_OBJECT
public:
    enum ControlId : int {
        kList = 1146, kDescription = 1138, kType = 1148, kStation = 1358, kTeeth = 1140, kMaterial = 1149,
        kEditMaterials = 1106, kDiameter = 1135, kHeight = 1134, kCurrentZ = 1156, kTaperAngle = 1141,
        kDiameterOffset = 1142, kCornerRadius = 1136, kSecondDiameter = 1143, kPicture = 1147, kCopy = 1104,
        kPaste = 1105, kApply = 1107,
    };

    // The working library starts as a copy of `library`.
    CDlgTools(MachineContext* context, const CToolLibrary& library, QWidget* parent = nullptr);

    CToolLibrary& Library() { return library_; }
    int SelectedIndex() const { return selectedIndex_; }
    CListTools* List() const { return list_; }
    CBtnToolPreview* Picture() const { return picture_; }
    // The two diameter fields sit swapped (the outer diameter on top) while a Tapered End Mill is shown.
    bool TaperLayout() const { return taperLayout_; }
    // The row of the grid a control sits in (for the swap of the diameter fields).
    int RowOf(int id) const;

    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;
    void accept() override;

    // The edit-materials step: "Edit Tool &Materials..." runs the dialog through this (tests answer it).
    std::function<bool(CToolLibrary& library)> editMaterials;

protected:
    void OnInitDialog() override;

private:
    bool ReadInto(CTool& tool, const CTool& present);
    void ShowTool(const CTool& tool);
    void UpdateControls();
    void PlaceDiameterFields(bool taper);
    bool StoreSelected();
    void SelectIndex(int row);
    void OnListSelection();
    void OnTypeChange();
    void OnCopy();
    void OnPaste();
    void OnCurrentZ();
    void OnEditMaterials();
    void FillMaterials(const QString& select);
    void CheckMaterials();
    int TypeChosen() const;
    QString MaterialChosen() const;
    void Fail(const char* text, int focus);

    MachineContext* context_;
    CToolLibrary library_;
    CTool clipboard_;
    bool clipboardFull_ = false;
    int selectedIndex_ = -1;
    bool taperLayout_ = false;
    bool changing_ = false;
    // The edit variables.
    double diameter_ = 0, diameterOffset_ = 0, height_ = 0, taperAngle_ = 0, cornerRadius_ = 0, outerDiameter_ = 0;

    CListTools* list_;
    QGridLayout* grid_;
    QLineEdit* description_;
    QComboBox* type_;
    QComboBox* material_;
    QSpinBox* station_;
    QSpinBox* teeth_;
    CBtnToolPreview* picture_;
    QLabel* diameterLabel_;
    QLabel* outerLabel_;
    QLabel* secondLabel_;
    QPushButton* copy_;
    QPushButton* paste_;
};
