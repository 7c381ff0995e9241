#include "verify/turning/CTurnFileRecorderTS.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

namespace {

std::mutex& TurnRecorderRegistryLock() {
  static std::mutex m;
  return m;
}
std::set<CTurnFileRecorderTS*>& TurnRecorderRegistry() {
  static std::set<CTurnFileRecorderTS*> s;
  return s;
}

}  // namespace

CTurnFileRecorderTS::CTurnFileRecorderTS(TurnDrawWindow* owner, std::string path, bool recording)
    : CTurnFileRecorder(owner, std::move(path), recording) {
  SetThreaded(true);
  std::lock_guard<std::mutex> g(TurnRecorderRegistryLock());
  TurnRecorderRegistry().insert(this);
  // A run thread waiting for room must not keep the program from ending.
  static const bool registered = (std::atexit(&CTurnFileRecorderTS::RequestStopAll), true);
  (void)registered;
}

CTurnFileRecorderTS::~CTurnFileRecorderTS() {
  {
    std::lock_guard<std::mutex> g(TurnRecorderRegistryLock());
    TurnRecorderRegistry().erase(this);
  }
  // A kept file gets the records still in the buffer.
  Flush();
}

void CTurnFileRecorderTS::RequestStopAll() {
  std::lock_guard<std::mutex> g(TurnRecorderRegistryLock());
  for (CTurnFileRecorderTS* r : TurnRecorderRegistry()) r->RequestStop();
}

void CTurnFileRecorderTS::RequestStop() {
  std::lock_guard<std::mutex> b(bufferLock_);
  stop_ = true;
  roomChanged_.notify_all();
}

void CTurnFileRecorderTS::SetReaderActive(bool active) {
  std::lock_guard<std::mutex> b(bufferLock_);
  readerActive_ = active;
  roomChanged_.notify_all();
}

bool CTurnFileRecorderTS::WriteFailed() const { return failed_.load(); }

bool CTurnFileRecorderTS::WriterWaiting() const {
  std::lock_guard<std::mutex> b(bufferLock_);
  return !room_;
}

int CTurnFileRecorderTS::Reset() {
  {
    std::lock_guard<std::mutex> b(bufferLock_);
    if (!buffer_) buffer_.reset(new (std::nothrow) std::uint8_t[kBufferSize]);
    used_ = 0;
    room_ = true;
    readerActive_ = true;
    failed_ = false;
    written_ = 0;
    roomChanged_.notify_all();
  }
  takenLength_ = 0;
  readTo_ = 0;
  return CTurnFileRecorder::Reset();
}

bool CTurnFileRecorderTS::FlushLocked() {
  bool ok = true;
  if (used_ > 0) ok = Append(buffer_.get(), used_);
  if (!ok) failed_ = true;
  used_ = 0;
  written_.store(FileLength(), std::memory_order_release);
  room_ = true;
  roomChanged_.notify_all();
  return ok;
}

bool CTurnFileRecorderTS::Flush() {
  std::lock_guard<std::mutex> b(bufferLock_);
  return FlushLocked();
}

int CTurnFileRecorderTS::Write(const void* bytes, std::uint16_t count) {
  std::unique_lock<std::mutex> b(bufferLock_);
  if (!buffer_ || count > kBufferSize || stop_) return 0;
  const int mode = Mode();
  if ((mode & kWriteThrough) || used_ + count > kBufferSize) {
    if (mode & (kWriteThrough | kFlushWhenFull)) {
      if (!FlushLocked()) return 0;
    } else {
      while (used_ + count > kBufferSize) {
        if (!readerActive_) {
          if (!FlushLocked()) return 0;
          break;
        }
        room_ = false;
        writerWaiting_ = true;
        // A reader that has read all there is reads no more until more comes: the writer flushes for it.
        if (readTo_.load() >= FileLength() + used_) {
          writerWaiting_ = false;
          if (!FlushLocked()) return 0;
          break;
        }
        roomChanged_.wait(b, [this] { return room_ || stop_ || !readerActive_; });
        writerWaiting_ = false;
        if (stop_) {
          room_ = true;
          return 0;
        }
        if (failed_) return 0;
      }
    }
  }
  std::memcpy(buffer_.get() + used_, bytes, count);
  used_ = static_cast<std::uint16_t>(used_ + count);
  written_.store(FileLength() + used_, std::memory_order_release);
  return 1;
}

int CTurnFileRecorderTS::Read(long& position, void* buffer, std::uint16_t count) {
  const int result = ReadBytes(position, buffer, count);
  readTo_.store(position);
  // A writer that began to wait while this read went on is let go (see readTo_).
  if (writerWaiting_.load()) {
    std::lock_guard<std::mutex> b(bufferLock_);
    if (!room_ && buffer_ && !FlushLocked()) return 0;
  }
  return result;
}

int CTurnFileRecorderTS::ReadBytes(long& position, void* buffer, std::uint16_t count) {
  // Bytes taken from the buffer before, or in the file, need not wait for the writer's lock, unless a writer is
  // waiting for room (then the read frees it).
  if (!writerWaiting_.load()) {
    if (position >= takenStart_ && position + count <= takenStart_ + takenLength_) {
      std::memcpy(buffer, taken_.get() + (position - takenStart_), count);
      position += count;
      return 1;
    }
    if (position + static_cast<long>(count) <= FileLength()) return CTurnFileRecorder::Read(position, buffer, count);
  }
  {
    std::lock_guard<std::mutex> b(bufferLock_);
    if (!room_ && buffer_) {
      // A writer waits for room: the buffer goes to the file.
      if (!FlushLocked()) {
        position += count;
        return 0;
      }
    } else if (used_ > 0) {
      // Bytes still in the buffer are read from there: the reader keeping up with the writer costs no file I/O.
      const long file = FileLength();
      if (position >= file && position + count <= file + used_) {
        // The rest of the buffer from the position on comes over in one piece.
        if (!taken_) taken_.reset(new (std::nothrow) std::uint8_t[kBufferSize]);
        if (taken_) {
          takenStart_ = position;
          takenLength_ = file + used_ - position;
          std::memcpy(taken_.get(), buffer_.get() + (position - file), static_cast<std::size_t>(takenLength_));
        }
        std::memcpy(buffer, buffer_.get() + (position - file), count);
        position += count;
        return 1;
      }
      if (position + static_cast<long>(count) > file && !FlushLocked()) {
        position += count;
        return 0;
      }
    }
  }
  return CTurnFileRecorder::Read(position, buffer, count);
}

long CTurnFileRecorderTS::GetLength() { return written_.load(std::memory_order_acquire); }
