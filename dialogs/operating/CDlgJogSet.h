#pragma once
// CDlgJogSet: "Jog Settings", the jog pad's three speeds and three step sizes. The speeds are held to the
// machine's "MinFeed" .. "MaxFeed", the steps to "MinDist" .. the largest step ("JogSettings"/"MaxJogDist",
// at most 1); lengths show in the machine's unit. RunJogSettingsDialog fills it from the pad and, on OK,
// writes "JogSpeeds" and "JogSteps" and gives them to the pad.

#include <array>

#include "shell/widgets/CDlgBase.h"

class CDlgJog;
struct MachineContext;

class CDlgJogSet final : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kSlowField = 1168, kMediumField = 1171, kFastField = 1172;
    static constexpr int kStepAField = 1057, kStepBField = 1065, kStepCField = 1066;

    CDlgJogSet(MachineContext* context, double largestStep, QWidget* parent = nullptr);

    std::array<double, 3> speeds{};
    std::array<double, 3> steps{};

    double GetMaxValue(int id) const override;
    double GetMinValue(int id) const override;

protected:
    bool DoDataExchange(bool save) override;
    void OnInitDialog() override;

private:
    MachineContext* context_;
    double largestStep_;
};

// The settings of the pad edited; true on OK.
bool RunJogSettingsDialog(CDlgJog& pad, QWidget* parent);
