/*
 * Keeps a verification stream in a stdio file that Reset creates, Write extends and Read looks
 * back into. The file position rests at the end between calls, and both the length and the
 * appending depend on that.
 */
#include "verify/CFileRecorder.h"

#include <cstdio>
#include <utility>

CFileRecorder::CFileRecorder(CVerifyWindow* owner, std::string fileName, bool recording)
    : CVerifyRecorder(owner, recording), fileName_(std::move(fileName)) {}

CFileRecorder::~CFileRecorder() {
  if (file_) std::fclose(file_);
  // Runs after the close; keepFile_ overrides the deletion that Reset asks for.
  if (deleteOnDestroy_ && !keepFile_) std::remove(fileName_.c_str());
}

int CFileRecorder::Reset() {
  CVerifyRecorder::Reset();
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  deleteOnDestroy_ = true;
  if (IsRecording()) {
    file_ = std::fopen(fileName_.c_str(), "w+b");
    if (!file_) return 0;
  }
  return 1;
}

long CFileRecorder::FileLength() const {
  // The position serves as the length, so a method that seeks must return to the end.
  if (!file_) return 0;
  const long at = std::ftell(file_);
  return at < 0 ? 0 : at;
}

long CFileRecorder::GetLength() { return FileLength(); }

int CFileRecorder::Write(const void* bytes, std::uint16_t count) {
  if (!file_) return 0;
  if (count == 0) return 1;
  return std::fwrite(bytes, 1, count, file_) == count ? 1 : 0;
}

int CFileRecorder::Read(long& position, void* buffer, std::uint16_t count) {
  if (!file_ || position < 0 || position >= FileLength()) return 0;
  bool ok = std::fseek(file_, position, SEEK_SET) == 0;
  ok = ok && std::fread(buffer, 1, count, file_) == count;
  // Done even after a failed read, or the next Write would overwrite earlier records.
  ok = (std::fseek(file_, 0, SEEK_END) == 0) && ok;
  position += count;
  return ok ? 1 : 0;
}
