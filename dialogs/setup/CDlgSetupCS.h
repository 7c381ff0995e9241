#pragma once
// CDlgSetupCS: "Setup Coordinate Systems". It edits its own copy of the offsets from the reference point of
// the machine's user coordinate systems and of the work system, chooses the active one, and shows the user
// systems in an X-Y and a Z preview, where a system's origin can also be dragged (CBtnCSXY).
//
// The table has n + 1 entries of four values (inches): entry i < n is user system i ("G54".."G59", then
// "U01"..), entry n the work system. The active system is given and returned as such an index. The run ends
// with 1 (OK), 2 (Cancel) or 1108 ("&Go To Offset": the selection made active and applied first).
//
//   CDlgSetupCS dialog(context, frame);
//   dialog.table = ...; dialog.active = ...;
//   if (dialog.Run() != CDlgSetupCS::kCancel) ... dialog.table, dialog.active
//
// CListCS: the list of the systems, the active one in bold.

#include <QListWidget>
#include <vector>

#include "core/context/MachineContext.h"
#include "shell/widgets/CDlgBase.h"

class CBtnCSXY;
class CBtnCSZ;
class CBtnCSLabel;
class QLabel;
class QLineEdit;
class QPushButton;

class CListCS final : public QListWidget {
    Q_OBJECT
public:
    explicit CListCS(QWidget* parent = nullptr);
    // Marks the active line (bold) and repaints when it changed.
    void SetActiveIndex(int index);
    int ActiveIndex() const { return active_; }

private:
    class Delegate;
    int active_ = -1;
};

class CDlgSetupCS final : public CDlgBase {
    Q_OBJECT
public:
    enum Result : int { kOk = 1, kCancel = 2, kGoToOffset = 1108 };
    enum Control : int {
        kList = 1157, kFieldX = 1134, kFieldY = 1135, kFieldZ = 1136, kCurrentPos = 1109, kZero = 1110,
        kMakeActive = 1106, kCopy = 1104, kPaste = 1105, kApply = 1107, kGoTo = 1108, kPreviewXY = 1148,
        kPreviewZ = 1158, kRulerX = 1150, kRulerY = 1149, kRulerZ = 1152, kLabelX0 = 1249, kLabelX1 = 1248,
        kLabelY0 = 1247, kLabelY1 = 1245, kLabelZ0 = 1244, kLabelZ1 = 1246,
    };

    CDlgSetupCS(MachineContext* context, QWidget* parent = nullptr);
    ~CDlgSetupCS() override;

    // The offsets table (n + 1 entries, the work system last) and the active index; set before Run, read after.
    std::vector<Vector4> table;
    int active = 0;

    int Run();

    // What the previews show and do.
    int UserSystemCount() const { return static_cast<int>(table.size()) - 1; }
    int EditingIndex() const { return editing_; }
    QString SystemName(int index) const;
    // Selects the system in the list as the operator would; false when the entry being edited was refused.
    bool SelectSystem(int index);
    // The X and Y offsets of the system being edited, shown in their fields; the previews repainted.
    void MoveEditedSystem(double x, double y);
    void SetEditedOffsets(const Vector4& offsets);

    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;

    CListCS* List() const { return list_; }
    CBtnCSXY* PreviewXY() const { return previewXY_; }
    CBtnCSZ* PreviewZ() const { return previewZ_; }

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    double Stroke(int axis) const;
    bool ReadFields();
    void ShowSelection();
    void UpdateControls();
    void OnSelectionChange();
    void OnCurrentPos();
    void OnZero();
    void OnMakeActive();
    void OnCopy();
    void OnPaste();
    void OnGoTo();
    void SetUpRulers();

    MachineContext* context_;
    CListCS* list_;
    std::array<QLineEdit*, 3> fields_{};
    CBtnCSXY* previewXY_;
    CBtnCSZ* previewZ_;
    std::array<CBtnCSLabel*, 3> rulers_{};
    std::array<QLabel*, 6> rulerLabels_{};
    QPushButton* makeActive_ = nullptr;
    QPushButton* paste_ = nullptr;
    int editing_ = -1;
    Vector4 clipboard_{};
    bool clipboardFull_ = false;
    bool selecting_ = false;
};
