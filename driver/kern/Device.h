// A device object of the kernel-object layer: a name, the dispatch routines a driver overrides, and the I/O
// manager's side (opening handles, sending requests).
//
// Exclusive devices admit one open handle at a time, across processes too: the handle holds an advisory lock
// (flock) on a file named after the device's identity in the user's runtime folder, so two programs never drive
// one card. Requests run concurrently with each other; start, stop and removal wait for the requests in progress.
#pragma once

#include "driver/kern/Request.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace kern {

class Handle;

class Device {
public:
    Device(std::string name, bool exclusive);
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& Name() const { return name_; }
    bool Exclusive() const { return exclusive_; }

    // I/O manager: runs one request through the dispatch routines. Create and close go through Handle.
    Status Dispatch(Request& request);
    // Plug and Play manager.
    Status Start();
    Status Stop();
    Status Remove();

protected:
    // Identity of the hardware behind the device: the cross-process lock is keyed by it.
    virtual std::string LockIdentity() const { return name_; }
    // A device that is not ready (not started) refuses to open.
    virtual bool ReadyToOpen() const { return true; }

    virtual Status Create(Request& r) { return r.Complete(kStatusSuccess); }
    virtual Status Close(Request& r) { return r.Complete(kStatusSuccess); }
    virtual Status CleanUp(Request& r) { return r.Complete(kStatusSuccess); }
    virtual Status Read(Request& r) { return r.Complete(kStatusNotImplemented); }
    virtual Status Write(Request& r) { return r.Complete(kStatusNotImplemented); }
    virtual Status DeviceControl(Request& r) { return r.Complete(kStatusNotImplemented); }
    virtual Status OnStartDevice(Request& r) { return r.Complete(kStatusSuccess); }
    virtual Status OnStopDevice(Request& r) { return r.Complete(kStatusSuccess); }
    virtual Status OnRemoveDevice(Request& r) { return r.Complete(kStatusSuccess); }
    virtual Status DefaultPnp(Request& r) { return r.Complete(kStatusNotImplemented); }
    virtual Status DefaultPower(Request& r) { return r.Complete(kStatusNotImplemented); }
    virtual Status SystemControl(Request& r) { return r.Complete(kStatusNotImplemented); }
    virtual Status Other(Request& r) { return r.Complete(kStatusNotImplemented); }

private:
    friend class Handle;
    Status OpenHandle(int& lockFd);
    void CloseHandle(int lockFd);
    Status RunPnp(PnpMinor minor);
    Status Route(Request& request);

    const std::string name_;
    const bool exclusive_;
    std::mutex openMutex_;
    int openHandles_ = 0;
    std::shared_mutex stateMutex_;   // shared by requests, exclusive for start, stop and removal
};

// An open handle on a device; closing it (or destroying it) sends the clean-up and close requests.
class Handle {
public:
    Handle() = default;
    ~Handle() { Close(); }
    Handle(Handle&& other) noexcept;
    Handle& operator=(Handle&& other) noexcept;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    static Status Open(Device& device, Handle& out);
    bool IsOpen() const { return device_ != nullptr; }
    void Close();

    // Buffered device control: in (inLength bytes) goes down, up to outLength bytes come back into out.
    Status DeviceControl(std::uint32_t code, const void* in, std::size_t inLength, void* out, std::size_t outLength,
                         std::size_t& returned);
    Status Read(void* out, std::size_t length, std::size_t& returned);
    Status Write(const void* in, std::size_t length, std::size_t& returned);

private:
    Device* device_ = nullptr;
    int lockFd_ = -1;
};

// Requests as the I/O manager builds them for buffered I/O, sent to a device without going through a handle.
Status SendDeviceControl(Device& device, std::uint32_t code, const void* in, std::size_t inLength, void* out,
                         std::size_t outLength, std::size_t& returned);
Status SendRead(Device& device, void* out, std::size_t length, std::size_t& returned);
Status SendWrite(Device& device, const void* in, std::size_t length, std::size_t& returned);

// The per-user folder that holds the device lock files ($XDG_RUNTIME_DIR, else the temporary folder).
std::string RuntimeFolder();

}  // namespace kern
