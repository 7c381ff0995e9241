/*
 * Checks the recorders that write motion records to a file, directly or through a buffer, and the
 * one that reads a stored file without changing it. A test resets the writing recorder first,
 * since writes fail until then, records moves, and reads them back through a position the caller
 * owns and each read moves on. The stored-file test builds a stream in memory and expects the file
 * reader to hand a player the same calls, for cut and damaged streams too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "RecordingPlayer.h"
#include "verify/mill/CFileRecorder.h"
#include "verify/mill/CFileRecorderTS.h"
#include "verify/mill/CReadOnlyRecorder.h"

namespace fs = std::filesystem;

namespace {

// The process id keeps test runs side by side from sharing a file. Within one process the same
// name gives the same path, so each test picks its own.
fs::path TempFile(const char* name) {
  return fs::temp_directory_path() / (std::string("wkav_verify_") + std::to_string(::getpid()) + "_" + name);
}

std::vector<unsigned char> FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
    // Mask 5 is X and Z (bits 0 and 2), so the record is 2 header bytes and two 4-byte
    // coordinates, 2 + 4 + 4 = 10. The masked-out Y takes no room.
    EXPECT_EQ(rec.GetLength(), 10);
    // Reading leaves the file at its end, so the next record goes after it.
    pos = 2;
    // Position 2 skips the header, so these are X's four bytes, lowest byte first.
    unsigned char four[4];
    ASSERT_EQ(rec.Read(pos, four, 4), 1);
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(four[0], 0x60);  // 1,500,000 = 0x0016E360
    ASSERT_EQ(rec.RecordFeedMove(p, 1), 1);
    EXPECT_EQ(rec.GetLength(), 16);
    // Reads past the end fail, and still advance.
    pos = 14;
    // Bytes 14 to 17 are asked for, but the last one is byte 15. A caller that wants to retry must
    // put its position back itself.
    EXPECT_EQ(rec.Read(pos, four, 4), 0);
    EXPECT_EQ(pos, 18);
    pos = 16;
    EXPECT_EQ(rec.Read(pos, four, 1), 0);
  }
  EXPECT_FALSE(fs::exists(path));
}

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

// The third argument decides whether Reset needs the file: with false the same impossible path
// does not matter and Reset returns 1.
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

TEST(VerifyFileRecorderTS, BufferedBytesCountAndReachTheFileWhenRead) {
  const fs::path path = TempFile("ts.ncp");
  CFileRecorderTS rec(nullptr, path.string(), true);
  ASSERT_EQ(rec.Reset(), 1);
  const double p[3] = {1.5, 0, -0.25};
  ASSERT_EQ(rec.RecordFeedMove(p, 5), 1);
  EXPECT_EQ(rec.GetLength(), 10);
  // GetLength counts the 10 buffered bytes while the file is still empty, so the file's size does
  // not tell how much has been recorded.
  EXPECT_EQ(fs::file_size(path), 0u);
  long pos = 0;
  unsigned char b[10];
  ASSERT_EQ(rec.Read(pos, b, 10), 1);
  EXPECT_EQ(b[0], 0x21);
  EXPECT_EQ(fs::file_size(path), 10u);
  EXPECT_EQ(rec.GetLength(), 10);
  // Too long for the buffer.
  std::vector<unsigned char> big(CFileRecorderTS::kBufferSize + 1);
  EXPECT_EQ(rec.Write(big.data(), static_cast<std::uint16_t>(big.size())), 0);
  // The read above emptied the buffer, so this fits. With the 10 bytes still in it the write would
  // wait for room, and no other thread reads here to make any.
  EXPECT_EQ(rec.Write(big.data(), CFileRecorderTS::kBufferSize - 1), 1);
}

TEST(VerifyFileRecorderTS, FailedFlushIsLasting) {
  // A file size limit below the first flush makes the disk "full".
  const fs::path path = TempFile("full.ncp");
  // By default crossing the limit ends the process with SIGXFSZ. With the signal ignored, the
  // write fails with an error that the recorder can report.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  CFileRecorderTS rec(nullptr, path.string(), true);
  ASSERT_EQ(rec.Reset(), 1);
  const double p[3] = {1, 2, 3};
  // Succeeds because the 14 bytes (2 + 3 x 4) go into the buffer. The read below triggers the
  // flush, which fails at the 4-byte limit.
  ASSERT_EQ(rec.RecordFeedMove(p, 7), 1);
  long pos = 0;
  unsigned char b;
  EXPECT_EQ(rec.Read(pos, &b, 1), 0);
  EXPECT_TRUE(rec.WriteFailed());
  EXPECT_EQ(rec.RecordFeedMove(p, 7), 0);
  EXPECT_EQ(rec.Write("x", 1), 0);
  setrlimit(RLIMIT_FSIZE, &old);
  // A reset starts afresh.
  ASSERT_EQ(rec.Reset(), 1);
  EXPECT_EQ(rec.RecordFeedMove(p, 7), 1);
}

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
    do {
      // ReadVerifyRecord returns 1 at the end of the stream too and marks the end by setting the
      // position to 0, so the loop tests the position and not the result.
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


// What a player is handed, read to the end or to the first damaged record; the result of the last read.
std::vector<PlayerCall> ReadToTheEnd(CVerifyRecorder& rec, int& lastResult) {
  RecordingPlayer player;
  player.Reset(nullptr);
  long pos = 0;
  double point[3] = {0, 0, 0};
  do {
    lastResult = rec.ReadVerifyRecord(pos, point, &player);
  } while (lastResult && pos != 0);
  return player.calls;
}

void ExpectSameCalls(const std::vector<PlayerCall>& got, const std::vector<PlayerCall>& want, const char* what) {
  // A fatal failure leaves this helper only, before the loop could index past the shorter list;
  // the calling test goes on.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].what, want[i].what) << what << " record " << i;
    EXPECT_EQ(got[i].mask, want[i].mask) << what << " record " << i;
    EXPECT_EQ(got[i].plane, want[i].plane) << what << " record " << i;
    EXPECT_EQ(got[i].tool, want[i].tool) << what << " record " << i;
    EXPECT_EQ(got[i].data, want[i].data) << what << " record " << i;
    for (int a = 0; a < 3; ++a) {
      // Exact comparison is right here: both sides decode the same stored integers, so there is no
      // rounding to allow for.
      EXPECT_EQ(got[i].point[a], want[i].point[a]) << what << " record " << i;
      EXPECT_EQ(got[i].centre[a], want[i].centre[a]) << what << " record " << i;
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(got[i].values[k], want[i].values[k]) << what << " record " << i;
  }
}

// A stored recording read from its file hands the player what the same bytes in memory hand it, with records of
// every size lying across the blocks the file is read by, and a file that ends within a record or holds a damaged
// one gives every whole record before it and then a damaged-stream result.
TEST(VerifyReadOnlyRecorder, ReadsStoredRecordsAsTheStreamHoldsThem) {
  MemoryRecorder stream;
  // The fixed seed repeats the same stream on each run. Coordinates up to 2,000,000,000 millionths
  // stay below the 32-bit limit of 2,147,483,647, so no move is refused for its range.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> micro(-2000000000, 2000000000), pick(0, 99);
  const unsigned char data[] = {0x05, 0x03, 0x00, 0x02, 'a', 'b', 'c'};
  // Past two read blocks (64 KiB each): about 200,000 bytes.
  while (stream.bytes.size() < 200000) {
    const double p[3] = {micro(random) / 1e6, micro(random) / 1e6, micro(random) / 1e6};
    const double c[3] = {micro(random) / 1e6, micro(random) / 1e6, micro(random) / 1e6};
    // One draw picks the kind of record, and its remainders the axes: 65 is a rapid with mask 1 +
    // 65 % 7 = 3, X and Y.
    const int kind = pick(random);
    if (kind < 60) {
      ASSERT_EQ(stream.RecordFeedMove(p, 1 + kind % 7), 1);
    } else if (kind < 80) {
      ASSERT_EQ(stream.RecordRapidMove(p, 1 + kind % 7), 1);
    } else if (kind < 95) {
      ASSERT_EQ(stream.RecordArc(p, c, kind % 8, kind % 3, kind % 2), 1);
    } else if (kind < 98) {
      ASSERT_EQ(stream.RecordTool(kind, kind, 1, 0.25, 2, 0, 90), 1);
    } else {
      // Added as raw bytes, past the record functions. Their odd count shifts the offsets at which
      // later records meet the block ends.
      stream.bytes.insert(stream.bytes.end(), std::begin(data), std::end(data));
    }
  }
  const fs::path path = TempFile("stored.ncp");
  auto readFromFile = [&](const std::vector<unsigned char>& bytes, int& last) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the reader opens it. Truncating keeps the tail of a longer earlier stream out of a
    // shorter one.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    CReadOnlyRecorder file(path.string());
    return ReadToTheEnd(file, last);
  };

  int fileLast = 0, memoryLast = 0;
  const std::vector<PlayerCall> whole = ReadToTheEnd(stream, memoryLast);
  ExpectSameCalls(readFromFile(stream.bytes, fileLast), whole, "whole");
  EXPECT_EQ(fileLast, 1);
  EXPECT_EQ(memoryLast, 1);

  // Cut at the end of a block and within the records around it and at the end.
  const std::size_t size = stream.bytes.size();
  // The cuts fall just before, at and just after the end of the first block, 3 bytes into the
  // third (2 x 65536 + 3 = 131075) and near the stream's end. Whether one splits a record depends
  // on the stream, so the expected result comes from the same bytes in memory.
  for (std::size_t cut : {std::size_t{65535}, std::size_t{65536}, std::size_t{65537}, std::size_t{131075}, size - 1,
                          size - 3}) {
    MemoryRecorder part;
    part.bytes.assign(stream.bytes.begin(), stream.bytes.begin() + static_cast<long>(cut));
    const std::vector<PlayerCall> want = ReadToTheEnd(part, memoryLast);
    ExpectSameCalls(readFromFile(part.bytes, fileLast), want, "cut");
    EXPECT_EQ(fileLast, memoryLast) << cut;
    EXPECT_LE(want.size(), whole.size());
  }
  // The last record cut short: every record before it, then damage.
  {
    std::vector<unsigned char> cut(stream.bytes.begin(), stream.bytes.end() - 1);
    EXPECT_EQ(readFromFile(cut, fileLast).size(), whole.size() - 1);
    EXPECT_EQ(fileLast, 0);
  }
  // A header no record has, in the middle of the second block.
  {
    std::vector<unsigned char> damaged = stream.bytes;
    // Reads the sound stream to the first record start at or past 70000. The bad byte must replace
    // a header, because inside a coordinate it would only change a number. The calls counted here
    // are those the damaged file must still give.
    RecordingPlayer counter;
    counter.Reset(nullptr);
    long pos = 0;
    double point[3] = {0, 0, 0};
    while (pos < 70000) ASSERT_EQ(stream.ReadVerifyRecord(pos, point, &counter), 1);
    damaged[static_cast<std::size_t>(pos)] = 0x0F;
    EXPECT_EQ(readFromFile(damaged, fileLast).size(), counter.calls.size());
    EXPECT_EQ(fileLast, 0);
  }
  fs::remove(path);
}

}  // namespace
