#include "verify/mill/CFileRecorder.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

CFileRecorder::CFileRecorder(CVerifyWindow* owner, std::string fileName, bool recording)
    : CVerifyRecorder(owner, recording), fileName_(std::move(fileName)) {}

CFileRecorder::~CFileRecorder() {
  if (file_) std::fclose(file_);
  if (deleteOnDestroy_ && !keepFile_) std::remove(fileName_.c_str());
}

int CFileRecorder::Reset() {
  CVerifyRecorder::Reset();
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  length_ = 0;
  cache_.Clear();
  deleteOnDestroy_ = true;
  if (IsRecording()) {
    file_ = std::fopen(fileName_.c_str(), "w+b");
    if (!file_) return 0;
  }
  return 1;
}

bool CFileRecorder::FlushFile() { return file_ && std::fflush(file_) == 0; }

bool CFileRecorder::AppendToFile(const void* bytes, std::size_t count) {
  if (!file_) return false;
  const std::size_t written = std::fwrite(bytes, 1, count, file_);
  length_ += static_cast<long>(written);
  return written == count;
}

long CFileRecorder::GetLength() { return FileLength(); }

int CFileRecorder::Write(const void* bytes, std::uint16_t count) {
  if (!file_) return 0;
  return AppendToFile(bytes, count) ? 1 : 0;
}

// Reads at the position without moving the file from its end: from the
// block read last, else the bytes still in the program's file buffer go out
// first and a block is read from the position.
int CFileRecorder::Read(long& position, void* buffer, std::uint16_t count) {
  if (!file_ || position < 0 || position >= length_) return 0;
  bool ok = position + count <= length_;
  if (ok && !cache_.Holds(position, count)) ok = std::fflush(file_) == 0;
  ok = ok && cache_.Read(::fileno(file_), length_, position, buffer, count);
  position += count;
  return ok ? 1 : 0;
}
