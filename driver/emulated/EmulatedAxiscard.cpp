/*
 * Builds an emulated card with its PCI function, adds it to a driver and removes it by unit number
 * on destruction.
 */
#include "driver/emulated/EmulatedAxiscard.h"

#include <stdexcept>

namespace emu {

EmulatedAxiscard::EmulatedAxiscard(plat::Clock& clock, Axiscard& driver, std::string identity)
    : driver_(driver),
      card_(std::make_shared<EmulatedCard>(clock)),
      function_(std::make_shared<EmulatedPciFunction>(card_, std::move(identity)))
{
    addStatus_ = driver_.AddCard(function_, &device_);
    // A constructor that throws runs no destructor, so RemoveCard never sees a null device.
    if (!device_) throw std::runtime_error("EmulatedAxiscard: the driver refused the card");
}

EmulatedAxiscard::~EmulatedAxiscard() { driver_.RemoveCard(device_->Unit()); }

}  // namespace emu
