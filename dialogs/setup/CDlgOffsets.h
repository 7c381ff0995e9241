#pragma once
// CDlgOffsets: "Setup Offsets", the machine's 199 offset registers (1 .. 199) that the tool length
// compensation reads during a run. Values are kept as typed, in the machine's present unit (the dialog says
// so). A changed value lives in the list until OK; OK writes the changed registers and marks the offsets to be
// written to the program INI ("Offsets"); Cancel drops them.
//
// CListOffsets: the owner-drawn list, one row per register ("%d\t%g": the number, then the value at 40
// pixels), with the changed value of a row in place of the register's.
//
//   if (CDlgOffsets::RunDialog(context, frame)) ...   // 1 after OK

#include <QListWidget>
#include <optional>
#include <vector>

#include "shell/base/TextCells.h"
#include "shell/widgets/CDlgBase.h"

struct MachineContext;
class QLineEdit;

class CListOffsets final : public QListWidget, public TextCellSource {
    Q_OBJECT
public:
    static constexpr int kRegisters = 199;
    static constexpr int kTextLeft = 5;   // the number, from the row's left edge
    static constexpr int kTabStop = 40;   // the value, at least (further when the font needs the room)

    explicit CListOffsets(QWidget* parent = nullptr);

    // 199 rows over the registers (entries 1 .. 199 of the array; a missing entry reads 0).
    void Bind(const std::vector<double>* registers);
    // The row's value: its changed value, else the register's.
    double Value(int row) const;
    double RegisterValue(int row) const;
    // Stores a value: one within the geometry tolerance of the register drops the row's changed value;
    // the row is repainted when what it shows changed.
    void SetValue(int row, double value);
    bool IsChanged(int row) const;
    // "%d\t%g".
    QString RowText(int row) const;
    // Where the values start: 40 pixels, or as far as the register numbers and their heading need.
    int TabStop() const;
    // The register numbers (1 .. 199) with their changed values.
    std::vector<std::pair<int, double>> ChangedValues() const;

    std::vector<TextCell> TextCells() const override;

private:
    class Delegate;
    const std::vector<double>* registers_ = nullptr;
    std::vector<std::optional<double>> changed_;
};

class CDlgOffsets final : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kList = 1173;
    static constexpr int kValueField = 1175;
    static constexpr int kCurrentZ = 1156;

    CDlgOffsets(MachineContext* context, QWidget* parent = nullptr);

    CListOffsets* List() const { return list_; }

    // Runs the dialog: Cancel 0, nothing changed; OK writes the changed values into the registers, marks the
    // offsets changed when any was, and gives 1.
    static int RunDialog(MachineContext* context, QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    // The edit into the row being edited; false when its entry is refused.
    bool StoreEdit();
    void OnSelectionChange(int row);
    void OnCurrentZ();

    MachineContext* context_;
    CListOffsets* list_;
    QLineEdit* edit_;
    int editing_ = -1;
    double value_ = 0;
};
