// A serial line ("COMn") over a Linux tty: line settings, time-outs, flow control, reads of what is queued,
// bounded writes and a wake-up that ends a blocking wait from another thread.
//
// "COMn" maps to a device path: a path set with setPortPath, else the environment variable "WKAV_COMn", else
// /dev/ttyS(n-1). COM0 has no default. Any path can be set, so pseudo-terminals stand in for ports in tests.
//
// Built on termios directly: libserialport refuses pseudo-terminals (it looks the device up in sysfs and asks for
// modem bits a pseudo-terminal does not have), and it offers no DTR/DSR handshake on Linux either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plat {

enum class Parity { None, Odd, Even };
enum class StopBits { One, Two };
enum class FlowControl {
  None,
  XonXoff,  // software: XON/XOFF characters in both directions
  RtsCts,   // hardware: RTS/CTS handshake
  DtrDsr,   // hardware: DTR/DSR handshake; Linux ttys have none, so setting it fails with ENOTSUP
};

// What the line's driver holds now, read back from the device.
struct LineState {
  int baud = 0;          // 0 when the speed is not one of the standard rates
  int dataBits = 8;
  Parity parity = Parity::None;
  StopBits stopBits = StopBits::One;
  bool parityCheck = false;  // received bytes are checked for parity
  bool xonXoffOut = false;   // output stops on XOFF from the peer
  bool xonXoffIn = false;    // XOFF is sent to the peer when the input fills
  bool rtsCts = false;
  std::uint8_t xonChar = 17;
  std::uint8_t xoffChar = 19;
};

struct LineTimeouts {
  // Reads: a negative value waits for the first byte without limit, 0 returns at once with what is queued,
  // a positive value waits that many milliseconds for the first byte. A read never waits for more bytes
  // once one has arrived.
  int readMs = 0;
  // Writes: a write stops after this many milliseconds and reports what it wrote; negative: no limit.
  int writeMs = -1;
};

struct LineIoResult {
  std::size_t count = 0;  // bytes transferred
  int error = 0;          // errno of the failure, 0 when none (a time-out is not a failure)
};

enum class WaitResult {
  Readable,  // bytes are queued
  Woken,     // wake() was called
  TimedOut,
  HangUp,    // the other end went away; the line is of no further use
  Failed,    // the device reported an error
};

class SerialLine {
 public:
  // The device path of a port name ("COMn", any letter case, optionally "\\.\" in front); none for COM0 without a
  // configured path or a name that is not a port.
  static std::optional<std::string> portPath(std::string_view name);
  // Sets the path of COMn for this process; an empty path goes back to the default.
  static void setPortPath(int n, std::string path);
  static void clearPortPaths();

  SerialLine();
  ~SerialLine();
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  // Opens the port name (or, when it is not a port name, the path itself) for exclusive use, in raw mode at
  // 9600 baud, 8N1, no flow control. 0 or the errno of the failure.
  int open(std::string_view name);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // Line settings: 0 or the errno of the failure (EINVAL for a rate or a byte size the line cannot take).
  int setBaudRate(int baud);
  int setLineControl(int dataBits, Parity parity, StopBits stopBits);
  int setFlowControl(FlowControl flow, std::uint8_t xonChar = 17, std::uint8_t xoffChar = 19);
  int lineState(LineState& state) const;

  void setTimeouts(const LineTimeouts& t) { timeouts_ = t; }
  const LineTimeouts& timeouts() const { return timeouts_; }

  // Discards what is queued in both directions.
  int purge();
  // Drops received bytes only; bytes written and not yet sent still go out.
  int purgeInput();
  // Waits until the line has sent what was written, at most timeoutMs; ETIMEDOUT when bytes remain.
  int drainOutput(int timeoutMs);
  // Number of received bytes queued in the driver.
  int queued(std::size_t& count) const;

  LineIoResult read(std::span<std::uint8_t> buffer);
  LineIoResult write(std::span<const std::uint8_t> bytes);

  // Waits until bytes are queued, the line hangs up or fails, wake() is called or the time runs out
  // (negative: no limit). Interrupted waits are resumed.
  WaitResult waitReadable(int timeoutMs = -1);
  // Ends a wait in progress and every later wait until clearWake(); safe from any thread.
  void wake();
  void clearWake();

 private:
  int fd_ = -1;
  int wakeFd_ = -1;  // eventfd, nonzero while woken
  std::string path_;
  LineTimeouts timeouts_;
};

}  // namespace plat
