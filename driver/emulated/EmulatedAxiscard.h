// An emulated card plugged into a driver, ready for a program to open by name:
//
//   plat::VirtualClock clock;
//   emu::EmulatedAxiscard rig(clock);                     // "\\.\Axiscard0" in the process's namespace
//   rig.Card().SetEmergencyStop(true);                    // inject faults
//   ... the program opens rig.Name() and drives the card ...
//   clock.advance(50ms); rig.Card().StepPosition(0);      // steps the card let through
//
// The rig removes its card from the driver when it goes.
#pragma once

#include "driver/Axiscard.h"
#include "driver/emulated/EmulatedCard.h"
#include "driver/emulated/EmulatedPciFunction.h"

#include <memory>
#include <string>

namespace emu {

class EmulatedAxiscard {
public:
    explicit EmulatedAxiscard(plat::Clock& clock, Axiscard& driver = Axiscard::Global(), std::string identity = {});
    ~EmulatedAxiscard();
    EmulatedAxiscard(const EmulatedAxiscard&) = delete;
    EmulatedAxiscard& operator=(const EmulatedAxiscard&) = delete;

    EmulatedCard& Card() { return *card_; }
    std::shared_ptr<EmulatedCard> SharedCard() const { return card_; }
    EmulatedPciFunction& Function() { return *function_; }
    AxiscardDevice& Device() { return *device_; }
    std::uint32_t Unit() const { return device_->Unit(); }
    std::string Name() const { return AxiscardDevice::UserName(Unit()); }
    kern::Status AddStatus() const { return addStatus_; }   // the start's status (success for a healthy card)

private:
    Axiscard& driver_;
    std::shared_ptr<EmulatedCard> card_;
    std::shared_ptr<EmulatedPciFunction> function_;
    std::shared_ptr<AxiscardDevice> device_;
    kern::Status addStatus_ = kern::kStatusSuccess;
};

}  // namespace emu
