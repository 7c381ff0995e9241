#pragma once
// CDlgSetupCS: "Setup Coordinate Systems". It edits its own copy of the offsets from the reference point of
// the machine's user coordinate systems and of the work system along X, Y and Z, chooses the active one, and
// shows the user systems in an X-Y and a Z preview, where a system's origin can also be dragged (CBtnCSXY).
// "&Go To Offset" makes the selection active and applies it first.
//
//   CDlgSetupCS dialog(context, frame);
//   dialog.table = ...; dialog.active = ...;
//   if (dialog.Run() != CDlgSetupCS::kCancel) ... dialog.table, dialog.active

#include "dialogs/setup/CoordSystemsDialogBase.h"

class CBtnCSXY;
class CBtnCSZ;
class CBtnCSLabel;
class QLabel;
class QPushButton;

class CDlgSetupCS final : public CoordSystemsDialogBase {
    Q_OBJECT
public:
    enum Control : int {
        kFieldX = 1134, kFieldY = 1135, kFieldZ = 1136, kCurrentPos = 1109, kZero = 1110,
        kMakeActive = 1106, kCopy = 1104, kPaste = 1105, kApply = 1107, kGoTo = 1108, kPreviewXY = 1148,
        kPreviewZ = 1158, kRulerX = 1150, kRulerY = 1149, kRulerZ = 1152, kLabelX0 = 1249, kLabelX1 = 1248,
        kLabelY0 = 1247, kLabelY1 = 1245, kLabelZ0 = 1244, kLabelZ1 = 1246,
    };

    CDlgSetupCS(MachineContext* context, QWidget* parent = nullptr);
    ~CDlgSetupCS() override;

    // What the previews show and do.
    int UserSystemCount() const { return static_cast<int>(table.size()) - 1; }
    int EditingIndex() const { return editing_; }
    QString SystemName(int index) const;
    // The X and Y offsets of the system being edited, shown in their fields; the previews repainted.
    void MoveEditedSystem(double x, double y);
    void SetEditedOffsets(const Vector4& offsets);

    CBtnCSXY* PreviewXY() const { return previewXY_; }
    CBtnCSZ* PreviewZ() const { return previewZ_; }

protected:
    void OnInitDialog() override;
    bool ColumnRead(int axis) const override { return !context_ || axis < context_->axisCount; }
    void UpdateControls() override;

private:
    void OnCurrentPos();
    void OnZero();
    void OnPaste();
    void OnGoTo();
    void SetUpRulers();

    CBtnCSXY* previewXY_;
    CBtnCSZ* previewZ_;
    std::array<CBtnCSLabel*, 3> rulers_{};
    std::array<QLabel*, 6> rulerLabels_{};
    QPushButton* makeActive_ = nullptr;
    QPushButton* paste_ = nullptr;
};
