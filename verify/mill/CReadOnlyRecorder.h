#pragma once
// Reads an existing recording without changing it: it is never emptied,
// written or deleted. For tools that show a recording and for checking
// recordings from elsewhere.

#include <cstdio>
#include <string>

#include "verify/mill/CVerifyRecorder.h"
#include "verify/mill/RecordReadCache.h"

class CReadOnlyRecorder : public CVerifyRecorder {
 public:
  explicit CReadOnlyRecorder(std::string fileName, CVerifyWindow* owner = nullptr);
  ~CReadOnlyRecorder() override;

  bool IsOpen() const { return file_ != nullptr; }

  // Resets the attached player only; the file is left as it is.
  int Reset() override;
  long StartPosition() const override { return 0; }
  long GetLength() override { return length_; }
  int Write(const void*, std::uint16_t) override { return 0; }
  int Read(long& position, void* buffer, std::uint16_t count) override;

 protected:
  // A record straight from the block at hand: a replay reads millions of them.
  int ReadRecordHead(long& position, std::uint8_t* head) override;

 private:
  std::FILE* file_ = nullptr;
  long length_ = 0;
  RecordReadCache cache_;
};
