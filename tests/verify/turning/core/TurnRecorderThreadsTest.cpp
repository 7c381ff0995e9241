// The file recorder shared by a writing and a reading thread: with a buffer that fills many times over every
// record arrives, in order; a writer waiting for room gives up waiting when the reader stops or the program
// ends, and never waits for a reader that has read everything; a flush that fails is reported; the file is read
// where written without a shared position.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "TurnTestSupport.h"
#include "verify/turning/CTurnFileRecorderTS.h"
#include "verify/turning/TurnRecordStream.h"

namespace fs = std::filesystem;

namespace {

fs::path TurnTempFile(const char* name) {
  return fs::temp_directory_path() / (std::string("wkav_turn_") + std::to_string(::getpid()) + name);
}

// Record i of the sequence both threads agree on.
int RecordNumber(CTurnVerifyRecorder& r, int i) {
  const double p[4] = {i * 0.001, -(i % 97) * 0.01, 0, 0};
  const int mask = 1 + i % 3;
  return i % 4 == 3 ? r.RecordRapidMove(p, mask) : r.RecordFeedMove(p, mask);
}

class SequencePlayer : public CallsPlayer {
 public:
  int FeedMove(const double p[4], int mask) override { return Check(p, mask, false); }
  int RapidMove(const double p[4], int mask) override { return Check(p, mask, true); }
  int Check(const double p[4], int mask, bool rapid) {
    const int i = next++;
    const double want[2] = {i * 0.001, -(i % 97) * 0.01};
    for (int a = 0; a < 2; ++a)
      if (mask & (1 << a)) expected[a] = static_cast<double>(static_cast<std::int32_t>(want[a] * 1e6 + (want[a] < 0 ? -0.5 : 0.5))) / 1e6;
    if (mask != 1 + i % 3 || rapid != (i % 4 == 3) || std::fabs(p[0] - expected[0]) > 1e-9 ||
        std::fabs(p[1] - expected[1]) > 1e-9)
      ++mismatches;
    return 1;
  }
  std::atomic<int> next{0};
  double expected[2] = {0, 0};
  int mismatches = 0;
};

// 20000 records (about 200 kB) through the 4096-byte buffer, the writer in the mode of a machine run (it waits
// for room), the reader playing as it goes.
TEST(TurnRecorderThreads, AFullBufferLosesNothingAndKeepsTheOrder) {
  const fs::path file = TurnTempFile("order.ncp");
  CTurnFileRecorderTS recorder(nullptr, file.string(), true);
  ASSERT_EQ(recorder.Reset(), 1);
  ASSERT_EQ(recorder.SetMode(0), 0);
  constexpr int kRecords = 20000;
  std::atomic<bool> written{false};
  std::thread writer([&] {
    for (int i = 0; i < kRecords; ++i) ASSERT_EQ(RecordNumber(recorder, i), 1);
    written = true;
  });
  SequencePlayer player;
  long position = 0;
  double running[4] = {};
  bool waitedForRoom = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (player.next < kRecords && std::chrono::steady_clock::now() < deadline) {
    waitedForRoom |= recorder.WriterWaiting();
    const long before = position;
    ASSERT_EQ(recorder.PlayRecord(position, running, &player), 1);
    if (position == 0) {
      position = before;
      std::this_thread::yield();
    }
  }
  writer.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(player.next.load(), kRecords);
  EXPECT_EQ(player.mismatches, 0);
  EXPECT_TRUE(waitedForRoom);
  EXPECT_FALSE(recorder.WriteFailed());
}

// A reader that keeps up, reading every record as soon as it is written: when the buffer is full it has nothing
// left to read, so it reads no more until more comes, and the writer must not wait for it to make room.
TEST(TurnRecorderThreads, AWriterDoesNotWaitForAReaderThatHasReadEverything) {
  const fs::path file = TurnTempFile("caughtup.ncp");
  CTurnFileRecorderTS recorder(nullptr, file.string(), true);
  ASSERT_EQ(recorder.Reset(), 1);
  ASSERT_EQ(recorder.SetMode(0), 0);
  SequencePlayer player;
  constexpr int kRecords = 3000;  // many buffers' worth
  auto worker = std::async(std::launch::async, [&] {
    long position = 0;
    double running[4] = {};
    for (int i = 0; i < kRecords; ++i) {
      if (RecordNumber(recorder, i) != 1) return false;
      for (;;) {
        const long before = position;
        if (recorder.PlayRecord(position, running, &player) != 1) return false;
        if (position == 0) {
          position = before;
          break;
        }
      }
    }
    return true;
  });
  if (worker.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    recorder.RequestStop();  // let the writer go, so that the test ends
    ADD_FAILURE() << "the writer waited for a reader that had read everything";
  }
  EXPECT_TRUE(worker.get());
  EXPECT_EQ(player.next.load(), kRecords);
  EXPECT_EQ(player.mismatches, 0);
}

TEST(TurnRecorderThreads, AWriterWaitingForRoomWakesWhenTheReaderStopsOrTheProgramEnds) {
  for (const bool programEnds : {false, true}) {
    SCOPED_TRACE(programEnds ? "program ends" : "reader stops");
    const fs::path file = TurnTempFile("stop.ncp");
    CTurnFileRecorderTS recorder(nullptr, file.string(), true);
    ASSERT_EQ(recorder.Reset(), 1);
    std::atomic<int> count{0};
    auto done = std::async(std::launch::async, [&] {
      int i = 0;
      while (i < 2000 && RecordNumber(recorder, i)) count = ++i;
      return i;
    });
    // Nobody reads: the writer fills the buffer and waits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!recorder.WriterWaiting() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(recorder.WriterWaiting());
    const int before = count;
    if (programEnds)
      recorder.RequestStop();
    else
      recorder.SetReaderActive(false);
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const int total = done.get();
    if (programEnds) {
      EXPECT_EQ(total, before);  // the waiting write failed, and the run ends
    } else {
      // The writer flushed for itself and went on; everything reached the file.
      EXPECT_EQ(total, 2000);
      EXPECT_TRUE(recorder.Flush());
      SequencePlayer player;
      long position = 0;
      double running[4] = {};
      do ASSERT_EQ(recorder.PlayRecord(position, running, &player), 1);
      while (position != 0);
      EXPECT_EQ(player.next.load(), 2000);
      EXPECT_EQ(player.mismatches, 0);
    }
  }
}

// A disk that takes no byte (/dev/full, through a link of the test's own that the recorder deletes at the end):
// the flush fails, and the write that needed it says so.
TEST(TurnRecorderThreads, AFailedFlushIsReported) {
  ASSERT_TRUE(fs::exists("/dev/full")) << "the test needs /dev/full";
  const fs::path link = TurnTempFile("full.ncp");
  fs::remove(link);
  fs::create_symlink("/dev/full", link);
  CTurnFileRecorderTS recorder(nullptr, link.string(), true);
  ASSERT_EQ(recorder.Reset(), 1);
  recorder.SetMode(CTurnVerifyRecorder::kWriteThrough);
  const double p[4] = {1, 1, 0, 0};
  EXPECT_EQ(recorder.RecordFeedMove(p, 3), 1);  // into the buffer
  EXPECT_EQ(recorder.RecordFeedMove(p, 3), 0);  // the first one could not be flushed
  EXPECT_TRUE(recorder.WriteFailed());
  EXPECT_FALSE(recorder.Flush() && recorder.GetLength() > 0);
}

TEST(TurnRecorderThreads, TheFileIsTemporaryAndReadsSeeBytesStillInTheBuffer) {
  const fs::path file = TurnTempFile("temp.ncp");
  {
    CTurnFileRecorderTS recorder(nullptr, file.string(), true);
    EXPECT_EQ(recorder.GetLength(), 0);
    ASSERT_EQ(recorder.Reset(), 1);
    EXPECT_TRUE(fs::exists(file));
    const double p[4] = {0.25, -0.5, 0, 0};
    ASSERT_EQ(recorder.RecordFeedMove(p, 3), 1);
    EXPECT_EQ(fs::file_size(file), 0u);  // still in the buffer
    EXPECT_EQ(recorder.GetLength(), 10);
    CallsPlayer player;
    long position = 0;
    double running[4] = {};
    ASSERT_EQ(recorder.PlayRecord(position, running, &player), 1);
    EXPECT_EQ(position, 10);
    ASSERT_EQ(player.calls.size(), 1u);
    EXPECT_DOUBLE_EQ(player.calls[0].position[1], -0.5);
    EXPECT_EQ(fs::file_size(file), 0u);  // read from the buffer
    EXPECT_TRUE(recorder.Flush());
    EXPECT_EQ(fs::file_size(file), 10u);
    // A reset starts a new, empty recording.
    ASSERT_EQ(recorder.Reset(), 1);
    EXPECT_EQ(recorder.GetLength(), 0);
    EXPECT_EQ(fs::file_size(file), 0u);
  }
  EXPECT_FALSE(fs::exists(file));
  // A recording that cannot be made says so.
  CTurnFileRecorderTS nowhere(nullptr, "/nonexistent/folder/VERIFY.NCP", true);
  EXPECT_EQ(nowhere.Reset(), 0);
  const double p[4] = {1, 1, 0, 0};
  nowhere.SetMode(CTurnVerifyRecorder::kWriteThrough);
  nowhere.RecordFeedMove(p, 3);
  EXPECT_EQ(nowhere.RecordFeedMove(p, 3), 0);
}

}  // namespace
