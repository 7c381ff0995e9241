#pragma once
// CoordSystemsDialogBase: what the mills' and the lathes' "Setup Coordinate Systems" share. It edits its own copy of
// the offsets table: n + 1 entries of four values (inches), entry i < n user system i ("G54".."G59", then
// "U01"..), entry n the work system; the active system is given and returned as such an index. The list of the
// systems, the offset fields of the selected one (ids from 1134, one per table column shown), the copy of one
// system's offsets and the end of the run (1 OK, 2 Cancel, 1108 "&Go To Offset") are the same in both; each
// dialog adds its own buttons and controls.

#include <QStringList>
#include <array>
#include <vector>

#include "core/context/MachineContext.h"
#include "dialogs/setup/CListCS.h"
#include "shell/widgets/CDlgBase.h"

class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class CoordSystemsDialogBase : public CDlgBase {
    Q_OBJECT
public:
    enum Result : int { kOk = 1, kCancel = 2, kGoToOffset = 1108 };
    static constexpr int kList = 1157;
    static constexpr int kFirstField = 1134;  // the field of the table's first column

    ~CoordSystemsDialogBase() override;

    // The offsets table (n + 1 entries, the work system last) and the active index; set before Run, read after.
    std::vector<Vector4> table;
    int active = 0;

    int Run();

    // Selects the system in the list as the operator would; false when the entry being edited was refused.
    bool SelectSystem(int index);
    // The selected system made the active one.
    void MakeActive();
    // The selected system's offsets kept for a paste (nothing when its fields hold a refused entry).
    void Copy();
    CListCS* List() const { return list_; }

    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;

protected:
    // `columns`: how many of the table's columns have a field.
    CoordSystemsDialogBase(MachineContext* context, int columns, QWidget* parent);

    // "&System" over the list, in a column of its own.
    QVBoxLayout* SystemColumn();
    // The fields of the table's columns with their letters and unit, a row each; the rows from `shown` on hidden.
    QGridLayout* OffsetFields(const QStringList& letters, int shown);
    // The fields registered with the dialog's site, before the dialog's own handlers: the site sees their changes
    // first. A change of the list's selection takes the fields of the system left.
    void RegisterFields();
    // A button of the dialog's column that is never the default one.
    QPushButton* Button(const char* text, int id);

    // The list filled from the table with the active system marked and selected, and its fields shown.
    void ShowSystems();
    // Whether a column's field is read (a field of an axis the machine does not have is not).
    virtual bool ColumnRead(int) const { return true; }
    // The buttons' and previews' states after a change of selection, active system or clipboard.
    virtual void UpdateControls() = 0;

    bool DoDataExchange(bool save) override;
    double Stroke(int axis) const;
    // The fields into the selected entry; false when one holds a refused entry.
    bool ReadFields();
    void ShowSelection();
    void OnSelectionChange();
    bool Editing() const { return editing_ >= 0 && editing_ < static_cast<int>(table.size()); }
    QLineEdit* Field(int column) const { return fields_[static_cast<std::size_t>(column)]; }

    MachineContext* context_;
    CListCS* list_;
    int editing_ = -1;
    Vector4 clipboard_{};
    bool clipboardFull_ = false;

private:
    int columns_;
    std::array<QLineEdit*, 4> fields_{};
};
