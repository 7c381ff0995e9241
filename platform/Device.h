#pragma once
// The device namespace: drivers and emulated hardware register devices by name; programs
// open them by name and talk to them through device control, read and write.
//
//   Driver side:   class CardDevice : public plat::Device { ... IoResult control(...) override; };
//                  plat::DeviceNamespace::global().add("Axiscard0", std::make_shared<CardDevice>());
//   Program side:  plat::DeviceHandle h = plat::DeviceNamespace::global().open("\\\\.\\Axiscard0");
//                  if (!h) ... h.openStatus() ...
//                  plat::IoResult r = h.control(0x222000, in, out);   // r.ok(), r.bytes
//
// Names match ignoring case; the "\\.\" prefix is optional ("\\.\COM1" and "COM1" are one device).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace plat {

// Completion status of a device request (the kernel's status values).
namespace status {
inline constexpr std::uint32_t kSuccess = 0x00000000;
inline constexpr std::uint32_t kInvalidParameter = 0xC000000D;
inline constexpr std::uint32_t kNoSuchDevice = 0xC000000E;
inline constexpr std::uint32_t kAccessDenied = 0xC0000022;
inline constexpr std::uint32_t kBufferTooSmall = 0xC0000023;
inline constexpr std::uint32_t kObjectNameNotFound = 0xC0000034;
inline constexpr std::uint32_t kSharingViolation = 0xC0000043;
inline constexpr std::uint32_t kNotSupported = 0xC00000BB;
inline constexpr std::uint32_t kDeviceNotReady = 0xC00000A3;
inline constexpr std::uint32_t kInvalidHandle = 0xC0000008;
inline constexpr std::uint32_t kTimeout = 0x00000102;
}  // namespace status

struct IoResult {
    std::uint32_t status = status::kSuccess;
    std::size_t bytes = 0;  // bytes returned (control), read or written
    bool ok() const { return status == status::kSuccess; }
};

// A device as its driver implements it. Calls may come from several threads at once (one
// per open handle, or more for a shared device): a driver that keeps state locks it itself.
class Device {
public:
    virtual ~Device() = default;

    // While an exclusive device has a handle open, a second open fails (kSharingViolation).
    virtual bool exclusive() const { return false; }

    // Called when a handle is opened; a failure status refuses the open (e.g. a card that did
    // not start: kDeviceNotReady). close() is called once for every successful open.
    virtual std::uint32_t open() { return status::kSuccess; }
    virtual void close() {}

    // Device control: the in buffer holds the request, the driver fills the out buffer and
    // reports in bytes how much of it is valid. in and out may be the same memory.
    virtual IoResult control(std::uint32_t code, std::span<const std::byte> in, std::span<std::byte> out) = 0;

    virtual IoResult read(std::span<std::byte> out);
    virtual IoResult write(std::span<const std::byte> in);
};

class DeviceNamespace;

// An open device, move-only; closes on destruction. An empty handle (failed open) answers
// every request with kInvalidHandle.
class DeviceHandle {
public:
    DeviceHandle() = default;
    ~DeviceHandle();
    DeviceHandle(DeviceHandle&& other) noexcept;
    DeviceHandle& operator=(DeviceHandle&& other) noexcept;
    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;

    explicit operator bool() const { return entry_ != nullptr; }
    bool isOpen() const { return entry_ != nullptr; }
    // Why the open failed (kSuccess for an open handle).
    std::uint32_t openStatus() const { return openStatus_; }

    IoResult control(std::uint32_t code, std::span<const std::byte> in, std::span<std::byte> out);
    // One buffer as request and answer, as the motion card's 12-byte request is sent.
    IoResult control(std::uint32_t code, std::span<std::byte> inOut) { return control(code, inOut, inOut); }
    IoResult read(std::span<std::byte> out);
    IoResult write(std::span<const std::byte> in);
    void close();

    struct Entry;  // the namespace's record of one registered device

private:
    friend class DeviceNamespace;
    DeviceHandle(std::shared_ptr<Entry> entry, std::uint32_t openStatus);

    std::shared_ptr<Entry> entry_;
    std::uint32_t openStatus_ = status::kInvalidHandle;
};

class DeviceNamespace {
public:
    // The process's namespace, where drivers register for the programs to find them.
    static DeviceNamespace& global();

    DeviceNamespace();
    ~DeviceNamespace();
    DeviceNamespace(const DeviceNamespace&) = delete;
    DeviceNamespace& operator=(const DeviceNamespace&) = delete;

    // False when the name is taken (or empty). Handles keep their device when it is removed;
    // new opens of the name fail with kObjectNameNotFound.
    bool add(std::string_view name, std::shared_ptr<Device> device);
    bool remove(std::string_view name);
    bool contains(std::string_view name) const;

    DeviceHandle open(std::string_view name);

    // "\\.\Axiscard0" -> "axiscard0": the key a name is registered and looked up under.
    static std::string canonicalName(std::string_view name);

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<DeviceHandle::Entry>> devices_;
};

}  // namespace plat
