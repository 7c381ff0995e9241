#pragma once
// CLatheDlgSetupCS: the lathes' "Setup Coordinate Systems". It edits its own copy of the offsets of the user
// coordinate systems and of the work (G92) system along Z and X, marks which one is active, copies one system's
// offsets onto another, and can end by going to the selected system's offset.
//
// The table has n + 1 entries of four values (inches, axis 0 Z, axis 1 X): entry i < n is user system i
// ("G54".."G59", then "U01"..), entry n the work system. The active system is given and returned as such an
// index. The run ends with 1 (OK), 2 (Cancel) or 1108 ("&Go To Offset": the selection made active first).
//
//   CLatheDlgSetupCS dialog(context, frame);
//   dialog.table = ...; dialog.active = ...;
//   if (dialog.Run() != CLatheDlgSetupCS::kCancel) ... dialog.table, dialog.active

#include <array>
#include <vector>

#include "core/context/MachineContext.h"
#include "shell/widgets/CDlgBase.h"

class CListCS;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CLatheDlgSetupCS final : public CDlgBase {
    Q_OBJECT
public:
    enum Result : int { kOk = 1, kCancel = 2, kGoToOffset = 1108 };
    enum Control : int { kList = 1157, kFieldZ = 1134, kFieldX = 1135, kActive = 1106, kCopy = 1104, kPaste = 1105,
                         kGoTo = 1108 };

    CLatheDlgSetupCS(MachineContext* context, QWidget* parent = nullptr);
    ~CLatheDlgSetupCS() override;

    std::vector<Vector4> table;
    int active = 0;

    int Run();

    // As the operator would: the system selected in the list (false when the entry being edited was refused),
    // its offsets typed into the two fields, and the buttons.
    bool SelectSystem(int index);
    bool SetField(int id, const QString& text);
    void MakeActive();
    void Copy();
    void Paste();
    void GoToOffset();
    int Selected() const { return editing_; }
    CListCS* List() const { return list_; }
    QCheckBox* ActiveBox() const { return activeBox_; }
    QPushButton* PasteButton() const { return paste_; }

    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    double Stroke(int axis) const;
    bool ReadFields();
    void ShowSelection();
    void UpdateControls();
    void OnSelectionChange();

    MachineContext* context_;
    CListCS* list_;
    std::array<QLineEdit*, 2> fields_{};
    QCheckBox* activeBox_ = nullptr;
    QPushButton* paste_ = nullptr;
    int editing_ = -1;
    Vector4 clipboard_{};
    bool clipboardFull_ = false;
};
