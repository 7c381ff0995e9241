#pragma once
// The accessory board of tests: an emulated board behind emulated port 0, a machine context on the
// stepper card (so the board's delays count) with a self-advancing virtual clock, and a recording
// operator.
#include "core/context/MachineContext.h"
#include "core/machine/HardwareIO.h"
#include "core/testing/RecordingOperator.h"
#include "driver/emulated/EmulatedAccessoryBoard.h"
#include "driver/emulated/EmulatedParallelPort.h"
#include "platform/Clock.h"

#include <chrono>

struct BoardRig {
    explicit BoardRig(emu::EmulatedAccessoryBoard::Settings settings = {})
        : board(port, clock, settings)
    {
        LptResetAll();
        context.controllerType = 1;
        context.clock = &clock;
        SetMachineContext(&context);
    }
    ~BoardRig()
    {
        LptResetAll();
        SetMachineContext(nullptr);
    }
    double Seconds() { return std::chrono::duration<double>(clock.now().time_since_epoch()).count(); }

    plat::VirtualClock clock{plat::VirtualClock::Mode::AutoAdvance};
    MachineContext context;
    RecordingOperator op;
    ScopedOperator useOperator{op};
    emu::EmulatedParallelPort port{0};
    emu::EmulatedAccessoryBoard board;
};
