// One open serial port of the library: the line, its base set-up, the held settings applied to it, writes, and
// the receive thread with the close that ends it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "platform/MessageChannel.h"
#include "platform/SerialLine.h"
#include "serial/SerialBlock.h"
#include "serial/SerialSettings.h"

class CSerialPort {
 public:
  static constexpr std::size_t kBlockSize = kSerialBlockSize;  // the most one read takes
  static constexpr int kWriteTimeoutMs = 1000;
  static constexpr int kErrorThreadExists = 183;

  enum class Received {
    Block,   // bytes were read
    Closed,  // close() asked the thread to end
    Lost,    // the line hung up or failed; lastError() tells why
  };

  CSerialPort() = default;
  ~CSerialPort();
  CSerialPort(const CSerialPort&) = delete;
  CSerialPort& operator=(const CSerialPort&) = delete;

  // Opens the port name with the base set-up (19200 baud 8N1, hardware handshake, reads that return what is
  // queued, writes bounded by one second) and purges it. False when the device did not open or the set-up failed.
  bool open(const std::string& name);
  // The held settings; a step that fails is recorded in lastError() and otherwise ignored.
  void applySettings(const PortConfig& config);
  int lastError() const { return lastError_; }
  plat::SerialLine& line() { return line_; }

  // Writes within the write time-out; the number of bytes written.
  std::size_t write(std::span<const std::uint8_t> bytes);

  // Starts the receive thread running body(*this); false (last error 183) when it already has one.
  bool startReceiveThread(std::function<void(CSerialPort&)> body);
  bool hasThread() const { return thread_.joinable(); }

  // For the receive thread: waits for bytes and reads at most one block of them into buffer.
  Received receive(std::span<std::uint8_t, kBlockSize> buffer, std::size_t& count);

  // A delivery in progress is announced here so that close() can cancel it.
  // Returns false when the close has begun already: the block must not be delivered.
  bool beginDelivery(plat::ReceiverHandle h);
  void endDelivery() { deliveringTo_ = plat::kNoReceiver; }

  // The thread has ended on a hang-up or line failure; the object should be discarded.
  bool lost() const { return lost_; }

  // Ends the receive thread: wakes its wait and, until it has ended, calls cancelDelivery with the receiver
  // of any delivery in progress. Then purges and closes the line. Safe to call more than once.
  void close(const std::function<void(plat::ReceiverHandle)>& cancelDelivery);

 private:
  void record(int err) { lastError_ = err; }

  plat::SerialLine line_;
  std::atomic<int> lastError_{0};
  std::thread thread_;
  std::atomic<bool> closing_{false};
  std::atomic<bool> lost_{false};
  std::atomic<plat::ReceiverHandle> deliveringTo_{plat::kNoReceiver};
  std::mutex doneMutex_;
  std::condition_variable doneCv_;
  bool done_ = false;  // the thread body has returned; guarded by doneMutex_
};
