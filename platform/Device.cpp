/*
 * Keeps a table of named devices and hands out handles that forward control, read and write calls
 * to them. DeviceNamespace::open looks up the name, counts the open, calls the driver and returns
 * a handle, which carries the failure status when any of this is refused. Table and handles share
 * ownership of an Entry, so a device removed from the table stays alive until its last handle
 * closes. The table has its own mutex, and each Entry has another for its open count.
 */
#include "platform/Device.h"

#include <cctype>

namespace plat {

IoResult Device::read(std::span<std::byte>)
{
    return {status::kNotSupported, 0};
}

IoResult Device::write(std::span<const std::byte>)
{
    return {status::kNotSupported, 0};
}

struct DeviceHandle::Entry {
    std::shared_ptr<Device> device;
    std::mutex mutex;
    int opens = 0;  // open handles, guarded by mutex
};

// ---- DeviceHandle -----------------------------------------------------------------------

DeviceHandle::DeviceHandle(std::shared_ptr<Entry> entry, std::uint32_t openStatus)
    : entry_(std::move(entry)), openStatus_(openStatus)
{
}

DeviceHandle::~DeviceHandle()
{
    close();
}

DeviceHandle::DeviceHandle(DeviceHandle&& other) noexcept
    : entry_(std::move(other.entry_)), openStatus_(other.openStatus_)
{
    other.openStatus_ = status::kInvalidHandle;
}

DeviceHandle& DeviceHandle::operator=(DeviceHandle&& other) noexcept
{
    if (this != &other) {
        close();
        entry_ = std::move(other.entry_);
        openStatus_ = other.openStatus_;
        other.openStatus_ = status::kInvalidHandle;
    }
    return *this;
}

void DeviceHandle::close()
{
    if (!entry_)
        return;
    // Moving the pointer out makes a second close, or the destructor after a close, do nothing.
    // The local copy also outlives the lock guard below, so the mutex is not destroyed while
    // locked even if this was the last reference.
    std::shared_ptr<Entry> entry = std::move(entry_);
    openStatus_ = status::kInvalidHandle;
    // The driver closes before the count drops, so an exclusive device cannot be reopened while
    // its close is still running.
    entry->device->close();
    std::lock_guard g(entry->mutex);
    --entry->opens;
}

IoResult DeviceHandle::control(std::uint32_t code, std::span<const std::byte> in, std::span<std::byte> out)
{
    if (!entry_)
        return {status::kInvalidHandle, 0};
    IoResult r = entry_->device->control(code, in, out);
    // Caps the driver's count at the buffer size: a claim of 64 bytes for a 16-byte buffer is
    // reported as 16.
    if (r.bytes > out.size())
        r.bytes = out.size();
    return r;
}

IoResult DeviceHandle::read(std::span<std::byte> out)
{
    if (!entry_)
        return {status::kInvalidHandle, 0};
    IoResult r = entry_->device->read(out);
    if (r.bytes > out.size())
        r.bytes = out.size();
    return r;
}

IoResult DeviceHandle::write(std::span<const std::byte> in)
{
    if (!entry_)
        return {status::kInvalidHandle, 0};
    IoResult r = entry_->device->write(in);
    if (r.bytes > in.size())
        r.bytes = in.size();
    return r;
}

// ---- DeviceNamespace --------------------------------------------------------------------

DeviceNamespace& DeviceNamespace::global()
{
    static DeviceNamespace ns;
    return ns;
}

DeviceNamespace::DeviceNamespace() = default;
DeviceNamespace::~DeviceNamespace() = default;

std::string DeviceNamespace::canonicalName(std::string_view name)
{
    constexpr std::string_view prefix = "\\\\.\\";
    // The literal stands for four characters and is removed once, so \\.\ABC1 and abc1 both give
    // the key "abc1". A name made of the prefix alone gives an empty key, which add refuses.
    if (name.substr(0, prefix.size()) == prefix)
        name.remove_prefix(prefix.size());
    std::string key(name);
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

bool DeviceNamespace::add(std::string_view name, std::shared_ptr<Device> device)
{
    std::string key = canonicalName(name);
    if (key.empty() || !device)
        return false;
    auto entry = std::make_shared<DeviceHandle::Entry>();
    entry->device = std::move(device);
    std::lock_guard g(mutex_);
    // emplace leaves an existing entry alone, so adding a name twice returns false and keeps the
    // first device.
    return devices_.emplace(std::move(key), std::move(entry)).second;
}

bool DeviceNamespace::remove(std::string_view name)
{
    std::lock_guard g(mutex_);
    return devices_.erase(canonicalName(name)) > 0;
}

bool DeviceNamespace::contains(std::string_view name) const
{
    std::lock_guard g(mutex_);
    return devices_.count(canonicalName(name)) > 0;
}

DeviceHandle DeviceNamespace::open(std::string_view name)
{
    std::shared_ptr<DeviceHandle::Entry> entry;
    {
        std::lock_guard g(mutex_);
        auto it = devices_.find(canonicalName(name));
        if (it == devices_.end())
            return DeviceHandle(nullptr, status::kObjectNameNotFound);
        // Holding a reference lets the table lock go before the driver is called, so a slow open
        // does not block other names, and a remove at the same time cannot destroy the entry.
        entry = it->second;
    }
    {
        std::lock_guard g(entry->mutex);
        if (entry->device->exclusive() && entry->opens > 0)
            return DeviceHandle(nullptr, status::kSharingViolation);
        // Counted before the driver's open so a racing second open of an exclusive device
        // is refused; given back when the driver refuses.
        ++entry->opens;
    }
    const std::uint32_t st = entry->device->open();
    if (st != status::kSuccess) {
        std::lock_guard g(entry->mutex);
        --entry->opens;
        // The handle gets no entry, so its destructor does not call the driver's close for an open
        // that failed.
        return DeviceHandle(nullptr, st);
    }
    return DeviceHandle(std::move(entry), status::kSuccess);
}

}  // namespace plat
