#include "verify/mill/CReadOnlyRecorder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CReadOnlyRecorder::CReadOnlyRecorder(std::string fileName, CVerifyWindow* owner) : CVerifyRecorder(owner, true) {
  file_ = std::fopen(fileName.c_str(), "rb");
  if (file_ && std::fseek(file_, 0, SEEK_END) == 0) {
    const long n = std::ftell(file_);
    length_ = n < 0 ? 0 : n;
  }
}

CReadOnlyRecorder::~CReadOnlyRecorder() {
  if (file_) std::fclose(file_);
}

int CReadOnlyRecorder::Reset() { return CVerifyRecorder::Reset(); }

int CReadOnlyRecorder::Read(long& position, void* buffer, std::uint16_t count) {
  if (!file_ || position < 0 || position >= length_) return 0;
  const bool ok = cache_.Read(::fileno(file_), length_, position, buffer, count);
  position += count;
  return ok ? 1 : 0;
}

int CReadOnlyRecorder::ReadRecordHead(long& position, std::uint8_t* head) {
  if (position >= length_) return -1;
  if (!file_ || position < 0) return 0;
  // The longest fixed part there is, or what is left of the file: one look at the block for the whole record.
  const auto left = static_cast<std::size_t>(std::min<long>(kMaxRecordHead, length_ - position));
  const std::uint8_t* bytes = cache_.Span(::fileno(file_), length_, position, left);
  if (!bytes) {
    position += 1;
    return 0;
  }
  const int size = FixedBodySize(bytes[0]);
  // A damaged record moves the position as far as reading it piece by piece would.
  position += 1;
  if (size < 0) return 0;
  position += size;
  if (static_cast<std::size_t>(size) + 1 > left) return 0;  // the file ends within the record
  // A copy of fixed size where the bytes are there (a few moves, not a call).
  if (left == static_cast<std::size_t>(kMaxRecordHead))
    std::memcpy(head, bytes, kMaxRecordHead);
  else
    std::memcpy(head, bytes, static_cast<std::size_t>(size) + 1);
  return 1;
}
