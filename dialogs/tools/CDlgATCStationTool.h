#pragma once
// CDlgATCStationTool: "Select Tool For Station" asks which tool the operator placed in a station that has
// none loaded; the list holds the tools the library assigns to that station: a tool changer's station (the
// mills' library) or a turret station (the lathe tool library, its tools drawn as their outlines).

#include <QDialog>

class CToolLibrary;
class CStationCombo;

class CDlgATCStationTool final : public QDialog {
    Q_OBJECT
public:
    CDlgATCStationTool(const CToolLibrary* library, int station, int tool, QWidget* parent = nullptr);
    // A turret station (0..7) of the lathe tool library.
    struct TurretStation {
        int station = 0;
    };
    CDlgATCStationTool(TurretStation turret, int tool, QWidget* parent = nullptr);
    // The chosen tool (0: the station stays empty).
    int Tool() const { return tool_; }
    CStationCombo* Combo() const { return combo_; }
    void accept() override;

private:
    void Build(int station);

    CStationCombo* combo_ = nullptr;
    int tool_;
};
