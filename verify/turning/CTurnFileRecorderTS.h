#pragma once
// CTurnFileRecorderTS: the turning file recorder shared by one writing thread (the run thread's hooks) and one
// reading thread (the window's playback): records go to a 4096-byte buffer and reach the file when the reader
// needs them, when the buffer is full, or at once in write-through mode. The player is fed by replay only.
//
// A writer that finds the buffer full waits for the reader's next read (the back-pressure between a machine run
// and its drawing), unless its mode says to flush (write through, or flush when full), the reader has stopped
// reading (a paused or stopped replay never reads) or the program ends (then the write fails).

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "verify/turning/CTurnFileRecorder.h"

class CTurnFileRecorderTS : public CTurnFileRecorder {
 public:
  static constexpr std::uint16_t kBufferSize = 4096;

  CTurnFileRecorderTS(TurnDrawWindow* owner, std::string path, bool recording);
  ~CTurnFileRecorderTS() override;

  // An empty buffer (allocated the first time) and an empty file; the reader counts as reading again.
  int Reset() override;
  long GetLength() override;
  // 0 for more bytes than the buffer holds, a failed flush, and a write ended by the program's end.
  int Write(const void* bytes, std::uint16_t count) override;
  // Flushes first when a writer waits; bytes still in the buffer are read from there. 0 when a flush failed.
  int Read(long& position, void* buffer, std::uint16_t count) override;
  // Writes the buffer to the file; false when that failed (the buffer is emptied in any case).
  bool Flush();

  // The reader stops (false) or starts (true) reading: while it does not, a writer never waits for it.
  void SetReaderActive(bool active);
  // The program ends: a waiting writer gives up and every later write fails.
  void RequestStop();
  static void RequestStopAll();
  // A flush failed since the last reset (records were lost).
  bool WriteFailed() const;
  bool WriterWaiting() const;
  // GetLength without the lock: what the writer has written (a reader may see it a moment late).
  long WrittenLength() const { return written_.load(std::memory_order_acquire); }

 private:
  bool FlushLocked();
  int ReadBytes(long& position, void* buffer, std::uint16_t count);

  alignas(64) mutable std::mutex bufferLock_;
  std::condition_variable roomChanged_;
  bool room_ = true;  // the manual-reset "room" event: false while a writer waits
  bool readerActive_ = true;
  bool stop_ = false;
  std::atomic<bool> failed_{false};  // set under the buffer's lock; read without it (the playback looks often)
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint16_t used_ = 0;
  alignas(64) std::atomic<long> written_{0};
  alignas(64) std::atomic<bool> writerWaiting_{false};
  // What the reader last took from the buffer, kept on its side: the records there do not change, so the next
  // reads find them without the writer's lock.
  alignas(64) std::unique_ptr<std::uint8_t[]> taken_;
  long takenStart_ = 0, takenLength_ = 0;
  // How far the reader has read (its position after its last read). A writer about to wait for room looks at it
  // after saying it waits, and the reader looks at the waiting flag after storing it: one of the two sees the
  // other, so a reader that has read everything (and reads no more until more comes) never leaves the writer
  // waiting for a flush that nobody makes.
  std::atomic<long> readTo_{0};
};
