#pragma once
// CLatheDlgSetupCS: the lathes' "Setup Coordinate Systems". It edits its own copy of the offsets of the user
// coordinate systems and of the work (G92) system along Z and X (the table's axis 0 Z, axis 1 X), marks which
// one is active, copies one system's offsets onto another, and can end by going to the selected system's offset
// ("&Go To Offset" makes the selection active first).
//
//   CLatheDlgSetupCS dialog(context, frame);
//   dialog.table = ...; dialog.active = ...;
//   if (dialog.Run() != CLatheDlgSetupCS::kCancel) ... dialog.table, dialog.active

#include "dialogs/setup/CoordSystemsDialogBase.h"

class QCheckBox;
class QPushButton;

class CLatheDlgSetupCS final : public CoordSystemsDialogBase {
    Q_OBJECT
public:
    enum Control : int { kFieldZ = 1134, kFieldX = 1135, kActive = 1106, kCopy = 1104, kPaste = 1105, kGoTo = 1108 };

    CLatheDlgSetupCS(MachineContext* context, QWidget* parent = nullptr);
    ~CLatheDlgSetupCS() override;

    // As the operator would (with SelectSystem, MakeActive and Copy): the offsets typed into the two fields, and
    // the buttons.
    bool SetField(int id, const QString& text);
    void Paste();
    void GoToOffset();
    int Selected() const { return editing_; }
    QCheckBox* ActiveBox() const { return activeBox_; }
    QPushButton* PasteButton() const { return paste_; }

protected:
    void OnInitDialog() override;
    void UpdateControls() override;

private:
    QCheckBox* activeBox_ = nullptr;
    QPushButton* paste_ = nullptr;
};
