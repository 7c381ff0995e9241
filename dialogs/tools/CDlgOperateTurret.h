#pragma once
// CDlgOperateTurret: "Operate Turret" turns the turret by hand. "+" and "-" are hold buttons: pressed, the turret
// advances towards its home station (stopping where the home sensor closes) or backs up a little; released, it
// stops. Either leaves the turret unhomed. "Home" homes the turret with the dialog out of the way. Every 100 ms
// (timer 259) the "Homed" and "Home Sensor" lamps show the turret's state and input 6, and while a hold button is
// down the 3D cell's turret turns with it.
//
// The hold buttons post message 1231 (TurretButtonEvent: the button and pressed or released) to the dialog, which
// starts or stops the move (TurretJog).
//
//   CDlgOperateTurret dialog(context, frame);
//   dialog.exec();

#include <QDialog>
#include <QEvent>
#include <QTimer>

#include "lathe/TurretJog.h"

class QLabel;
class QPushButton;
class QToolButton;
struct MachineContext;

// 1231: a hold button went down (pressed) or up.
class TurretButtonEvent final : public QEvent {
public:
    static const QEvent::Type kType;
    TurretButtonEvent(int button, bool pressed) : QEvent(kType), button_(button), pressed_(pressed) {}
    int Button() const { return button_; }
    bool Pressed() const { return pressed_; }

private:
    int button_;
    bool pressed_;
};

class CDlgOperateTurret final : public QDialog {
    Q_OBJECT
public:
    enum Control : int { kPlus = 1337, kMinus = 1338, kHome = 1339, kHomed = 1340, kHomeSensor = 1341, kDone = 1 };
    static constexpr int kTimerMs = 100;
    // The card input of the home sensor the lamp shows.
    static constexpr int kHomeSensorInput = 6;

    explicit CDlgOperateTurret(MachineContext* context, QWidget* parent = nullptr);
    ~CDlgOperateTurret() override;

    // The lamps from the turret and the input (the timer's work); the held move's progress.
    void Refresh();
    // Home: the dialog hides, the turret homes, the dialog comes back with the focus on "&Done".
    void HomeTurret();
    bool HomedLamp() const { return homedOn_; }
    bool SensorLamp() const { return sensorOn_; }
    const TurretJog& Jog() const { return jog_; }
    QToolButton* HoldButton(int id) const;
    QPushButton* Button(int id) const;

protected:
    bool event(QEvent* event) override;

private:
    void SetLamp(QLabel* lamp, bool on);

    MachineContext* context_;
    TurretJog jog_;
    QTimer timer_;
    QLabel* homed_ = nullptr;
    QLabel* sensor_ = nullptr;
    bool homedOn_ = false;
    bool sensorOn_ = false;
};
