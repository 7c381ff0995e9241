#pragma once
// CDlgSoftLimits: "Setup Soft Limits", the negative and positive soft limit of the first three axes and the
// switch that makes the limits active. Each axis keeps its limits within its travel, which runs Stroke long
// from its reference point ("Homing"/"RefPtPos") away from the end it homes at (0 .. Stroke or -Stroke .. 0
// where the reference point is 0), and the negative limit never lies above the positive one: a value beyond
// its field's limits is refused with the range message. Limits cannot be enabled while the machine stands
// outside them where they act (message 2144): on a homed machine, and always in simulation, where the soft
// limits are the limit switches. OK writes the limits and the switch into the machine (the settings writer
// keeps them in the program INI); Cancel changes nothing.
//
//   CDlgSoftLimits::RunDialog(context, frame);

#include <array>

#include "shell/widgets/CDlgBase.h"

struct MachineContext;
class QCheckBox;

class CDlgSoftLimits final : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kEnable = 1242;
    // The edits of axis 0, 1 and 2.
    static constexpr std::array<int, 3> kNegative{1024, 1029, 1030};
    static constexpr std::array<int, 3> kPositive{1021, 1022, 1023};

    CDlgSoftLimits(MachineContext* context, QWidget* parent = nullptr);

    bool enabled = false;
    // Axis by axis: negative limit, positive limit (inches).
    std::array<double, 6> values{};

    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;

    // Enabled from machine flag 0x4; on OK each axis's "SoftLimNeg" and "SoftLimPos" and the flag. The dialog's
    // result.
    static int RunDialog(MachineContext* context, QWidget* parent = nullptr);

    void accept() override;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    int Axes() const;

    MachineContext* context_;
    QCheckBox* enable_;
};
