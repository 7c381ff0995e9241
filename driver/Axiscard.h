// The motion card driver: creates one AxiscardDevice per card added, numbered 0, 1, ... in the order the cards
// are added, and makes each reachable by programs as "\\.\Axiscard<n>" in a platform device namespace.
//
// Plug and Play stand-in: AddCard is what the system does when a card appears (AddDevice, then start);
// RemoveCard what it does when the card goes (removal, the name withdrawn, the device deleted). Programs that
// still hold a handle keep the device object; its requests then fail.
#pragma once

#include "driver/AxiscardDevice.h"
#include "driver/kern/PciFunction.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

namespace plat {
class DeviceNamespace;
}

class Axiscard {
public:
    explicit Axiscard(plat::DeviceNamespace& names);
    ~Axiscard();   // removes every card still present
    Axiscard(const Axiscard&) = delete;
    Axiscard& operator=(const Axiscard&) = delete;

    // The process's driver object, registering in the process's device namespace.
    static Axiscard& Global();

    kern::Status DriverEntry(std::string_view registryPath);
    // Creates and names the device of a card (not started). On success device (when given) receives it.
    kern::Status AddDevice(std::shared_ptr<kern::PciFunction> pdo, std::shared_ptr<AxiscardDevice>* device = nullptr);
    // AddDevice and start. A card whose windows do not all map stays added but not started; the start's status
    // is returned and the device cannot be opened.
    kern::Status AddCard(std::shared_ptr<kern::PciFunction> pdo, std::shared_ptr<AxiscardDevice>* device = nullptr);
    kern::Status RemoveCard(std::uint32_t unit);
    std::shared_ptr<AxiscardDevice> DeviceOfUnit(std::uint32_t unit) const;
    std::uint32_t UnitCounter() const;

private:
    plat::DeviceNamespace& names_;
    mutable std::mutex mutex_;
    std::uint32_t unitCounter_ = 0;
    std::map<std::uint32_t, std::shared_ptr<AxiscardDevice>> devices_;
};
