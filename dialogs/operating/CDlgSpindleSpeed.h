#pragma once
// CDlgSpindleSpeed: "Spindle Speed", the speed of the simulated machine in the 3D cell as a percentage, picked
// on a dial (0 .. 100) with its number box and step buttons. The caller sets the value and reads it back after
// "&Done"; closing the dialog any other way leaves it as it was.
//
//   CDlgSpindleSpeed dialog(frame);
//   dialog.value = percentage;
//   if (dialog.exec() == QDialog::Accepted) percentage = dialog.value;

#include <QDialog>
#include <cstdint>

class CSpindleDial;

class CDlgSpindleSpeed final : public QDialog {
    Q_OBJECT
public:
    enum Control : int { kDial = 1524, kMinus = 1083, kPlus = 1084, kNumber = 1086, kComputer = 1525, kDone = 1 };
    static constexpr int kFace = 418;

    explicit CDlgSpindleSpeed(QWidget* parent = nullptr);

    std::uint16_t value = 0;
    CSpindleDial* Dial() const { return dial_; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CSpindleDial* dial_;
    bool attached_ = false;
};

// The dialog the 3D cell opens on its speed knob: true, with the new percentage, after "&Done".
bool RunSpindleSpeedDialog(int& percentage, QWidget* parent = nullptr);
