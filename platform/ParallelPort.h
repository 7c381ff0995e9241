#pragma once
// The parallel-port access device over Linux ppdev. Port index i is the device "\\.\TVCLPT<i+1>"
// in the device namespace; it reaches the host port /dev/parport<i> unless configured otherwise.
//
// Records, as the accessory board's code sends them:
//   write: 1 to 3 bytes {flags, data byte if flags bit 0, control byte if flags bit 1}
//   read:  3 bytes {data, status, control}
//
//   plat::EnsureParallelPortDevice(plat::DeviceNamespace::global(), 0);  // "TVCLPT1" -> /dev/parport0
//   plat::SetParallelPortPath(0, "/dev/parport1");                       // before the first ensure
//
// A name already registered (an emulated port in tests) is left as it is.

#include "platform/Device.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace plat {

inline constexpr int kParallelPortCount = 4;
inline constexpr std::uint8_t kParallelWriteData = 0x01;
inline constexpr std::uint8_t kParallelWriteControl = 0x02;

// "TVCLPT<index+1>".
std::string ParallelPortDeviceName(int index);
// The host device behind a port index: "/dev/parport<index>" unless configured. Empty outside 0..3.
std::string ParallelPortPath(int index);
// Configures the host device of a port index (empty: back to the default). False outside 0..3.
bool SetParallelPortPath(int index, std::string path);

// Registers the ppdev device of a port index under its name unless the name is taken.
// True when a device (ours or another) now answers to the name.
bool EnsureParallelPortDevice(DeviceNamespace& names, int index);

// Checks a write record; false for a record the device cannot carry out.
bool ParseParallelWrite(std::span<const std::byte> record, std::uint8_t& flags, std::uint8_t& data,
                        std::uint8_t& control);

class ParallelPortDevice : public Device {
public:
    explicit ParallelPortDevice(std::string path);
    ~ParallelPortDevice() override;

    const std::string& Path() const { return path_; }
    // errno of the last failed open (0 when none failed).
    int LastError() const;

    std::uint32_t open() override;
    void close() override;
    IoResult control(std::uint32_t code, std::span<const std::byte> in, std::span<std::byte> out) override;
    IoResult read(std::span<std::byte> out) override;
    IoResult write(std::span<const std::byte> in) override;

private:
    const std::string path_;
    mutable std::mutex mutex_;
    int fd_ = -1;
    int users_ = 0;
    int lastError_ = 0;
};

}  // namespace plat
