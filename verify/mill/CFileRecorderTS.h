#pragma once
// A file recorder that one thread writes while another reads: records go to a
// 4096-byte buffer first and reach the file when the reader needs them or the
// buffer is full. Exactly one writing thread and one reading thread.

#include <condition_variable>
#include <memory>
#include <mutex>

#include "verify/mill/CFileRecorder.h"

class CFileRecorderTS : public CFileRecorder {
 public:
  static constexpr std::uint16_t kBufferSize = 4096;

  CFileRecorderTS(CVerifyWindow* owner, std::string fileName, bool recording);
  ~CFileRecorderTS() override;

  // Empties the buffer and the file; clears a stop request and a write error.
  int Reset() override;
  long GetLength() override;
  // Waits while the buffer has no room for the bytes until the reader has
  // flushed it. 0 for more bytes than the buffer holds, after a failed flush,
  // and when a stop request ends the wait.
  int Write(const void* bytes, std::uint16_t count) override;
  // 0 when the flush it needed failed.
  int Read(long& position, void* buffer, std::uint16_t count) override;

  // Ends a waiting Write (and refuses further ones until the next Reset), so
  // a run thread stalled on a stopped reader can finish.
  void RequestStop();
  // Every recorder of the process, for the program's exit.
  static void RequestStopAll();
  bool WriteFailed() const;

 protected:
  // Under one hold of both locks: a fast replay read a record in three holds
  // of two or three locks each.
  int ReadRecordHead(long& position, std::uint8_t* head) override;

 private:
  bool FlushLocked();  // buffer lock held
  bool FlushHeld();    // both locks held
  // Flushes first when the bytes are not in the file yet or the writer waits
  // for room; both locks held.
  int ReadHeld(long& position, void* buffer, std::uint16_t count);

  mutable std::mutex bufferLock_;
  std::mutex fileLock_;
  std::condition_variable roomEvent_;
  bool room_ = false;  // the manual-reset room event's state
  bool stop_ = false;
  bool failed_ = false;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint16_t used_ = 0;
};
