#pragma once
// A recorder that keeps its stream in a file. The file is created or emptied
// by Reset and deleted when the recorder goes away, unless it is to be kept.

#include <cstdio>
#include <string>

#include "verify/mill/CVerifyRecorder.h"
#include "verify/mill/RecordReadCache.h"

class CFileRecorder : public CVerifyRecorder {
 public:
  CFileRecorder(CVerifyWindow* owner, std::string fileName, bool recording);
  ~CFileRecorder() override;

  const std::string& FileName() const { return fileName_; }
  bool IsOpen() const { return file_ != nullptr; }
  // Keeps the file, with every record written, when the recorder goes away:
  // a recording for later instead of the window's scratch stream.
  void KeepFile(bool keep) { keepFile_ = keep; }
  bool KeepsFile() const { return keepFile_; }

  // Hands the bytes written so far from the program's file buffer to the
  // file (not those a derived recorder holds back); false when that failed,
  // as on a full disk, or no file is open.
  bool FlushFile();

  int Reset() override;
  long StartPosition() const override { return 0; }
  long GetLength() override;
  int Write(const void* bytes, std::uint16_t count) override;
  int Read(long& position, void* buffer, std::uint16_t count) override;

 protected:
  // The stream length in the file (the file stays positioned at its end).
  long FileLength() const { return file_ ? length_ : 0; }
  // Appends bytes at the file's end; false unless every byte was taken.
  bool AppendToFile(const void* bytes, std::size_t count);

  std::string fileName_;
  std::FILE* file_ = nullptr;
  // Bytes appended since the reset. Kept here so that reading, which looks
  // at the length once or twice a record, asks the system nothing.
  long length_ = 0;
  bool deleteOnDestroy_ = true;
  bool keepFile_ = false;

 private:
  RecordReadCache cache_;
};
