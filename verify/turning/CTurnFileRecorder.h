#pragma once
// CTurnFileRecorder: a turning recorder that keeps its records in a file, created empty by Reset and deleted
// when the recorder goes away. Writes append at the end, reads go to any position; both are positional, so that
// the run thread writing and the playback thread reading never move a shared file position under each other.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "verify/turning/CTurnVerifyRecorder.h"

class CTurnFileRecorder : public CTurnVerifyRecorder {
 public:
  CTurnFileRecorder(TurnDrawWindow* owner, std::string path, bool recording);
  ~CTurnFileRecorder() override;

  const std::string& Path() const { return path_; }
  bool IsOpen() const;
  // Keeps the file when the recorder goes away: a recording for later instead of the window's scratch file.
  void KeepFile(bool keep) { keep_ = keep; }

  // The base's reset, then the file made anew (empty) while recording: 0 when it cannot be made.
  int Reset() override;
  long GetLength() override;
  int Write(const void* bytes, std::uint16_t count) override;
  // Advances position by count whether or not the read succeeded. One reading thread; its reads and Reset are kept
  // apart by the caller (the window's playback lock).
  int Read(long& position, void* buffer, std::uint16_t count) override;

 protected:
  // The bytes in the file (its end, where the next write goes).
  long FileLength() const;
  // Appends at the end; false unless every byte went to the file (then none of them counts).
  bool Append(const void* bytes, std::size_t count);

 private:
  std::string path_;
  mutable std::mutex fileLock_;  // the descriptor and the length
  int fd_ = -1;
  // The bytes in the file: changed under the lock, read without it.
  alignas(64) std::atomic<long> length_{0};
  bool deleteOnClose_ = true;
  bool keep_ = false;
  // The last block read from the file, the reader's own: a replay reads a record in two or three small pieces,
  // mostly from here. The generation changes whenever bytes it may hold stop being the file's.
  static constexpr long kReadBlock = 65536;
  std::unique_ptr<char[]> block_;
  long blockStart_ = 0, blockLength_ = 0;
  unsigned blockGeneration_ = 0;
  std::atomic<unsigned> generation_{0};
};
