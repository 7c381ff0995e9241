#include "tools/ncrun/NcRunMachine.h"

#include "core/context/MachineContextSetup.h"
#include "core/controllers/CStepperCard.h"
#include "core/controllers/StepperController.h"
#include "core/controllers/TestController.h"
#include "driver/emulated/EmulatedAccessoryBoard.h"
#include "driver/emulated/EmulatedAxiscard.h"
#include "driver/emulated/EmulatedParallelPort.h"

#ifndef WKAV_RESOURCE_DIR
#define WKAV_RESOURCE_DIR "resources"
#endif

namespace {

class SimulatedMachine final : public NcRunMachine {
public:
    SimulatedMachine() { RegisterTestController(); }
    int ControllerType() const override { return kControllerTest; }
};

class StepperMachine final : public NcRunMachine {
public:
    explicit StepperMachine(plat::Clock& clock) : card_(clock), port_(0), board_(port_, clock)
    {
        RegisterStepController();
        SetStepCardDevice(card_.Name());
        SetStepServiceThread(true);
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
    if (options.controller == "stepper") return std::make_unique<StepperMachine>(clock);
    return std::make_unique<SimulatedMachine>();
}
