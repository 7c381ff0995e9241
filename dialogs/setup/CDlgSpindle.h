#pragma once
// CDlgSpindle: "Setup Spindle". Every action takes effect on the machine at once: the speed typed (applied when
// the field is left, with Enter or "&Done") or scrolled, the spindle switched on and off, its lock (machine flag
// 0x80, which also switches it off), its direction (output 8, where the machine has it) and the reset of the
// spindle override. Closing the dialog by any means keeps what was done.
//
// The scroll bar counts in steps of 10 RPM, or 1 when the speed range is below 1000 RPM; a line moves 25 steps,
// a page a tenth of the range. A typed speed is the text's leading whole number (a text that is no number at
// all keeps the speed), held within the spindle's range.
//
// A machine with a two-range spindle gear (the Kavlathe under its stepper controller) shows the "Range" radios:
// choosing the other range changes the gear at once, and the speed shown follows it (three times as fast in the
// high range for the same command).
//
//   CDlgSpindle::RunDialog(context, frame);

#include "core/context/MachineContext.h"
#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QLineEdit;
class QPushButton;
class QScrollBar;

class CDlgSpindle final : public QDialog {
    Q_OBJECT
public:
    enum Control : int {
        kSpeed = 1134, kScroll = 1177, kMaximum = 1181, kMinimum = 1180, kUnit = 1183, kResetOverride = 1182,
        kOverrideNote = 1184, kOn = 1178, kOff = 1179, kDisable = 1142, kReverse = 1143, kDone = 1219,
        kRange = 1332, kLow = 1325, kHigh = 1326,
    };
    // The spindle's gear: whether the high range is in, and the change to a range (true when it changed).
    struct GearRange {
        std::function<bool()> isHigh;
        std::function<bool(bool high)> setHigh;
    };
    static constexpr int kLineStep = 25;

    CDlgSpindle(MachineContext* context, QWidget* parent = nullptr);

    int speed = 0;        // RPM, as the field shows it
    bool disabled = false;
    bool reverse = false;
    int ScrollStep() const { return step_; }
    QScrollBar* ScrollBar() const { return scroll_; }

    // Applies the speed field's text (as on leaving it).
    void ApplySpeedText();
    // Shows or hides the speed controls by the spindle override and enables its reset.
    void UpdateOverrideControls();

    // The lathes' captions ("Spindle &On").
    void UseLatheCaptions();
    // Shows the "Range" radios over the gear, the one in force chosen.
    void ShowGearRange(GearRange range);
    // Choosing a range as its radio does.
    void ChooseRange(bool high);
    QRadioButton* RangeRadio(bool high) const { return high ? high_ : low_; }

    static int RunDialog(MachineContext* context, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetSpeed(int rpm);
    void OnScroll(int action);
    void OnDisable();

    MachineContext* context_;
    int step_ = 10;
    int minimum_ = 0, maximum_ = 0;
    QLineEdit* edit_;
    QScrollBar* scroll_;
    QPushButton* on_;
    QCheckBox* disable_;
    QCheckBox* reverse_;
    QGroupBox* range_ = nullptr;
    QRadioButton* low_ = nullptr;
    QRadioButton* high_ = nullptr;
    GearRange gear_;
};
