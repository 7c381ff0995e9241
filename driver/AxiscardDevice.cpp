/*
 * Maps a card's windows at start and serves one control code that reads or writes a 32-bit
 * register in one of them. Stopping, removing or destroying the device invalidates the windows, so
 * a request has to find them valid first. DeviceControl checks the code, the lengths, the action,
 * the started state and the offset before doRead or doWrite reaches the card. A value read goes
 * back in the buffer the request came in.
 */
#include "driver/AxiscardDevice.h"

#include "driver/StepAction.h"

#include <span>

AxiscardDevice::AxiscardDevice(std::shared_ptr<kern::PciFunction> pdo, std::uint32_t unit)
    : kern::Device(DeviceName(unit), true), pdo_(std::move(pdo)), unit_(unit)
{
}

AxiscardDevice::~AxiscardDevice() { Invalidate(); }

std::string AxiscardDevice::DeviceName(std::uint32_t unit) { return "\\Device\\Axiscard" + std::to_string(unit); }
std::string AxiscardDevice::LinkName(std::uint32_t unit) { return "\\DosDevices\\Axiscard" + std::to_string(unit); }
std::string AxiscardDevice::UserName(std::uint32_t unit) { return "\\\\.\\Axiscard" + std::to_string(unit); }

// Built from the card's own identity and not from the unit number, so the order in which cards are
// added does not affect it.
std::string AxiscardDevice::LockIdentity() const { return "axiscard-" + pdo_->Identity(); }

bool AxiscardDevice::Started() const
{
    for (const auto& w : windows_)
        if (!w.IsValid()) return false;
    return true;
}

void AxiscardDevice::Invalidate()
{
    for (auto& w : windows_) w.Invalidate();
}

kern::Status AxiscardDevice::OnStartDevice(kern::Request& r)
{
    // A restart maps afresh: the bus may have moved the windows while the card was stopped.
    Invalidate();
    for (int bar = 0; bar < kWindows; ++bar) {
        const kern::Status s = windows_[bar].Initialize(*pdo_, bar);
        if (!kern::IsSuccess(s)) {
            // All or nothing: if the third window fails, the two already mapped are given up too,
            // and Started stays false.
            Invalidate();
            return r.Complete(s);
        }
    }
    return r.Complete(kern::kStatusSuccess);
}

kern::Status AxiscardDevice::OnStopDevice(kern::Request& r)
{
    Invalidate();
    return r.Complete(kern::kStatusSuccess);
}

kern::Status AxiscardDevice::OnRemoveDevice(kern::Request& r)
{
    Invalidate();
    return r.Complete(kern::kStatusSuccess);
}

kern::Status AxiscardDevice::doRead(std::uint32_t offset, std::uint32_t& value)
{
    return windows_[kRegisterWindow].Read32(offset, value) ? kern::kStatusSuccess : kern::kStatusIoDeviceError;
}

kern::Status AxiscardDevice::doWrite(std::uint32_t offset, std::uint32_t value)
{
    return windows_[kRegisterWindow].Write32(offset, value) ? kern::kStatusSuccess : kern::kStatusIoDeviceError;
}

kern::Status AxiscardDevice::DeviceControl(kern::Request& r)
{
    if (r.ioControlCode != IOCTL_STEP_ACTION) return r.Complete(kern::kStatusInvalidParameter);
    // Both the length the caller states and the real size of the buffer must hold a whole request,
    // because the span below covers kSize bytes unchecked.
    if (r.inputLength < StepActionBuffer::kSize || r.systemBuffer.size() < StepActionBuffer::kSize)
        return r.Complete(kern::kStatusInvalidParameter);
    const std::span<std::byte> buffer(reinterpret_cast<std::byte*>(r.systemBuffer.data()), StepActionBuffer::kSize);
    StepActionBuffer request = StepActionBuffer::Decode(buffer);
    if (request.action != StepReadActionData && request.action != StepWriteActionData)
        return r.Complete(kern::kStatusInvalidParameter);
    // Asked of reads alone, since a write returns no data and may come with no output buffer.
    if (request.action == StepReadActionData && r.outputLength < StepActionBuffer::kSize)
        return r.Complete(kern::kStatusInvalidParameter);
    // The window's length bounds the offset: nothing outside the card's registers is ever touched.
    if (!Started() || !windows_[kRegisterWindow].Contains32(request.offset))
        return r.Complete(kern::kStatusInvalidParameter);

    if (request.action == StepReadActionData) {
        const kern::Status s = doRead(request.offset, request.value);
        if (!kern::IsSuccess(s)) return r.Complete(s);
        // Just the value at byte 8 is replaced; the rest of the buffer goes back as the caller
        // sent it.
        StepActionBuffer::Put(buffer, 8, request.value);
        return r.Complete(kern::kStatusSuccess, StepActionBuffer::kSize);
    }
    const kern::Status s = doWrite(request.offset, request.value);
    if (!kern::IsSuccess(s)) return r.Complete(s);
    // The count reported never exceeds the caller's output length: with an output length of 0 a
    // successful write reports 0 bytes.
    return r.Complete(kern::kStatusSuccess, std::min<std::size_t>(StepActionBuffer::kSize, r.outputLength));
}
