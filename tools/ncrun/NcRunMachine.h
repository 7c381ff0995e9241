#pragma once
// The machine ncrun drives, chosen by --controller. Each registers its controller, brings up on the run's clock
// what that controller needs around it, and names the controller type the context is set up with:
//
//   simulated   the simulated controller (type 0)
//   stepper     the stepper controller (type 1) over an emulated motion card plugged into the card driver, its
//               service thread counting on the run's virtual clock; an emulated accessory board waits behind the
//               first parallel port for a machine whose INI enables the tool changer
//
// The emulation is the harness's choice, never the controller's: the stepper controller opens its card by name
// exactly as it does on the machine.

#include <filesystem>
#include <memory>

#include "tools/ncrun/NcRunOptions.h"

namespace plat {
class Clock;
}
namespace emu {
class EmulatedAccessoryBoard;
}

class NcRunMachine {
public:
    virtual ~NcRunMachine() = default;
    virtual int ControllerType() const = 0;
    // An INI read beneath the one given: keys the given INI lacks come from here (empty: none). The stepper's
    // holds the emulated machine's step generator settings, which the defaults leave out.
    virtual std::filesystem::path BaseIni() const { return {}; }
    // The tool changer's board behind the parallel port (null: the machine has none).
    virtual emu::EmulatedAccessoryBoard* AccessoryBoard() { return nullptr; }
};

// The machine of options.controller (the option's parser admits only known names).
std::unique_ptr<NcRunMachine> MakeNcRunMachine(const NcRunOptions& options, plat::Clock& clock);
