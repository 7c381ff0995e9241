#include "serial/CSerialPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

CSerialPort::~CSerialPort() {
  close([](plat::ReceiverHandle) {});
}

bool CSerialPort::open(const std::string& name) {
  record(0);
  if (int err = line_.open(name); err != 0) {
    record(err);
    return false;
  }
  // Each step records its own failure only; the purge, as the last, decides.
  record(line_.setBaudRate(19200));
  record(line_.setLineControl(8, plat::Parity::None, plat::StopBits::One));
  record(line_.setFlowControl(plat::FlowControl::RtsCts, 17, 19));
  line_.setTimeouts({.readMs = 0, .writeMs = kWriteTimeoutMs});
  record(line_.purge());
  if (lastError_ != 0) {
    line_.close();
    return false;
  }
  return true;
}

void CSerialPort::applySettings(const PortConfig& c) {
  record(line_.setBaudRate(c.baudRate));
  record(line_.setLineControl(c.dataBits, c.parity, c.stopBits));
  record(line_.setFlowControl(lineFlowControl(c.flow), 17, 19));
}

std::size_t CSerialPort::write(std::span<const std::uint8_t> bytes) {
  plat::LineIoResult r = line_.write(bytes);
  record(r.error);
  return r.count;
}

bool CSerialPort::startReceiveThread(std::function<void(CSerialPort&)> body) {
  if (thread_.joinable()) {
    record(kErrorThreadExists);
    return false;
  }
  try {
    thread_ = std::thread([this, body = std::move(body)] {
      body(*this);
      std::lock_guard lock(doneMutex_);
      done_ = true;
      doneCv_.notify_all();
    });
  } catch (const std::system_error& e) {
    record(e.code().value());
    return false;
  }
  return true;
}

CSerialPort::Received CSerialPort::receive(std::span<std::uint8_t, kBlockSize> buffer, std::size_t& count) {
  count = 0;
  for (;;) {
    if (closing_) return Received::Closed;
    switch (line_.waitReadable(-1)) {
      case plat::WaitResult::Woken:
        if (closing_) return Received::Closed;
        line_.clearWake();
        continue;
      case plat::WaitResult::TimedOut:
        continue;
      case plat::WaitResult::HangUp:
        record(EPIPE);
        lost_ = true;
        return Received::Lost;
      case plat::WaitResult::Failed:
        record(EIO);
        lost_ = true;
        return Received::Lost;
      case plat::WaitResult::Readable:
        break;
    }
    std::size_t queued = 0;
    line_.queued(queued);
    std::size_t want = queued == 0 ? kBlockSize : std::min(kBlockSize, queued);
    plat::LineIoResult r = line_.read(buffer.first(want));
    if (r.error != 0) {
      record(r.error);
      lost_ = true;
      return Received::Lost;
    }
    if (r.count > 0) {
      count = r.count;
      return Received::Block;
    }
  }
}

bool CSerialPort::beginDelivery(plat::ReceiverHandle h) {
  deliveringTo_ = h;
  if (closing_) {
    deliveringTo_ = plat::kNoReceiver;
    return false;
  }
  return true;
}

void CSerialPort::close(const std::function<void(plat::ReceiverHandle)>& cancelDelivery) {
  if (thread_.joinable()) {
    closing_ = true;
    line_.wake();
    // The thread may be blocked in a synchronous delivery to the very thread that is closing: cancel it, and
    // keep cancelling until the thread has ended, since a delivery may begin just after a cancel.
    std::unique_lock lock(doneMutex_);
    while (!done_) {
      plat::ReceiverHandle h = deliveringTo_;
      if (h != plat::kNoReceiver) {
        lock.unlock();
        cancelDelivery(h);
        lock.lock();
      }
      doneCv_.wait_for(lock, std::chrono::milliseconds(1), [this] { return done_; });
    }
    lock.unlock();
    thread_.join();
  }
  if (line_.isOpen()) {
    // Bytes the caller was told were written must still reach the line: an output purge
    // would drop them (on a pseudo-terminal even those already handed to the far end).
    // Only a peer that stops taking them for the write time-out loses them.
    if (line_.drainOutput(1000) == 0)
      line_.purgeInput();
    else
      line_.purge();
    line_.close();
  }
}
