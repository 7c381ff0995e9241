/*
 * Reads a stretch of the file when the bytes at hand do not cover a request, and replaces them
 * with a block that begins at the asked position.
 */
#include "verify/mill/RecordReadCache.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

const std::uint8_t* RecordReadCache::ReadSpan(int fd, long length, long position, std::size_t count) {
  const long end = position + static_cast<long>(count);
  if (position < 0 || end > length) return nullptr;
  if (!Holds(position, count)) {
    // With 70000 bytes in the file and position 65536, 4464 are asked for, not a whole block.
    const long want = std::min(length - position, std::max(kBlock, static_cast<long>(count)));
    data_.resize(static_cast<std::size_t>(want));
    const ssize_t got = ::pread(fd, data_.data(), data_.size(), position);
    if (got < static_cast<ssize_t>(count)) {
      Clear();
      return nullptr;
    }
    // A short read that still covers count is kept, cut to what came so that Holds does not vouch
    // for unread bytes.
    data_.resize(static_cast<std::size_t>(got));
    start_ = position;
  }
  return data_.data() + (position - start_);
}

bool RecordReadCache::Read(int fd, long length, long position, void* out, std::size_t count) {
  const std::uint8_t* bytes = Span(fd, length, position, count);
  if (!bytes) return false;
  std::memcpy(out, bytes, count);
  return true;
}
