/*
 * Keeps a turning stream in a file reached through a descriptor, with fileLock_ guarding the
 * descriptor and the length. Reads and writes name their own offsets, so neither disturbs a shared
 * file position. length_ is the end of the accepted data: Append writes there and Read goes no
 * farther.
 */
#include "verify/CTurnFileRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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
    // Cleared at once, so that a failed open or a player that is not recording leaves the recorder
    // closed, not holding a stale descriptor.
    fd_ = -1;
  }
  length_ = 0;
  if (IsRecording()) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return 0;
  }
  return result;
}

long CTurnFileRecorder::FileLength() const {
  std::lock_guard<std::mutex> g(fileLock_);
  return fd_ >= 0 ? length_ : 0;
}

long CTurnFileRecorder::GetLength() { return FileLength(); }

bool CTurnFileRecorder::Append(const void* bytes, std::size_t count) {
  std::lock_guard<std::mutex> g(fileLock_);
  if (fd_ < 0) return false;
  const auto* p = static_cast<const char*>(bytes);
  std::size_t done = 0;
  while (done < count) {
    // pwrite may store fewer bytes than asked, so the loop goes on from done; length_ moves only
    // after the loop.
    const ssize_t n = ::pwrite(fd_, p + done, count - done, length_ + static_cast<long>(done));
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
  if (done > 0 && ::ftruncate(fd_, length_) != 0) length_ += static_cast<long>(done);
  return false;
}

int CTurnFileRecorder::Write(const void* bytes, std::uint16_t count) { return Append(bytes, count) ? 1 : 0; }

int CTurnFileRecorder::Read(long& position, void* buffer, std::uint16_t count) {
  const long at = position;
  // The position advances even when the read is refused or fails, so a caller that wants to retry
  // must keep the old value.
  position += count;
  std::lock_guard<std::mutex> g(fileLock_);
  // A record must fit whole: with 100 bytes stored, 8 bytes at 96 would end at 104 and are
  // refused.
  if (fd_ < 0 || at < 0 || at + count > length_) return 0;
  auto* p = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, p + done, count - done, at + static_cast<long>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done == count ? 1 : 0;
}
