// A controller for tests: fills every slot of the hook table with a hook that records its slot number
// and acts on a small simulated machine (positions set at once, outputs kept in the output set).
// Tests set the results of the slots they care about and read back the calls.
//
//   FixtureController fixture;            // registers itself as the test controller (type 0)
//   MachineContext context;
//   InitMachineContext(&context, 0);      // context.hooks == &fixture.hooks
//   fixture.SetResult(58, 0);             // slot 58 refuses every flag change
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/context/ControllerHooks.h"
#include "core/context/MachineContextSetup.h"

struct MachineContext;

class FixtureController {
public:
    // Registers as the driver of `type` for its lifetime (the previous driver comes back after it).
    explicit FixtureController(int type = kControllerTest);
    ~FixtureController();
    FixtureController(const FixtureController&) = delete;
    FixtureController& operator=(const FixtureController&) = delete;

    ControllerHooks hooks;

    // Fills one of the slots the test controller leaves empty (38, 54, 55, 57, 58, 59, 61, 62, 64, 66)
    // with a recording hook.
    void EnableSlot(int slot);

    // Result of a slot's hook (1 unless set; slot 7's is the moving-axes mask, default 0).
    void SetResult(int slot, int result);
    int Result(int slot) const;
    // Set-up steps fail with 0 when told so.
    bool failSetUp = false;
    bool failSecondSetUp = false;

    // Slot numbers in call order.
    std::vector<int> Calls() const;
    bool WasCalled(int slot) const;
    void ClearCalls();

    // The machine positions slot 1 reads into the axis records.
    std::array<double, 4> machinePosition{};
    // Last arguments seen by the slots that take some.
    uint32_t lastJogMask = 0, lastJogDirections = 0;
    int lastOutput = -1, lastOutputOn = -1;

    static FixtureController* Current();

private:
    friend struct FixtureHooks;
    void Record(int slot);

    mutable std::mutex lock_;
    std::vector<int> calls_;
    std::array<int, ControllerHooks::kSlotCount> results_{};
    const ControllerDriver* previous_ = nullptr;
    ControllerDriver driver_;
    int type_;
};
