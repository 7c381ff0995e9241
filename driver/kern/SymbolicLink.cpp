/*
 * Forwards platform device calls to a kernel device. Each successful open stores a Handle, and
 * close releases one of them. Control, read and write only require that some handle is open, then
 * send the request straight to the target and return its status and byte count.
 */
#include "driver/kern/SymbolicLink.h"

namespace kern {

std::uint32_t SymbolicLink::open()
{
    auto handle = std::make_unique<Handle>();
    const Status s = Handle::Open(*target_, *handle);
    if (!IsSuccess(s)) return s;
    // Taken only after the open, so the create request does not run under this mutex.
    std::lock_guard lock(mutex_);
    handles_.push_back(std::move(handle));
    return plat::status::kSuccess;
}

void SymbolicLink::close()
{
    // Declared outside the locked block so that the clean-up and close requests run after mutex_
    // is released. The newest handle goes first.
    std::unique_ptr<Handle> last;
    {
        std::lock_guard lock(mutex_);
        if (handles_.empty()) return;
        last = std::move(handles_.back());
        handles_.pop_back();
    }
    last->Close();
}

bool SymbolicLink::AnyOpen()
{
    // Requests carry no per-handle state in these devices: an open handle is all a request needs.
    std::lock_guard lock(mutex_);
    return !handles_.empty();
}

plat::IoResult SymbolicLink::control(std::uint32_t code, std::span<const std::byte> in, std::span<std::byte> out)
{
    if (!AnyOpen()) return {kStatusInvalidHandle, 0};
    std::size_t returned = 0;
    const Status s = SendDeviceControl(*target_, code, in.data(), in.size(), out.data(), out.size(), returned);
    return {s, returned};
}

plat::IoResult SymbolicLink::read(std::span<std::byte> out)
{
    if (!AnyOpen()) return {kStatusInvalidHandle, 0};
    std::size_t returned = 0;
    const Status s = SendRead(*target_, out.data(), out.size(), returned);
    return {s, returned};
}

plat::IoResult SymbolicLink::write(std::span<const std::byte> in)
{
    if (!AnyOpen()) return {kStatusInvalidHandle, 0};
    std::size_t returned = 0;
    const Status s = SendWrite(*target_, in.data(), in.size(), returned);
    return {s, returned};
}

}  // namespace kern
