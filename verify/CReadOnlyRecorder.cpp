/*
 * Plays back an existing file, whose length is measured once on opening. If the file cannot be
 * opened, Read returns 0.
 */
#include "verify/CReadOnlyRecorder.h"

#include <cstdio>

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
  // A position at or past the end is refused and left unchanged; once past this check it advances
  // by count even when the read fails.
  if (!file_ || position < 0 || position >= length_) return 0;
  const bool ok = cache_.Read(::fileno(file_), length_, position, buffer, count);
  position += count;
  return ok ? 1 : 0;
}
