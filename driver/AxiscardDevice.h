// The device object of one motion card: maps the card's four memory windows while started and answers the one
// device control that reads or writes a 32-bit register in the third window.
//
// A request is served only when it keeps these limits: control code IOCTL_STEP_ACTION, action 0 or 1, an input
// buffer of 12 bytes or more, an output buffer of 12 bytes or more for a read, a started device, and a byte offset
// that is a multiple of 4 with offset + 4 inside the register window. Anything else completes with
// STATUS_INVALID_PARAMETER and no data; reads, writes and the other requests with STATUS_NOT_IMPLEMENTED.
#pragma once

#include "driver/kern/Device.h"
#include "driver/kern/MemoryRange.h"
#include "driver/kern/PciFunction.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

enum class DevicePowerState { D0, D1, D2, D3 };

class AxiscardDevice final : public kern::Device {
public:
    static constexpr int kWindows = 4;
    static constexpr int kRegisterWindow = 2;

    AxiscardDevice(std::shared_ptr<kern::PciFunction> pdo, std::uint32_t unit);
    ~AxiscardDevice() override;

    std::uint32_t Unit() const { return unit_; }
    DevicePowerState PowerState() const { return powerState_; }
    bool Started() const;   // all four windows mapped
    static std::string DeviceName(std::uint32_t unit);   // "\Device\Axiscard<n>"
    static std::string LinkName(std::uint32_t unit);     // "\DosDevices\Axiscard<n>"
    static std::string UserName(std::uint32_t unit);     // "\\.\Axiscard<n>", as programs open it

protected:
    std::string LockIdentity() const override;
    bool ReadyToOpen() const override { return Started(); }

    kern::Status DeviceControl(kern::Request& r) override;
    kern::Status OnStartDevice(kern::Request& r) override;
    kern::Status OnStopDevice(kern::Request& r) override;
    kern::Status OnRemoveDevice(kern::Request& r) override;
    kern::Status DefaultPnp(kern::Request& r) override { return r.Complete(kern::kStatusSuccess); }
    kern::Status DefaultPower(kern::Request& r) override { return r.Complete(kern::kStatusSuccess); }

private:
    kern::Status doRead(std::uint32_t offset, std::uint32_t& value);
    kern::Status doWrite(std::uint32_t offset, std::uint32_t value);
    void Invalidate();

    std::shared_ptr<kern::PciFunction> pdo_;
    std::array<kern::MemoryRange, kWindows> windows_;
    std::uint32_t unit_;
    DevicePowerState powerState_ = DevicePowerState::D0;
};
