#pragma once
// CDlgRefPt: "Machine Home / Reference Point" asks how the machine is to find its home: set it (the
// reference-point wizard), move to it and check it (only once the machine is homed), or take the current
// reference point as it is. Each button ends the dialog with OK and leaves its choice in Action().

#include <QDialog>

class QPushButton;

class CDlgRefPt final : public QDialog {
    Q_OBJECT
public:
    enum RefPtAction : int { kSetHome = 0, kMoveHome = 2, kUseCurrent = 3 };

    CDlgRefPt(bool homed, QWidget* parent = nullptr);
    int Action() const { return action_; }

private:
    QPushButton* AddChoice(int id, const QString& text, const QString& help, int action);

    int action_ = -1;
};
