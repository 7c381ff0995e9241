#pragma once
// CDlgATCCfg: "Configure ATC" tells the program which tool sits in each of the four stations and which
// station's tool is in the spindle ("In Use"), or that the tool plug is in use. Each station's list holds only
// the tools the library assigns to that station. The "In Use" choices can be made only while the spindle holds a
// tool, and then one must be made: OK refuses a choice that names no tool.

#include <QDialog>
#include <array>

#include "core/base/IOperator.h"

class CToolLibrary;
class CStationCombo;
class QButtonGroup;
class QRadioButton;

class CDlgATCCfg final : public QDialog {
    Q_OBJECT
public:
    CDlgATCCfg(const CToolLibrary* library, const AtcConfiguration& configuration, QWidget* parent = nullptr);

    // The operator's choice after OK: the four station tools and the station in use (-1: the tool plug).
    AtcConfiguration Configuration() const { return result_; }
    CStationCombo* Station(int station) const { return combos_[static_cast<std::size_t>(station)]; }
    // The radios: 0 "Tool &Plug In Use", 1..4 "In Use" of stations 1..4.
    QRadioButton* InUse(int index) const { return radios_[static_cast<std::size_t>(index)]; }

    void accept() override;

private:
    // The "In Use" radios follow the spindle's sensor and the station lists.
    void UpdateInUse();

    std::array<CStationCombo*, 4> combos_{};
    std::array<QRadioButton*, 5> radios_{};
    QButtonGroup* group_;
    AtcConfiguration result_;
};
