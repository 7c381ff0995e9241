#pragma once
// The serial-port library as the 3D control uses it: the port's received bytes reach a render window
// as copy-data messages with the tag kCopyDataSerialBytes, sent through the process's message
// channel to the window's receiver.
#include <cstdint>

namespace sim3d {

class ISerialLibrary {
public:
    virtual ~ISerialLibrary() = default;
    // Opens the port for the receiver; the library's result (1 when a port is open).
    virtual int initSerialPort(std::uint64_t receiver) = 0;
    virtual void exitSerialPort() = 0;
};

}  // namespace sim3d
