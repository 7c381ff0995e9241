#pragma once
// The part of a record file read last, so that reading a stream record by
// record asks the system for a block of records at a time and not for every
// record. The bytes of a record file only ever grow at its end, so what was
// read stays true until the file is emptied (Clear).

#include <cstdint>
#include <vector>

class RecordReadCache {
 public:
  static constexpr long kBlock = 64 * 1024;

  // Copies count bytes at the position, reading a block of the file from there
  // (at most its first length bytes, which must be in the file) where they
  // are not at hand. False when the file does not hold them.
  bool Read(int fd, long length, long position, void* out, std::size_t count);
  // The same without the copy: where the count bytes at the position are at hand, valid until the next call;
  // nullptr when the file does not hold them.
  const std::uint8_t* Span(int fd, long length, long position, std::size_t count) {
    if (position >= 0 && Holds(position, count) && position + static_cast<long>(count) <= length)
      return data_.data() + (position - start_);
    return ReadSpan(fd, length, position, count);
  }
  // Whether the bytes are at hand (no read of the file needed).
  bool Holds(long position, std::size_t count) const {
    return position >= start_ && position + static_cast<long>(count) <= start_ + static_cast<long>(data_.size());
  }
  void Clear() { data_.clear(), start_ = 0; }

 private:
  // Span where the bytes are not at hand: reads the block from the position.
  const std::uint8_t* ReadSpan(int fd, long length, long position, std::size_t count);

  std::vector<std::uint8_t> data_;
  long start_ = 0;
};
