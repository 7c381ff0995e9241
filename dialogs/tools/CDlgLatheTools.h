#pragma once
// CDlgLatheTools: the lathe tool library's editor ("Setup Tool Library" of the lathe programs). For each tool of
// the library (tool 0 is the reference tool the offsets are measured from, shown but not editable) its shape,
// name, description, turret station, whether the control compensates its nose radius, its Z and X offsets and
// its outline, drawn to scale beside them. The library hands it the position as the Position window shows it, with
// the offsets of the tool in use in force, and the "Position:" line shows that. "Current &Z" and "Current &X" take
// the offset that puts the tool's tip where it touches the stock now: on the face at the Z typed below them, on the
// diameter typed there (0 and 0: the program's zero, the face at Z 0 and the spindle's axis). Lengths show in the
// program's units.
// A tool is stored into a working copy when another is chosen and on OK; one that fails its check stays chosen
// with the offending field focused. OK writes the changed tools into the library (it is then saved at exit);
// Cancel writes nothing.
//
// It is the editor the library runs (ToolLibraryServer::Edit): RunLatheToolEditor answers as the library's
// editor does, kLatheEditorOk or kLatheEditorCancelled (below -998).
//
// CLatheToolPicture: a tool's outline drawn to scale in a sunken white frame, with the tip marked.

#include <QAbstractButton>
#include <optional>
#include <vector>

#include "lathe/ToolLibraryServer.h"
#include "shell/widgets/CDlgBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
struct MachineContext;

class CLatheToolPicture final : public QAbstractButton {
    Q_OBJECT
public:
    explicit CLatheToolPicture(QWidget* parent = nullptr);
    // The tool to draw (none: an empty frame); the scale follows the room.
    void SetTool(std::optional<LatheToolRecord> tool);
    double Scale() const { return scale_; }
    QSize sizeHint() const override { return {160, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ComputeScale();

    std::optional<LatheToolRecord> tool_;
    double scale_ = 1;
};

inline constexpr int kLatheEditorOk = 1;
inline constexpr int kLatheEditorCancelled = -999;

class CDlgLatheTools final : public CDlgBase {
    Q_OBJECT
public:
    enum ControlId : int {
        kList = 1146, kShape = 1148, kName = 1139, kDescription = 1138, kStation = 1358, kRadiusComp = 1150,
        kOffsetZ = 1134, kOffsetX = 1135, kCurrentZ = 1156, kCurrentX = 1157, kPosition = 1158, kOutline = 1159,
        kPicture = 1147, kUnitZ = 1401, kUnitX = 1402, kUnitOutline = 1403, kTouchZ = 1160, kTouchDiameter = 1161,
        kUnitTouchZ = 1404, kUnitTouchDiameter = 1405,
    };

    // The working copy starts as the library's tools; position0/1 are the handed-over positions of Z and X
    // (inches, the Position window's reading with the current tool's offsets in force), inch the units lengths are
    // shown in.
    CDlgLatheTools(ToolLibraryServer& library, MachineContext* context, double position0, double position1, bool inch,
                   QWidget* parent = nullptr);

    const std::vector<LatheToolRecord>& Tools() const { return tools_; }
    int SelectedTool() const { return selected_; }
    // Chooses a tool as the list does (the shown one is stored first; false when it failed its check).
    bool SelectTool(int n);
    QListWidget* List() const { return list_; }
    CLatheToolPicture* Picture() const { return picture_; }

    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void ShowTool(int n);
    bool StoreShown();
    bool ReadShown(LatheToolRecord& tool);
    void UpdateControls();
    void UpdatePicture();
    void OnShapeChosen();
    // The chosen tool's line in the list as the fields say it (before it is stored).
    void ShowListText();
    void TakeOffset(int axis);
    void RefreshListItem(int n);
    QString OutlineText(const std::vector<ToolPoint>& outline) const;
    bool ParseOutlineText(const QString& text, std::vector<ToolPoint>& outline) const;
    void Fail(const char* text, QWidget* focus);

    ToolLibraryServer& library_;
    MachineContext* context_;
    double position_[2];
    bool inch_;
    std::vector<LatheToolRecord> tools_;
    int selected_ = -1;
    bool changing_ = false;
    double offsetZ_ = 0, offsetX_ = 0;
    // The offsets of the tool in use, which the handed-over position has in force.
    double inForce_[2] = {0, 0};
    // Where the tip touches the stock: the face's Z and the diameter (inches).
    double touchZ_ = 0, touchDiameter_ = 0;

    QListWidget* list_;
    QComboBox* shape_;
    QLineEdit* name_;
    QLineEdit* description_;
    QSpinBox* station_;
    QCheckBox* radiusComp_;
    QLineEdit* outline_;
    QLabel* position_label_;
    CLatheToolPicture* picture_;
};

// The library's editor: the dialog over the library, run modally. kLatheEditorOk when the operator confirmed
// (the changes are in the library), kLatheEditorCancelled otherwise.
int RunLatheToolEditor(ToolLibraryServer& library, MachineContext* context, QWidget* owner, double position0,
                       double position1, bool inch);
