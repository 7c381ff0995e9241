/*
 * Keeps an emulated port's data, status and control bytes in memory and lets a program reach them
 * through the device interface. PortDevice holds the state: an accepted write record updates the
 * lines, is logged and is then shown to the observer, while a read returns the three bytes. The
 * outer object is the test's side: it sets status, callbacks and faults and inspects the result,
 * taking the same mutex as the device. Construction puts the device in the namespace under the
 * port's name.
 */
#include "driver/emulated/EmulatedParallelPort.h"

#include "platform/ParallelPort.h"

#include <mutex>

namespace emu {

class EmulatedParallelPort::PortDevice : public plat::Device {
public:
    std::uint32_t open() override
    {
        std::lock_guard lock(mutex);
        // A refused open returns before the count goes up, so it needs no matching close.
        if (failOpen)
            return plat::status::kDeviceNotReady;
        ++users;
        return plat::status::kSuccess;
    }
    void close() override
    {
        std::lock_guard lock(mutex);
        // An unmatched close must not drive the count below zero.
        if (users > 0)
            --users;
    }
    plat::IoResult control(std::uint32_t, std::span<const std::byte>, std::span<std::byte>) override
    {
        return {plat::status::kNotSupported, 0};
    }
    plat::IoResult read(std::span<std::byte> out) override
    {
        std::lock_guard lock(mutex);
        if (failReads)
            return {plat::status::kDeviceNotReady, 0};
        // The record is exactly three bytes; a longer buffer is accepted and only its first three
        // bytes are filled.
        if (out.size() < 3)
            return {plat::status::kBufferTooSmall, 0};
        out[0] = std::byte{data};
        // The source, when set, wins over the fixed status byte and is given the data byte as last
        // written. It runs under the port's non-recursive mutex, so it must not call back into the
        // port.
        out[1] = std::byte{statusSource ? statusSource(data) : status};
        out[2] = std::byte{control_};
        return {plat::status::kSuccess, 3};
    }
    plat::IoResult write(std::span<const std::byte> in) override
    {
        Write w;
        // Parsing fills only the local record, so it needs no lock. A malformed record is refused
        // even while write faults are on, and it is neither applied nor logged.
        if (!plat::ParseParallelWrite(in, w.flags, w.data, w.control))
            return {plat::status::kInvalidParameter, 0};
        std::lock_guard lock(mutex);
        if (failWrites)
            return {plat::status::kDeviceNotReady, 0};
        // The flags select which lines change: a record carrying only the data flag leaves
        // control_ at its earlier value.
        if (w.flags & plat::kParallelWriteData)
            data = w.data;
        if (w.flags & plat::kParallelWriteControl)
            control_ = w.control;
        // The log keeps the record as parsed, so its control byte can differ from control_ when
        // that flag is clear; the observer gets both views.
        writes.push_back(w);
        if (observer)
            observer(w, data, control_);
        return {plat::status::kSuccess, in.size()};
    }

    mutable std::mutex mutex;
    std::uint8_t data = 0;
    std::uint8_t control_ = 0;
    std::uint8_t status = 0;
    std::function<std::uint8_t(std::uint8_t)> statusSource;
    WriteObserver observer;
    std::vector<Write> writes;
    bool failOpen = false;
    bool failReads = false;
    bool failWrites = false;
    int users = 0;
};

EmulatedParallelPort::EmulatedParallelPort(int index, plat::DeviceNamespace& names)
    : index_(index), names_(names), device_(std::make_shared<PortDevice>())
{
    registered_ = names_.add(Name(), device_);
}

EmulatedParallelPort::~EmulatedParallelPort()
{
    // A port whose add returned false leaves the name alone. The namespace is held by reference
    // and must outlive the port.
    if (registered_)
        names_.remove(Name());
}

std::string EmulatedParallelPort::Name() const { return "\\\\.\\" + plat::ParallelPortDeviceName(index_); }

std::uint8_t EmulatedParallelPort::Data() const
{
    std::lock_guard lock(device_->mutex);
    return device_->data;
}

std::uint8_t EmulatedParallelPort::Control() const
{
    std::lock_guard lock(device_->mutex);
    return device_->control_;
}

std::vector<EmulatedParallelPort::Write> EmulatedParallelPort::Writes() const
{
    std::lock_guard lock(device_->mutex);
    // The copy is made under the lock, so the caller can walk it while the program goes on
    // writing.
    return device_->writes;
}

void EmulatedParallelPort::ClearWrites()
{
    std::lock_guard lock(device_->mutex);
    device_->writes.clear();
}

void EmulatedParallelPort::SetStatus(std::uint8_t status)
{
    std::lock_guard lock(device_->mutex);
    device_->status = status;
}

void EmulatedParallelPort::SetStatusSource(std::function<std::uint8_t(std::uint8_t)> source)
{
    std::lock_guard lock(device_->mutex);
    // An empty function brings back the fixed status byte.
    device_->statusSource = std::move(source);
}

void EmulatedParallelPort::SetWriteObserver(WriteObserver observer)
{
    std::lock_guard lock(device_->mutex);
    device_->observer = std::move(observer);
}

void EmulatedParallelPort::FailOpen(bool on)
{
    std::lock_guard lock(device_->mutex);
    // Only later opens are refused; the count of handles already open is unchanged.
    device_->failOpen = on;
}

void EmulatedParallelPort::FailReads(bool on)
{
    std::lock_guard lock(device_->mutex);
    device_->failReads = on;
}

void EmulatedParallelPort::FailWrites(bool on)
{
    std::lock_guard lock(device_->mutex);
    device_->failWrites = on;
}

int EmulatedParallelPort::OpenCount() const
{
    std::lock_guard lock(device_->mutex);
    return device_->users;
}

}  // namespace emu
