#pragma once
// CDlgATC: "Operate ATC" works the tool changer directly: each station raised or lowered, the drawbar clamped
// or released, and the sensors shown (tool in spindle, tool in position, spindle rotating, air pressure,
// hardware locked), all read again every 200 ms. The outputs change at once. Only "&Close" ends the dialog
// (Escape and the close box only read the sensors again); closing with a station raised or the drawbar
// released asks first, and a tool put in or taken out by hand leaves the tool changer unconfirmed.

#include <QDialog>
#include <QTimer>
#include <array>

class QLabel;
class QPushButton;
class QRadioButton;
struct AtcState;
struct MachineContext;

class CDlgATC final : public QDialog {
    Q_OBJECT
public:
    // debug: "Settings"/"Debug" bit 0 shows the lock's clock and unlock buttons.
    CDlgATC(MachineContext* context, bool debug, QWidget* parent = nullptr);

    // The sensors read into the controls (the 200 ms timer, Escape, the close box).
    void Refresh();
    // A click on one of the radios 1187 .. 1196.
    void OnRadio(int id);
    // "&Close": false when the dialog stays open.
    bool TryClose();
    void reject() override { Refresh(); }

    bool SpindleWasEmpty() const { return spindleWasEmpty_; }
    QRadioButton* Radio(int id) const;
    QLabel* Sensor(int id) const;

private:
    MachineContext* context_;
    AtcState* state_;
    std::array<QRadioButton*, 10> radios_{};   // ids 1187 .. 1196
    std::array<QLabel*, 5> sensors_{};         // ids 1199 .. 1203
    QTimer timer_;
    bool clockBit_ = false;
    bool spindleWasEmpty_ = false;
    bool handling_ = false;
};
