#include "verify/turning/CTurnFileRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <cstdio>
#include <utility>

CTurnFileRecorder::CTurnFileRecorder(TurnDrawWindow* owner, std::string path, bool recording)
    : CTurnVerifyRecorder(owner, recording), path_(std::move(path)) {}

CTurnFileRecorder::~CTurnFileRecorder() {
  if (fd_ >= 0) ::close(fd_);
  if (deleteOnClose_ && !keep_) std::remove(path_.c_str());
}

bool CTurnFileRecorder::IsOpen() const {
  std::lock_guard<std::mutex> g(fileLock_);
  return fd_ >= 0;
}

int CTurnFileRecorder::Reset() {
  const int result = CTurnVerifyRecorder::Reset();
  std::lock_guard<std::mutex> g(fileLock_);
  if (fd_ >= 0) {
    deleteOnClose_ = true;
    ::close(fd_);
    fd_ = -1;
  }
  length_ = 0;
  blockLength_ = 0;
  ++generation_;
  if (IsRecording()) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return 0;
  }
  return result;
}

long CTurnFileRecorder::FileLength() const { return length_.load(); }

long CTurnFileRecorder::GetLength() { return FileLength(); }

bool CTurnFileRecorder::Append(const void* bytes, std::size_t count) {
  std::lock_guard<std::mutex> g(fileLock_);
  if (fd_ < 0) return false;
  const auto* p = static_cast<const char*>(bytes);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(fd_, p + done, count - done, length_.load() + static_cast<long>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done == count) {
    length_ += static_cast<long>(done);
    return true;
  }
  // A write cut short (a full disk) is taken back: the file keeps whole records only, and the next write goes
  // where this one began.
  if (done > 0 && ::ftruncate(fd_, length_.load()) != 0) length_ += static_cast<long>(done);
  // Bytes past the length will be written anew: a block the reader holds may not be taken for them.
  ++generation_;
  return false;
}

int CTurnFileRecorder::Write(const void* bytes, std::uint16_t count) { return Append(bytes, count) ? 1 : 0; }

int CTurnFileRecorder::Read(long& position, void* buffer, std::uint16_t count) {
  const long at = position;
  position += count;
  if (at < 0 || at + count > length_.load()) return 0;
  // The reader's own block: the file's bytes never change under it (reads and resets are kept apart by the
  // reader's owner, and a write taken back makes the block stale).
  if (blockGeneration_ == generation_.load() && at >= blockStart_ && at + count <= blockStart_ + blockLength_) {
    std::memcpy(buffer, block_.get() + (at - blockStart_), count);
    return 1;
  }
  std::lock_guard<std::mutex> g(fileLock_);
  if (fd_ < 0) return 0;
  // A new block from the position on: the bytes written so far, up to the block's size.
  if (!block_) block_.reset(new (std::nothrow) char[kReadBlock]);
  if (!block_) return 0;
  blockGeneration_ = generation_.load();
  const long want = std::min(kReadBlock, length_.load() - at);
  long done = 0;
  while (done < want) {
    const ssize_t n = ::pread(fd_, block_.get() + done, static_cast<std::size_t>(want - done), at + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  blockStart_ = at;
  blockLength_ = done;
  if (done < count) return 0;
  std::memcpy(buffer, block_.get(), count);
  return 1;
}
