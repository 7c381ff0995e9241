/*
 * Serves parallel ports as named devices on top of Linux ppdev. A configurable table maps each
 * port index to a host path, and registering a port builds a device with the path configured at
 * that moment. The device opens and claims the host port for its first user, shares that
 * descriptor among later users and gives it up with the last one. Reads and writes fail as not
 * ready while nobody has it open, and one mutex per device keeps their register accesses from
 * interleaving.
 */
#include "platform/ParallelPort.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace plat {

namespace {

// Guards g_paths. ParallelPortPath returns a copy, so no caller holds a reference into the table
// after the lock is released.
std::mutex g_pathMutex;
std::array<std::string, kParallelPortCount> g_paths;

bool validIndex(int index) { return index >= 0 && index < kParallelPortCount; }

}  // namespace

std::string ParallelPortDeviceName(int index) { return "TVCLPT" + std::to_string(index + 1); }

std::string ParallelPortPath(int index)
{
    if (!validIndex(index))
        return {};
    std::lock_guard lock(g_pathMutex);
    const std::string& configured = g_paths[static_cast<std::size_t>(index)];
    return configured.empty() ? "/dev/parport" + std::to_string(index) : configured;
}

bool SetParallelPortPath(int index, std::string path)
{
    if (!validIndex(index))
        return false;
    std::lock_guard lock(g_pathMutex);
    g_paths[static_cast<std::size_t>(index)] = std::move(path);
    return true;
}

bool EnsureParallelPortDevice(DeviceNamespace& names, int index)
{
    if (!validIndex(index))
        return false;
    const std::string name = ParallelPortDeviceName(index);
    // Spares building a device when the name is taken. The result still comes from the second
    // check after add(), since the name can be registered between the two steps.
    if (names.contains(name))
        return true;
    names.add(name, std::make_shared<ParallelPortDevice>(ParallelPortPath(index)));
    return names.contains(name);  // another thread may have won the name: that device answers
}

// Decodes in flag order, so the control byte sits at index 2 after a data byte but at index 1
// without one: {0x03, 0x55, 0x0C} sets both, {0x02, 0x0C} only control. The outputs may already be
// partly set when it returns false, so use them only on success.
bool ParseParallelWrite(std::span<const std::byte> record, std::uint8_t& flags, std::uint8_t& data,
                        std::uint8_t& control)
{
    if (record.empty() || record.size() > 3)
        return false;
    flags = static_cast<std::uint8_t>(record[0]);
    if (flags & ~(kParallelWriteData | kParallelWriteControl))
        return false;
    std::size_t at = 1;
    if (flags & kParallelWriteData) {
        if (at >= record.size())
            return false;
        data = static_cast<std::uint8_t>(record[at++]);
    }
    if (flags & kParallelWriteControl) {
        if (at >= record.size())
            return false;
        control = static_cast<std::uint8_t>(record[at++]);
    }
    // Left-over bytes make the record invalid: {0x01, 0x55, 0x0C} stops at 2 of 3. A lone zero
    // flags byte passes and writes nothing.
    return at == record.size();
}

ParallelPortDevice::ParallelPortDevice(std::string path) : path_(std::move(path)) {}

ParallelPortDevice::~ParallelPortDevice()
{
    // Covers a device destroyed while users still had it open.
    if (fd_ >= 0) {
        ::ioctl(fd_, PPRELEASE);
        ::close(fd_);
    }
}

int ParallelPortDevice::LastError() const
{
    std::lock_guard lock(mutex_);
    return lastError_;
}

std::uint32_t ParallelPortDevice::open()
{
    std::lock_guard lock(mutex_);
    if (fd_ < 0) {
        int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            lastError_ = errno;
            return lastError_ == ENOENT ? status::kObjectNameNotFound
                   : lastError_ == EACCES || lastError_ == EPERM ? status::kAccessDenied
                   : lastError_ == EBUSY ? status::kSharingViolation
                                         : status::kNoSuchDevice;
        }
        // The port is shared with the kernel's other parport users: claim it for as long as we hold it.
        if (::ioctl(fd, PPCLAIM) != 0) {
            // Saved before close(), which may change errno.
            lastError_ = errno;
            ::close(fd);
            return lastError_ == EBUSY ? status::kSharingViolation : status::kNoSuchDevice;
        }
        fd_ = fd;
    }
    // Counted only after open and claim have succeeded, so a failed open needs no matching
    // close().
    ++users_;
    return status::kSuccess;
}

void ParallelPortDevice::close()
{
    std::lock_guard lock(mutex_);
    // Only the close that brings the count to zero releases the port; a surplus close is ignored
    // and cannot drive the count negative.
    if (users_ > 0 && --users_ == 0 && fd_ >= 0) {
        ::ioctl(fd_, PPRELEASE);
        ::close(fd_);
        fd_ = -1;
    }
}

IoResult ParallelPortDevice::control(std::uint32_t, std::span<const std::byte>, std::span<std::byte>)
{
    return {status::kNotSupported, 0};
}

IoResult ParallelPortDevice::read(std::span<std::byte> out)
{
    if (out.size() < 3)
        return {status::kBufferTooSmall, 0};
    std::lock_guard lock(mutex_);
    if (fd_ < 0)
        return {status::kDeviceNotReady, 0};
    unsigned char data = 0, st = 0, ctl = 0;
    // The three registers are read into locals first, so the caller's buffer stays untouched when
    // one of them fails.
    if (::ioctl(fd_, PPRDATA, &data) != 0 || ::ioctl(fd_, PPRSTATUS, &st) != 0 ||
        ::ioctl(fd_, PPRCONTROL, &ctl) != 0)
        return {status::kDeviceNotReady, 0};
    out[0] = std::byte{data};
    out[1] = std::byte{st};
    out[2] = std::byte{ctl};
    return {status::kSuccess, 3};
}

IoResult ParallelPortDevice::write(std::span<const std::byte> in)
{
    std::uint8_t flags = 0, data = 0, ctl = 0;
    if (!ParseParallelWrite(in, flags, data, ctl))
        return {status::kInvalidParameter, 0};
    std::lock_guard lock(mutex_);
    if (fd_ < 0)
        return {status::kDeviceNotReady, 0};
    unsigned char d = data, c = ctl;
    // Data goes out before control, so the new byte is already on the data lines when the control
    // lines change.
    if ((flags & kParallelWriteData) && ::ioctl(fd_, PPWDATA, &d) != 0)
        return {status::kDeviceNotReady, 0};
    if ((flags & kParallelWriteControl) && ::ioctl(fd_, PPWCONTROL, &c) != 0)
        return {status::kDeviceNotReady, 0};
    return {status::kSuccess, in.size()};
}

}  // namespace plat
