#pragma once
// An emulated parallel port answering the access device's records, registered as "\\.\TVCLPT<i+1>":
//
//   emu::EmulatedParallelPort port(0);            // "TVCLPT1" in the process's namespace
//   port.SetStatus(0x40);                          // what the board's inputs show
//   ... the program opens and writes the port ...
//   port.Data(); port.Control(); port.Writes();    // what it wrote
//
// The status byte may follow the data byte, as the accessory board's input multiplexer does:
// SetStatusSource([](uint8_t data) { return groups[data & 0x0F]; }).
// A device behind the port (the accessory board) sees every accepted write through SetWriteObserver.
// The port removes itself from the namespace when it goes.

#include "platform/Device.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace emu {

class EmulatedParallelPort {
public:
    struct Write {
        std::uint8_t flags = 0;
        std::uint8_t data = 0;
        std::uint8_t control = 0;
        bool operator==(const Write&) const = default;
    };

    explicit EmulatedParallelPort(int index, plat::DeviceNamespace& names = plat::DeviceNamespace::global());
    ~EmulatedParallelPort();
    EmulatedParallelPort(const EmulatedParallelPort&) = delete;
    EmulatedParallelPort& operator=(const EmulatedParallelPort&) = delete;

    std::string Name() const;
    bool Registered() const { return registered_; }

    std::uint8_t Data() const;
    std::uint8_t Control() const;
    std::vector<Write> Writes() const;  // every accepted write record, in order
    void ClearWrites();

    void SetStatus(std::uint8_t status);
    void SetStatusSource(std::function<std::uint8_t(std::uint8_t data)> source);
    // Called under the port's lock after each accepted write, with the data and control lines as they
    // now stand. The observer must not call back into the port.
    using WriteObserver = std::function<void(const Write& write, std::uint8_t data, std::uint8_t control)>;
    void SetWriteObserver(WriteObserver observer);

    // Injected faults: the open, reads or writes fail.
    void FailOpen(bool on);
    void FailReads(bool on);
    void FailWrites(bool on);
    int OpenCount() const;  // handles open now

    class PortDevice;

private:
    int index_;
    plat::DeviceNamespace& names_;
    std::shared_ptr<PortDevice> device_;
    bool registered_ = false;
};

}  // namespace emu
