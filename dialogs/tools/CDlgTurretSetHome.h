#pragma once
// CDlgTurretSetHome: "Set Turret Home Position" asks how to home the turret: turn it to its home station
// ("Move Turret &Home", OK), or home it and come back to the station it stood on (1333, captioned with that
// station's number; not offered when no station is known), or leave it (Cancel).
//
//   CDlgTurretSetHome dialog(3, frame);
//   switch (dialog.Run()) { case kTurretHomeOnly: ... case kTurretHomeAndReturn: ... }

#include <QDialog>

class QPushButton;

class CDlgTurretSetHome final : public QDialog {
    Q_OBJECT
public:
    enum Control : int { kHome = 1, kCancel = 2, kHomeAndReturn = 1333 };

    // station: the current station as shown (1 to 8); below 1 the return button is hidden.
    explicit CDlgTurretSetHome(int station, QWidget* parent = nullptr);
    // kTurretHomeOnly, kTurretHomeAndReturn or kTurretHomeCancel (lathe/Turret.h).
    int Run();
    QPushButton* Button(int id) const;
};
