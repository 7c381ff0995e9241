/*
 * Keeps a table of cards by unit number and registers a name for each, through which programs
 * reach the device object. AddDevice builds the device, registers its name and records it; AddCard
 * then starts it. Removal takes the card out of the table, withdraws the name and then tells the
 * device. One mutex guards the table and the counter.
 */
#include "driver/Axiscard.h"

#include "driver/kern/SymbolicLink.h"
#include "platform/Device.h"

#include <new>

Axiscard::Axiscard(plat::DeviceNamespace& names) : names_(names) {}

Axiscard::~Axiscard()
{
    std::map<std::uint32_t, std::shared_ptr<AxiscardDevice>> devices;
    {
        std::lock_guard lock(mutex_);
        devices.swap(devices_);
    }
    // The table was emptied under the lock, so names and devices are taken down without holding
    // it.
    for (auto& [unit, device] : devices) {
        names_.remove(AxiscardDevice::UserName(unit));
        device->Remove();
    }
}

Axiscard& Axiscard::Global()
{
    static Axiscard driver(plat::DeviceNamespace::global());
    return driver;
}

kern::Status Axiscard::DriverEntry(std::string_view)
{
    std::lock_guard lock(mutex_);
    unitCounter_ = 0;
    return kern::kStatusSuccess;
}

kern::Status Axiscard::AddDevice(std::shared_ptr<kern::PciFunction> pdo, std::shared_ptr<AxiscardDevice>* device)
{
    if (!pdo) return kern::kStatusInvalidParameter;
    std::lock_guard lock(mutex_);
    const std::uint32_t unit = unitCounter_;
    std::shared_ptr<AxiscardDevice> created;
    try {
        created = std::make_shared<AxiscardDevice>(std::move(pdo), unit);
    } catch (const std::bad_alloc&) {
        return kern::kStatusInsufficientResources;
    }
    // A name already taken ends the call before the table or the counter changes, so the next call
    // tries the same number.
    if (!names_.add(AxiscardDevice::UserName(unit), std::make_shared<kern::SymbolicLink>(created)))
        return kern::kStatusObjectNameCollision;
    devices_[unit] = created;
    // Removal does not lower the counter: with units 0 and 1 added and 0 removed, the next card
    // gets 2.
    ++unitCounter_;
    if (device) *device = created;
    return kern::kStatusSuccess;
}

kern::Status Axiscard::AddCard(std::shared_ptr<kern::PciFunction> pdo, std::shared_ptr<AxiscardDevice>* device)
{
    std::shared_ptr<AxiscardDevice> created;
    const kern::Status s = AddDevice(std::move(pdo), &created);
    if (!kern::IsSuccess(s)) return s;
    // Handed over before the start, so the caller has the device even when Start fails.
    if (device) *device = created;
    return created->Start();
}

kern::Status Axiscard::RemoveCard(std::uint32_t unit)
{
    std::shared_ptr<AxiscardDevice> device;
    {
        std::lock_guard lock(mutex_);
        auto it = devices_.find(unit);
        if (it == devices_.end()) return kern::kStatusNoSuchDevice;
        device = it->second;
        devices_.erase(it);
    }
    names_.remove(AxiscardDevice::UserName(unit));
    return device->Remove();
}

std::shared_ptr<AxiscardDevice> Axiscard::DeviceOfUnit(std::uint32_t unit) const
{
    std::lock_guard lock(mutex_);
    auto it = devices_.find(unit);
    return it == devices_.end() ? nullptr : it->second;
}

std::uint32_t Axiscard::UnitCounter() const
{
    std::lock_guard lock(mutex_);
    return unitCounter_;
}
