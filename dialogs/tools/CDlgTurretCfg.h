#pragma once
// CDlgTurretCfg: "Configure Turret" tells the program which tool sits in each of the turret's eight stations.
// Each station's list offers the empty place and the tools the lathe tool library assigns to that station, drawn
// as their outlines; the station's present tool is chosen. OK hands the eight choices back; the turret takes
// them (ApplyTurretConfiguration).
//
//   CDlgTurretCfg dialog(stationTools, frame);
//   if (dialog.exec() == QDialog::Accepted) tools = dialog.StationTools();

#include <QDialog>
#include <array>

class CStationCombo;

class CDlgTurretCfg final : public QDialog {
    Q_OBJECT
public:
    // The station lists' control ids, stations 1 to 8.
    static constexpr std::array<int, 8> kStationIds{1206, 1207, 1208, 1209, 1328, 1212, 1327, 1213};

    explicit CDlgTurretCfg(const std::array<int, 8>& stationTools, QWidget* parent = nullptr);

    std::array<int, 8> StationTools() const { return result_; }
    CStationCombo* Station(int station) const { return combos_[static_cast<std::size_t>(station)]; }
    void accept() override;

private:
    std::array<CStationCombo*, 8> combos_{};
    std::array<int, 8> result_{};
};
