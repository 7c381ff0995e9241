#include "tools/ncrun/NcRunMachine.h"

#include "core/context/MachineContextSetup.h"
#include "core/controllers/CStepperCard.h"
#include "core/controllers/StepperController.h"
#include "core/controllers/TestController.h"
#include "driver/emulated/EmulatedAccessoryBoard.h"
#include "driver/emulated/EmulatedAxiscard.h"
#include "driver/emulated/EmulatedParallelPort.h"
#include "lathe/TurretIndex.h"

#ifndef WKAV_RESOURCE_DIR
#define WKAV_RESOURCE_DIR "resources"
#endif

namespace {

class SimulatedMachine final : public NcRunMachine {
public:
    SimulatedMachine() { RegisterTestController(); }
    int ControllerType() const override { return kControllerTest; }
};

// The lathes' machine: the turret on the card's third step channel, its home switch closing over 300 steps of
// every revolution of 12,000 (eight stations of 1500), and a spindle whose index pulse times the threading passes.
constexpr std::int64_t kTurretRevolution = 12000;
constexpr std::int64_t kTurretHomeFrom = 6000;
constexpr std::int64_t kTurretHomeWidth = 300;
constexpr double kSpindleRpm = 600;

// The machines with home switches (the Kavmill's and the Pelrouter's): each axis's switch closes on its limit
// input 1.5 in (X, searched in the negative direction), 1.25 in (Y) and 0.75 in (Z) from where it stands at start.
constexpr std::int64_t kHomeSwitchX = -6000;
constexpr std::int64_t kHomeSwitchY = 5000;
constexpr std::int64_t kHomeSwitchZ = 3000;

class StepperMachine final : public NcRunMachine {
public:
    StepperMachine(plat::Clock& clock, const std::string& config) : card_(clock), port_(0), board_(port_, clock)
    {
        RegisterStepController();
        SetStepCardDevice(card_.Name());
        SetStepServiceThread(true);
        emu::EmulatedCard& card = card_.Card();
        if (config == "zorlathe" || config == "kavlathe") {
            card.AddRotarySwitch(2, kTurretHomeInput, kTurretHomeFrom, kTurretHomeWidth, kTurretRevolution);
            card.SetSpindleRpm(kSpindleRpm);
        }
        if (config == "kavmill" || config == "pelrouter") {
            card.AddPositionSwitch(0, emu::EmulatedCard::kInNegativeLimit, kHomeSwitchX, true);
            card.AddPositionSwitch(1, emu::EmulatedCard::kInPositiveLimit, kHomeSwitchY, false);
            card.AddPositionSwitch(2, emu::EmulatedCard::kInPositiveLimit, kHomeSwitchZ, false);
        }
    }
    ~StepperMachine() override { SetStepCardDevice(CStepperCard::kDeviceName); }
    int ControllerType() const override { return kControllerStepper; }
    std::filesystem::path BaseIni() const override
    {
        return std::filesystem::path(WKAV_RESOURCE_DIR) / "samples" / "stepper.ini";
    }
    emu::EmulatedAccessoryBoard* AccessoryBoard() override { return &board_; }

private:
    emu::EmulatedAxiscard card_;
    emu::EmulatedParallelPort port_;
    emu::EmulatedAccessoryBoard board_;
};

}  // namespace

std::unique_ptr<NcRunMachine> MakeNcRunMachine(const NcRunOptions& options, plat::Clock& clock)
{
    if (options.controller == "stepper") return std::make_unique<StepperMachine>(clock, options.config);
    return std::make_unique<SimulatedMachine>();
}
