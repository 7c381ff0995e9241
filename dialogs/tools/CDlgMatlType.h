#pragma once
// CDlgMatlType: "Tool Material Types" edits the tool library's materials: a name (unique, without regard to
// case), high-speed steel or carbide, and the feed-and-speed multiplier (0.01 .. 100). The dialog works on
// copies; OK makes them the library's material list in list order. At most 50 materials, at least one.

#include <string>
#include <vector>

#include "core/machine/CToolLibrary.h"
#include "shell/widgets/CDlgBase.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class CDlgMatlType final : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kMaxMaterials = 50;
    static constexpr int kMultiplier = 1254;

    explicit CDlgMatlType(CToolLibrary& library, QWidget* parent = nullptr);

    const std::vector<ToolMaterial>& Materials() const { return materials_; }
    int Current() const { return current_; }
    QListWidget* List() const { return list_; }

    double GetMaxValue(int id) const override { return id == kMultiplier ? 100.0 : CDlgBase::GetMaxValue(id); }
    double GetMinValue(int id) const override { return id == kMultiplier ? 0.01 : CDlgBase::GetMinValue(id); }

    void accept() override;

    // The name a copy of `name` gets: its trailing number (0 when none) plus one, until no name in the list has
    // it ("Steel" -> "Steel1", "Steel9" -> "Steel10").
    static std::string UniqueName(const std::string& name, const std::vector<ToolMaterial>& taken);

protected:
    void OnInitDialog() override;

private:
    // The edits back into the material being edited; false (with the name focused) when its name is taken.
    bool ReadBack();
    void Load(int index);
    void UpdateButtons();
    void OnSelectionChange();
    void OnAdd();
    void OnDelete();

    CToolLibrary& library_;
    std::vector<ToolMaterial> materials_;
    int current_ = -1;
    double multiplier_ = 1;
    bool changingSelection_ = false;
    QListWidget* list_;
    QLineEdit* name_;
    QRadioButton* hss_;
    QRadioButton* carbide_;
    QLineEdit* multiplierEdit_;
    QPushButton* add_;
    QPushButton* delete_;
};
