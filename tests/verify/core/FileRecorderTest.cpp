/*
 * Checks the recorders that keep a verification run as a file of binary records: the plain one,
 * the buffered one and the read-only one. Records are written, then read back by position, and the
 * file's size on disk is compared with the length the recorder reports. Reset() has to come before
 * the first record, since it makes the file. A player attached to a recorder is driven by reading
 * records back, not by writing them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "RecordingPlayer.h"
#include "verify/CFileRecorder.h"
#include "verify/CFileRecorderTS.h"
#include "verify/CReadOnlyRecorder.h"

namespace fs = std::filesystem;

namespace {

// The process number keeps test programs that run at the same time out of each other's files.
fs::path TempFile(const char* name) {
  return fs::temp_directory_path() / (std::string("wkav_verify_") + std::to_string(::getpid()) + "_" + name);
}

std::vector<unsigned char> FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file belongs to the recorder: old contents go at Reset(), and the file itself goes when the
// recorder does, hence the inner block before the last check.
TEST(VerifyFileRecorder, ResetEmptiesAndDestroyDeletes) {
  const fs::path path = TempFile("reset.ncp");
  {
    std::ofstream(path) << "old contents";
    CFileRecorder rec(nullptr, path.string(), true);
    EXPECT_EQ(rec.GetLength(), 0);
    long pos = 0;
    unsigned char b;
    EXPECT_EQ(rec.Write("x", 1), 0);  // no file before the first reset
    EXPECT_EQ(rec.Read(pos, &b, 1), 0);
    ASSERT_EQ(rec.Reset(), 1);
    EXPECT_EQ(fs::file_size(path), 0u);
    const double p[3] = {1.5, 0, -0.25};
    ASSERT_EQ(rec.RecordFeedMove(p, 5), 1);
    EXPECT_EQ(rec.GetLength(), 10);
    // Reading leaves the file at its end, so the next record goes after it.
    pos = 2;
    unsigned char four[4];
    ASSERT_EQ(rec.Read(pos, four, 4), 1);
    EXPECT_EQ(pos, 6);
    // X is stored from byte 2 in millionths, lowest byte first: 1.5 gives 0x0016E360, so 0x60
    // comes first.
    EXPECT_EQ(four[0], 0x60);  // 1,500,000 = 0x0016E360
    // The same point again takes 6 bytes where the first record took 10, which makes 16.
    ASSERT_EQ(rec.RecordFeedMove(p, 1), 1);
    EXPECT_EQ(rec.GetLength(), 16);
    // Reads past the end fail, and still advance.
    pos = 14;
    EXPECT_EQ(rec.Read(pos, four, 4), 0);
    EXPECT_EQ(pos, 18);
    pos = 16;
    EXPECT_EQ(rec.Read(pos, four, 1), 0);
  }
  EXPECT_FALSE(fs::exists(path));
}

// KeepFile(true) turns off the deletion at the end. Both recorders must leave the same 16 bytes,
// 10 for the feed move and 6 for the rapid move to the same point.
TEST(VerifyFileRecorder, AKeptFileOutlivesTheRecorderWithEveryRecord) {
  for (bool buffered : {false, true}) {
    const fs::path path = TempFile(buffered ? "kept_ts.ncp" : "kept.ncp");
    {
      std::unique_ptr<CFileRecorder> rec;
      if (buffered)
        rec = std::make_unique<CFileRecorderTS>(nullptr, path.string(), true);
      else
        rec = std::make_unique<CFileRecorder>(nullptr, path.string(), true);
      rec->KeepFile(true);
      ASSERT_EQ(rec->Reset(), 1);
      const double p[3] = {1.5, 0, -0.25};
      ASSERT_EQ(rec->RecordFeedMove(p, 5), 1);
      ASSERT_EQ(rec->RecordRapidMove(p, 1), 1);
    }
    // Nothing was read, so the buffered recorder flushed as it went away.
    EXPECT_EQ(FileBytes(path).size(), 16u) << buffered;
    fs::remove(path);
  }
}

// With the last argument false the recorder does not record, so Reset() succeeds on the very path
// that fails when recording.
TEST(VerifyFileRecorder, UnopenableFileFailsReset) {
  CFileRecorder rec(nullptr, "/nonexistent-folder/VERIFY.NCP", true);
  EXPECT_EQ(rec.Reset(), 0);
  CFileRecorder notRecording(nullptr, "/nonexistent-folder/VERIFY.NCP", false);
  EXPECT_EQ(notRecording.Reset(), 1);
}

TEST(VerifyFileRecorder, ResetResetsThePlayer) {
  const fs::path path = TempFile("player.ncp");
  CFileRecorderTS rec(nullptr, path.string(), true);
  RecordingPlayer player;
  rec.SetPlayer(&player);
  EXPECT_TRUE(rec.LiveFeedOff());
  ASSERT_EQ(rec.Reset(), 1);
  EXPECT_EQ(player.resets, 1);
  EXPECT_TRUE(player.IsReady());
  const double p[3] = {1, 2, 3};
  ASSERT_EQ(rec.RecordRapidMove(p, 7), 1);
  EXPECT_TRUE(player.calls.empty());  // never from the writing thread
  long pos = 0;
  double point[3] = {0, 0, 0};
  ASSERT_EQ(rec.ReadVerifyRecord(pos, point), 1);
  ASSERT_EQ(player.calls.size(), 1u);
  EXPECT_EQ(player.calls[0].what, "rapid");
  EXPECT_EQ(player.calls[0].point[2], 3);
}

// The length includes bytes still in the buffer: after one record it is 10 while the file is
// empty. A read first moves the buffer to the file, so reader and length agree.
TEST(VerifyFileRecorderTS, BufferedBytesCountAndReachTheFileWhenRead) {
  const fs::path path = TempFile("ts.ncp");
  CFileRecorderTS rec(nullptr, path.string(), true);
  ASSERT_EQ(rec.Reset(), 1);
  const double p[3] = {1.5, 0, -0.25};
  ASSERT_EQ(rec.RecordFeedMove(p, 5), 1);
  EXPECT_EQ(rec.GetLength(), 10);
  EXPECT_EQ(fs::file_size(path), 0u);
  long pos = 0;
  unsigned char b[10];
  ASSERT_EQ(rec.Read(pos, b, 10), 1);
  EXPECT_EQ(b[0], 0x21);
  EXPECT_EQ(fs::file_size(path), 10u);
  EXPECT_EQ(rec.GetLength(), 10);
  // Too long for the buffer.
  std::vector<unsigned char> big(CFileRecorderTS::kBufferSize + 1);
  // The length is passed in 16 bits, so the buffer size plus one has to fit there; a longer one
  // would wrap to a small length and be accepted.
  EXPECT_EQ(rec.Write(big.data(), static_cast<std::uint16_t>(big.size())), 0);
  EXPECT_EQ(rec.Write(big.data(), CFileRecorderTS::kBufferSize - 1), 1);
}

TEST(VerifyFileRecorderTS, FailedFlushIsLasting) {
  // A file size limit below the first flush makes the disk "full".
  const fs::path path = TempFile("full.ncp");
  // Going over the size limit raises this signal, which would end the test program. Ignored, it
  // leaves the write to fail with an error.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Only the soft limit is lowered, so the old value can be set again below.
  small.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  CFileRecorderTS rec(nullptr, path.string(), true);
  ASSERT_EQ(rec.Reset(), 1);
  const double p[3] = {1, 2, 3};
  // Succeeds because the record goes to the buffer only; the failure comes with the read, which
  // has to flush.
  ASSERT_EQ(rec.RecordFeedMove(p, 7), 1);
  long pos = 0;
  unsigned char b;
  EXPECT_EQ(rec.Read(pos, &b, 1), 0);
  EXPECT_TRUE(rec.WriteFailed());
  // Refused although the buffer could take it: after a lost flush, later records would follow a
  // gap.
  EXPECT_EQ(rec.RecordFeedMove(p, 7), 0);
  EXPECT_EQ(rec.Write("x", 1), 0);
  // The limit holds for the whole process, so it is put back before the file is written again.
  setrlimit(RLIMIT_FSIZE, &old);
  // A reset starts afresh.
  ASSERT_EQ(rec.Reset(), 1);
  EXPECT_EQ(rec.RecordFeedMove(p, 7), 1);
}

// The bytes come from a recorder in memory, so the file holds a true recording of a tool and a
// feed move. Writes are refused, and Reset(), which empties the file in the other recorders, must
// leave it as it was.
TEST(VerifyReadOnlyRecorder, ReadsAndLeavesTheFile) {
  const fs::path path = TempFile("ro.ncp");
  std::vector<unsigned char> bytes;
  {
    MemoryRecorder rec;
    const double p[3] = {1, 2, 3};
    rec.RecordTool(4, 4, 1, 0.5, 2, 0, 90);
    rec.RecordFeedMove(p, 3);
    bytes = rec.bytes;
  }
  const fs::path keep = path.string() + ".keep";
  std::ofstream(keep, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  {
    CReadOnlyRecorder ro(keep.string());
    ASSERT_TRUE(ro.IsOpen());
    EXPECT_EQ(ro.Write("x", 1), 0);
    const double p[3] = {1, 2, 3};
    EXPECT_EQ(ro.RecordFeedMove(p, 1), 0);
    RecordingPlayer player;
    ro.SetPlayer(&player);
    ASSERT_EQ(ro.Reset(), 1);
    long pos = 0;
    double point[3] = {0, 0, 0};
    // The position returns to 0 after the last record. It is 0 before the first one as well, so
    // the test stands at the end of the loop.
    do {
      ASSERT_EQ(ro.ReadVerifyRecord(pos, point), 1);
    } while (pos != 0);
    ASSERT_EQ(player.calls.size(), 2u);
    EXPECT_EQ(player.calls[0].tool, 4);
    EXPECT_EQ(player.calls[1].point[1], 2);
  }
  EXPECT_EQ(FileBytes(keep), bytes);
  fs::remove(keep);
  CReadOnlyRecorder missing("/nonexistent-folder/VERIFY.NCP");
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.GetLength(), 0);
}

}  // namespace
