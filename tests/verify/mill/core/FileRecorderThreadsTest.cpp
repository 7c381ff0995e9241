#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "RecordingPlayer.h"
#include "verify/VerifyRecordStream.h"
#include "verify/mill/CFileRecorderTS.h"

namespace fs = std::filesystem;

namespace {

// Checks each record against the sequence as it arrives.
class CheckingPlayer : public RecordingPlayer {
 public:
  int FeedMove(const double p[3], int mask) override { return Check(p, mask, false); }
  int RapidMove(const double p[3], int mask) override { return Check(p, mask, true); }
  int Check(const double p[3], int mask, bool rapid) {
    const double want[3] = {(next % 1000) * 0.001, (next % 7) * 1.5, -(next % 13) * 0.25};
    for (int a = 0; a < 3; ++a)
      if (mask & (1 << a)) {
        std::int32_t stored = 0;
        verify_stream::EncodeCoordinate(want[a], stored);
        running[a] = verify_stream::DecodeCoordinate(stored);
      }
    const bool ok = mask == 1 + next % 7 && rapid == (next % 5 == 4) && p[0] == running[0] &&
                    p[1] == running[1] && p[2] == running[2];
    if (!ok) ++mismatches;
    ++next;
    return 1;
  }
  double running[4] = {0, 0, 0, 0};
  int next = 0;
  int mismatches = 0;
};

// Record i of the sequence both threads agree on: every axis mask 1..7,
// every fifth a rapid.
int Record(CVerifyRecorder& rec, int i) {
  const double p[3] = {(i % 1000) * 0.001, (i % 7) * 1.5, -(i % 13) * 0.25};
  const int mask = 1 + i % 7;
  return (i % 5 == 4) ? rec.RecordRapidMove(p, mask) : rec.RecordFeedMove(p, mask);
}

std::vector<unsigned char> RecordedBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path ThreadsTempFile(const char* name) {
  return fs::temp_directory_path() / (std::string("wkav_verify_threads_") + std::to_string(::getpid()) + name);
}

// The reader either reads as fast as it can (always caught up) or pauses now
// and then so that the writer fills the buffer and waits.
void RunLive(bool pausing) {
  constexpr int kRecords = 1000000;
  const fs::path path = ThreadsTempFile(pausing ? "_pausing.ncp" : "_eager.ncp");
  CFileRecorderTS rec(nullptr, path.string(), true);
  CheckingPlayer player;
  rec.SetPlayer(&player);
  ASSERT_EQ(rec.Reset(), 1);
  std::atomic<bool> writerDone{false};
  std::atomic<int> failedWrites{0};
  std::thread writer([&] {
    for (int i = 0; i < kRecords; ++i)
      if (!Record(rec, i)) ++failedWrites;
    writerDone = true;
  });
  long pos = 0;
  double point[3] = {0, 0, 0};
  int readFailures = 0;
  long spins = 0;
  while (player.next < kRecords) {
    const long before = pos;
    if (!rec.ReadVerifyRecord(pos, point)) {
      ++readFailures;
      break;
    }
    if (pos == 0) {
      // Caught up: try again from here, as the playback does when woken.
      pos = before;
      std::this_thread::yield();
    }
    if (pausing && ++spins % 50000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (readFailures) rec.RequestStop();  // lets a waiting writer finish
  writer.join();
  EXPECT_TRUE(writerDone);
  EXPECT_EQ(failedWrites, 0);
  EXPECT_EQ(readFailures, 0);
  EXPECT_EQ(player.next, kRecords);
  EXPECT_EQ(player.mismatches, 0);
  // Nothing more behind the last record.
  EXPECT_EQ(rec.ReadVerifyRecord(pos, point), 1);
  EXPECT_EQ(pos, 0);
  // The file holds the very bytes a recorder without a buffer writes.
  MemoryRecorder reference;
  for (int i = 0; i < kRecords; ++i) Record(reference, i);
  EXPECT_TRUE(RecordedBytes(path) == reference.bytes) << "the recording differs from the records written";
}

TEST(VerifyRecorderThreads, CaughtUpReaderGetsEveryRecord) { RunLive(false); }
TEST(VerifyRecorderThreads, PausingReaderGetsEveryRecord) { RunLive(true); }

TEST(VerifyRecorderThreads, StopEndsAWriteWaitingForRoom) {
  const fs::path path = ThreadsTempFile("_stop.ncp");
  CFileRecorderTS rec(nullptr, path.string(), true);
  ASSERT_EQ(rec.Reset(), 1);
  std::vector<unsigned char> chunk(1024, 0xAB);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(rec.Write(chunk.data(), 1024), 1);
  std::promise<int> result;
  std::future<int> written = result.get_future();
  std::thread writer([&] { result.set_value(rec.Write(chunk.data(), 1)); });
  // Nobody reads: the write waits for room.
  EXPECT_EQ(written.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
  rec.RequestStop();
  // Ends within 100 ms; the bound is only there so that a writer that never ends fails instead of hanging, and
  // leaves room for a loaded machine under a sanitizer.
  const bool ended = written.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!ended) {
    // Let the test fail rather than hang: a reader's flush frees the writer.
    long pos = 0;
    unsigned char b;
    rec.Read(pos, &b, 1);
  }
  writer.join();
  ASSERT_TRUE(ended) << "a stop request did not end the waiting write";
  EXPECT_EQ(written.get(), 0);
  EXPECT_EQ(rec.Write(chunk.data(), 1), 0);
  // Nothing was lost from what went in before.
  EXPECT_EQ(rec.GetLength(), 4096);
  ASSERT_EQ(rec.Reset(), 1);
  EXPECT_EQ(rec.Write(chunk.data(), 1), 1);
}

TEST(VerifyRecorderThreads, ReaderFlushReleasesAWaitingWriter) {
  const fs::path path = ThreadsTempFile("_release.ncp");
  CFileRecorderTS rec(nullptr, path.string(), true);
  ASSERT_EQ(rec.Reset(), 1);
  std::vector<unsigned char> chunk(4096, 0x11);
  ASSERT_EQ(rec.Write(chunk.data(), 4096), 1);
  std::atomic<int> result{-1};
  std::thread writer([&] { result = rec.Write(chunk.data(), 10); });
  // The reader is caught up with the file (which is empty) and reads the
  // first byte, which is still in the buffer.
  long pos = 0;
  unsigned char b = 0;
  EXPECT_EQ(rec.Read(pos, &b, 1), 1);
  EXPECT_EQ(b, 0x11);
  writer.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(rec.GetLength(), 4106);
}

}  // namespace
