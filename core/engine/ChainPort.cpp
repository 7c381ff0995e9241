/*
 * Keeps one serial line for the process behind a mutex that open, read and close each hold for
 * their whole duration, so a close may have to wait for a read to time out.
 */
#include "core/engine/ChainPort.h"

#include <mutex>
#include <span>
#include <string>

#include "platform/SerialLine.h"

namespace {

constexpr int kReadTimeoutMs = 500;

std::mutex g_lock;
plat::SerialLine& Port()
{
    static plat::SerialLine line;
    return line;
}

}  // namespace

int OpenChainPort(int port, int, int)
{
    std::lock_guard<std::mutex> guard(g_lock);
    plat::SerialLine& line = Port();
    line.close();
    // Tested after the close, so a refused number also leaves the earlier port closed.
    if (port < 1 || port > 9) return 0;
    if (line.open("COM" + std::to_string(port)) != 0) return 0;
    if (line.setBaudRate(9600) != 0 || line.setLineControl(8, plat::Parity::None, plat::StopBits::One) != 0 ||
        line.setFlowControl(plat::FlowControl::None) != 0) {
        line.close();
        return 0;
    }
    line.setTimeouts({kReadTimeoutMs, -1});
    return 1;
}

int ReadChainByte(uint8_t* out)
{
    std::lock_guard<std::mutex> guard(g_lock);
    plat::SerialLine& line = Port();
    if (!out || !line.isOpen()) return 0;
    return line.read(std::span<uint8_t>(out, 1)).count == 1 ? 1 : 0;
}

int CloseChainPort()
{
    std::lock_guard<std::mutex> guard(g_lock);
    Port().close();
    return 1;
}
