/*
 * Queues records in a memory buffer and passes them to the file when a read needs bytes beyond the
 * file's end or finds the writer waiting for room. Write itself never touches the file, so a full
 * buffer is emptied by the next read. Where both locks are held, the buffer lock is taken before
 * the file lock; the opposite order could deadlock. Reset has to run before the first Write,
 * because it makes the buffer.
 */
#include "verify/mill/CFileRecorderTS.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

std::mutex& RegistryLock() {
  static std::mutex m;
  return m;
}
std::set<CFileRecorderTS*>& Registry() {
  static std::set<CFileRecorderTS*> s;
  return s;
}

}  // namespace

CFileRecorderTS::CFileRecorderTS(CVerifyWindow* owner, std::string fileName, bool recording)
    : CFileRecorder(owner, std::move(fileName), recording) {
  // Players draw on the reading thread only.
  SetLiveFeedOff(true);
  std::lock_guard<std::mutex> g(RegistryLock());
  Registry().insert(this);
  // A run thread blocked on a full buffer must not keep the program from
  // ending; the registry is made first so that it outlives the handler.
  static const bool registered = (std::atexit(&CFileRecorderTS::RequestStopAll), true);
  (void)registered;
}

CFileRecorderTS::~CFileRecorderTS() {
  {
    // Leaving the registry first keeps RequestStopAll from reaching a recorder that is being
    // destroyed.
    std::lock_guard<std::mutex> g(RegistryLock());
    Registry().erase(this);
  }
  // A kept file gets the records still in the buffer.
  if (KeepsFile() && buffer_) {
    std::lock_guard<std::mutex> b(bufferLock_);
    FlushLocked();
  }
}

void CFileRecorderTS::RequestStopAll() {
  std::lock_guard<std::mutex> g(RegistryLock());
  for (CFileRecorderTS* r : Registry()) r->RequestStop();
}

void CFileRecorderTS::RequestStop() {
  // Set under the lock, so that a Write between testing its condition and going to sleep cannot
  // miss the wake-up.
  std::lock_guard<std::mutex> b(bufferLock_);
  stop_ = true;
  roomEvent_.notify_all();
}

bool CFileRecorderTS::WriteFailed() const {
  std::lock_guard<std::mutex> b(bufferLock_);
  return failed_;
}

int CFileRecorderTS::Reset() {
  std::lock_guard<std::mutex> b(bufferLock_);
  if (!buffer_) buffer_.reset(new std::uint8_t[kBufferSize]);
  used_ = 0;
  stop_ = false;
  failed_ = false;
  room_ = true;
  roomEvent_.notify_all();
  std::lock_guard<std::mutex> f(fileLock_);
  return CFileRecorder::Reset();
}

bool CFileRecorderTS::FlushLocked() {
  std::lock_guard<std::mutex> f(fileLock_);
  return FlushHeld();
}

bool CFileRecorderTS::FlushHeld() {
  bool ok = true;
  if (file_ && used_ > 0) {
    ok = AppendToFile(buffer_.get(), used_);
    // The bytes count as flushed only once they left the stdio buffer, so a
    // full disk shows here and not later.
    ok = std::fflush(file_) == 0 && ok;
  }
  // The buffer is emptied even after a failure; failed_ then makes Write refuse until the next
  // Reset, and the wake-up below lets a waiting Write see it.
  if (!ok) failed_ = true;
  used_ = 0;
  room_ = true;
  roomEvent_.notify_all();
  return ok;
}

int CFileRecorderTS::Write(const void* bytes, std::uint16_t count) {
  std::unique_lock<std::mutex> b(bufferLock_);
  if (!buffer_ || count > kBufferSize || failed_ || stop_) return 0;
  // With 4090 bytes used, a 22-byte record finds only 6 free: room_ goes false, and the next read
  // flushes for that reason even when its own bytes are already in the file.
  while (kBufferSize - used_ < count) {
    room_ = false;
    roomEvent_.wait(b, [this] { return room_ || stop_; });
    if (stop_ || failed_) return 0;
  }
  std::memcpy(buffer_.get() + used_, bytes, count);
  used_ = static_cast<std::uint16_t>(used_ + count);
  return 1;
}

int CFileRecorderTS::ReadHeld(long& position, void* buffer, std::uint16_t count) {
  const bool flush = !room_ || (used_ > 0 && position + static_cast<long>(count) > FileLength());
  if (flush && !FlushHeld()) {
    position += count;
    return 0;
  }
  return CFileRecorder::Read(position, buffer, count);
}

int CFileRecorderTS::Read(long& position, void* buffer, std::uint16_t count) {
  std::lock_guard<std::mutex> b(bufferLock_);
  std::lock_guard<std::mutex> f(fileLock_);
  return ReadHeld(position, buffer, count);
}

int CFileRecorderTS::ReadRecordHead(long& position, std::uint8_t* head) {
  std::lock_guard<std::mutex> b(bufferLock_);
  std::lock_guard<std::mutex> f(fileLock_);
  // Bytes still in the buffer count as part of the stream, so -1 means that the reader has caught
  // up with the writer, while 0 means a failed read or a negative body size.
  if (position >= FileLength() + used_) return -1;
  if (!ReadHeld(position, head, 1)) return 0;
  const int size = FixedBodySize(head[0]);
  if (size < 0) return 0;
  return ReadHeld(position, head + 1, static_cast<std::uint16_t>(size)) ? 1 : 0;
}

long CFileRecorderTS::GetLength() {
  std::lock_guard<std::mutex> b(bufferLock_);
  std::lock_guard<std::mutex> f(fileLock_);
  return FileLength() + used_;
}
