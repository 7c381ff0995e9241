#pragma once
// CDlgATCStationTool: "Select Tool For Station" asks which tool the operator placed in a station that has
// none loaded; the list holds the tools the library assigns to that station.

#include <QDialog>

class CToolLibrary;
class CStationCombo;

class CDlgATCStationTool final : public QDialog {
    Q_OBJECT
public:
    CDlgATCStationTool(const CToolLibrary* library, int station, int tool, QWidget* parent = nullptr);
    // The chosen tool (0: the station stays empty).
    int Tool() const { return tool_; }
    CStationCombo* Combo() const { return combo_; }
    void accept() override;

private:
    CStationCombo* combo_;
    int tool_;
};
