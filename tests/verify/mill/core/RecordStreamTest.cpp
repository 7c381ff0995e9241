/*
 * Checks the record stream in both directions: the bytes that the Record calls append to a
 * MemoryRecorder, and the calls a RecordingPlayer gets when ReadVerifyRecord decodes such bytes.
 * The write tests spell out the header bytes and let PutLE add the coordinates, which are stored
 * as signed 32-bit millionths cut off toward zero. The read tests mostly go through ReadAll, which
 * carries the position and the running point from one record to the next. A player has to be reset
 * before reading, since one that is not ready is handed nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "RecordingPlayer.h"
#include "verify/VerifyRecordStream.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Shifting puts the low byte first whatever the host's byte order, and the unsigned cast gives
// negative values their two's complement bytes: -250000 is 0xFFFC2F70 and goes out as 70 2F FC FF.
void PutLE(Bytes& b, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(u >> (8 * i)));
}

// The range test applies to the scaled value before it is cut off: 2147.4836475 scales to
// 2147483647.5 and is refused, although cutting it off would give a number that fits.
TEST(VerifyCoordinate, StoredValues) {
  struct Case {
    double value;
    bool ok;
    std::int32_t stored;
  } cases[] = {
      {1.5, true, 1500000},
      {-0.25, true, -250000},
      {1.2345678, true, 1234567},
      {-1.2345678, true, -1234567},
      {-0.0000005, true, 0},
      {0.0000005, true, 0},
      {1.2, true, 1200000},
      {0.29, true, 290000},
      {2147.483647, true, 0x7FFFFFFF},
      {-2147.483648, true, std::numeric_limits<std::int32_t>::min()},
      {2147.4836475, false, 0},
      {-2147.4836485, false, 0},
      {1e12, false, 0},
      {std::numeric_limits<double>::quiet_NaN(), false, 0},
      {std::numeric_limits<double>::infinity(), false, 0},
      {-std::numeric_limits<double>::infinity(), false, 0},
  };
  for (const Case& c : cases) {
    // The marker value shows that a refused coordinate leaves the output argument untouched.
    std::int32_t out = 12345;
    EXPECT_EQ(verify_stream::EncodeCoordinate(c.value, out), c.ok) << c.value;
    EXPECT_EQ(out, c.ok ? c.stored : 12345) << c.value;
  }
}

TEST(VerifyRecordBytes, FeedMoveXZ) {
  MemoryRecorder rec;
  const double p[3] = {1.5, 9, -0.25};
  ASSERT_EQ(rec.RecordFeedMove(p, 5), 1);
  // The high half of the first byte counts the coordinates and the low half is the record kind, so
  // 0x21 is a feed move with two. Mask 5 picks X and Z, the 9 in Y is left out, and the size is 2
  // + 2 * 4 = 10.
  Bytes want = {0x21, 0x05};
  PutLE(want, 1500000);
  PutLE(want, -250000);
  EXPECT_EQ(rec.bytes, want);
  EXPECT_EQ(rec.bytes.size(), 10u);
}

TEST(VerifyRecordBytes, RapidMoveAndFourthAxisBit) {
  MemoryRecorder rec;
  const double p[3] = {1, 2, 3};
  ASSERT_EQ(rec.RecordRapidMove(p, 0xA), 1);  // Y and the fourth axis
  // The fourth axis keeps its bit in the mask byte but adds no coordinate, so the count in 0x12 is
  // 1, for Y alone.
  Bytes want = {0x12, 0x0A};
  PutLE(want, 2000000);
  EXPECT_EQ(rec.bytes, want);
}

// A move of no axis counts as a success, yet leaves no record for a reader to find.
TEST(VerifyRecordBytes, MaskZeroWritesNothing) {
  MemoryRecorder rec;
  const double p[3] = {1, 2, 3};
  EXPECT_EQ(rec.RecordFeedMove(p, 0), 1);
  EXPECT_EQ(rec.RecordRapidMove(p, 0), 1);
  EXPECT_TRUE(rec.bytes.empty());
}

TEST(VerifyRecordBytes, ToolRecordWritesToolNumberTwice) {
  MemoryRecorder rec;
  ASSERT_EQ(rec.RecordTool(3, 7, 2, 0.5, 2.25, 0.125, 118), 1);
  // The tool number is stored as 16 bits, low byte first, in both number fields; the second
  // argument, 7, does not appear. With the shape byte and four coordinates the size is 1 + 2 + 2 +
  // 1 + 16 = 22.
  Bytes want = {0x04, 0x03, 0x00, 0x03, 0x00, 0x02};
  PutLE(want, 500000);
  PutLE(want, 2250000);
  PutLE(want, 125000);
  PutLE(want, 118000000);
  EXPECT_EQ(rec.bytes, want);
  EXPECT_EQ(rec.bytes.size(), 22u);
}

TEST(VerifyRecordBytes, ArcCentreOffsetsInPlaneAxisOrder) {
  struct Case {
    int plane;
    std::int32_t first, second;  // the centre offsets written, in X, Y, Z order
  } cases[] = {{0, 100000, 200000}, {1, 100000, 300000}, {2, 200000, 300000}};
  for (const Case& c : cases) {
    MemoryRecorder rec;
    const double end[3] = {1, 2, 3};
    const double centre[3] = {0.1, 0.2, 0.3};
    ASSERT_EQ(rec.RecordArc(end, centre, 7, c.plane, 1), 1);
    // The count of 5 in 0x53 is three end coordinates plus the two centre offsets that lie in the
    // plane. Plane 1 therefore writes 0.1 and 0.3 and drops the 0.2 of Y.
    Bytes want = {0x53, 0x07, static_cast<unsigned char>(c.plane), 0x01};
    PutLE(want, 1000000);
    PutLE(want, 2000000);
    PutLE(want, 3000000);
    PutLE(want, c.first);
    PutLE(want, c.second);
    EXPECT_EQ(rec.bytes, want) << "plane " << c.plane;
    EXPECT_EQ(rec.bytes.size(), 24u);
  }
}

TEST(VerifyRecordBytes, OutOfRangeValueWritesNothingAndKeepsPosition) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  MemoryRecorder rec;
  const double start[4] = {1, 2, 3, 0};
  rec.SetPosition(start);
  const double far[3] = {2147.4836475, 0, 0};
  const double bad[3] = {0, nan, 0};
  const double ok[3] = {0, 0, 0};
  const double badCentre[3] = {5000, 0, 0};
  EXPECT_EQ(rec.RecordFeedMove(far, 1), 0);
  EXPECT_EQ(rec.RecordRapidMove(bad, 2), 0);
  // The end point is valid here, so the refusal comes from the centre: 5000 scales to 5e9, beyond
  // 32 bits. Nothing may be written before all values are known to fit.
  EXPECT_EQ(rec.RecordArc(ok, badCentre, 7, 0, 0), 0);
  EXPECT_EQ(rec.RecordArc(ok, ok, 7, 3, 0), 0);  // no such plane
  EXPECT_EQ(rec.RecordTool(1, 1, 0, nan, 1, 0, 90), 0);
  EXPECT_TRUE(rec.bytes.empty());
  EXPECT_EQ(rec.Position()[0], 1);
  EXPECT_EQ(rec.Position()[1], 2);
  // An unmasked axis is not written, so its value does not matter.
  EXPECT_EQ(rec.RecordFeedMove(bad, 1), 1);
}

// All these values can be stored, so the zeros can come only from the failing Write.
TEST(VerifyRecordBytes, FailedWriteIsReported) {
  MemoryRecorder rec;
  rec.failWrites = true;
  const double p[3] = {1, 2, 3};
  EXPECT_EQ(rec.RecordFeedMove(p, 7), 0);
  EXPECT_EQ(rec.RecordArc(p, p, 7, 0, 0), 0);
  EXPECT_EQ(rec.RecordTool(1, 1, 0, 1, 1, 0, 90), 0);
}

TEST(VerifyRecorderLiveFeed, PlayerSeesRunningPositionAndRecordingFlagOnlyStopsWrites) {
  MemoryRecorder rec(false);
  RecordingPlayer player;
  rec.SetPlayer(&player);
  const double start[4] = {1, 2, 3, 4};
  rec.SetPosition(start);
  // The player must already be set here, because its settings are what the start position is
  // checked in.
  EXPECT_EQ(player.Settings().initToolPos, (VerifySettings::Vec3{1, 2, 3}));
  const double p[3] = {9, 8, 7};
  EXPECT_EQ(rec.RecordFeedMove(p, 2), 1);
  EXPECT_TRUE(rec.bytes.empty());
  ASSERT_EQ(player.calls.size(), 1u);
  // Mask 2 takes only Y from the move; X and Z still come from the start position, so the player
  // sees 1, 8, 3.
  EXPECT_EQ(player.calls[0].point[0], 1);
  EXPECT_EQ(player.calls[0].point[1], 8);
  EXPECT_EQ(player.calls[0].point[2], 3);
  rec.SetLiveFeedOff(true);
  // With recording and live feed both off, the move reaches neither the stream nor the player and
  // still reports success.
  EXPECT_EQ(rec.RecordRapidMove(p, 7), 1);
  EXPECT_EQ(player.calls.size(), 1u);
}

// Reads everything back with a ready player.
std::vector<PlayerCall> ReadAll(CVerifyRecorder& rec, RecordingPlayer& player, int& lastResult) {
  long pos = 0;
  double point[3] = {0, 0, 0};
  lastResult = 1;
  // Position 0 is both the start of the stream and the sign for its end, so it can be tested only
  // after a read. A result of 0 ends the loop too, with the position wherever the failing record
  // left it.
  do {
    lastResult = rec.ReadVerifyRecord(pos, point, &player);
  } while (lastResult && pos != 0);
  return player.calls;
}

TEST(VerifyRecordRead, RandomSequencesReadBackTruncated) {
  std::mt19937 rng(12345);
  // The range stays inside the storable limit of about 2147.48, so each record must succeed.
  std::uniform_real_distribution<double> coord(-2000, 2000);
  std::uniform_int_distribution<int> pick(0, 99);
  for (int round = 0; round < 20; ++round) {
    MemoryRecorder rec;
    struct Expect {
      int kind, mask, plane;
      double point[3];
      double centre[3];
    };
    std::vector<Expect> expect;
    double running[3] = {0, 0, 0};
    // Expected values take the same cut as stored ones (1.2345678 becomes 1234567, then 1.234567),
    // which allows exact comparison below.
    auto trunc6 = [](double v) { std::int32_t s; verify_stream::EncodeCoordinate(v, s); return s / 1e6; };
    for (int i = 0; i < 200; ++i) {
      const double p[3] = {coord(rng), coord(rng), coord(rng)};
      const double c[3] = {coord(rng), coord(rng), coord(rng)};
      const int mask = pick(rng) % 16;
      const int k = pick(rng) % 3;
      const int plane = pick(rng) % 3;
      int r = k == 0 ? rec.RecordFeedMove(p, mask) : k == 1 ? rec.RecordRapidMove(p, mask) : rec.RecordArc(p, c, mask, plane, 1);
      ASSERT_EQ(r, 1);
      // Moves with mask 0 leave no record, while an arc with mask 0 is still written and must be
      // expected.
      if (mask == 0 && k < 2) continue;
      Expect e{k + 1, mask, plane, {}, {}};
      for (int a = 0; a < 3; ++a) {
        // An axis outside the mask keeps its value from earlier records, as the reader's running
        // point does.
        if (mask & (1 << a)) running[a] = trunc6(p[a]);
        e.point[a] = running[a];
        e.centre[a] = (k == 2 && (verify_stream::PlaneAxisMask(plane) & (1 << a))) ? trunc6(c[a]) : 0;
      }
      expect.push_back(e);
    }
    RecordingPlayer player;
    player.Reset(nullptr);
    int last;
    auto calls = ReadAll(rec, player, last);
    EXPECT_EQ(last, 1);
    // The loop below indexes both lists by the same number, so a difference in length has to stop
    // the test here.
    ASSERT_EQ(calls.size(), expect.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const char* names[] = {"", "feed", "rapid", "arc"};
      EXPECT_EQ(calls[i].what, names[expect[i].kind]) << i;
      EXPECT_EQ(calls[i].mask, expect[i].mask) << i;
      for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(calls[i].point[a], expect[i].point[a]) << i << " axis " << a;
        EXPECT_EQ(calls[i].centre[a], expect[i].centre[a]) << i << " axis " << a;
      }
      // A move's call keeps plane 0, whereas its expectation holds the random plane that was
      // drawn, so only arcs can be compared.
      if (expect[i].kind == 3) {
        EXPECT_EQ(calls[i].plane, expect[i].plane);
      }
    }
  }
}

TEST(VerifyRecordRead, ToolRecordSignExtendedAndScaled) {
  MemoryRecorder rec;
  ASSERT_EQ(rec.RecordTool(-2, 5, 3, 0.25, 1.5, 0, 118), 1);
  RecordingPlayer player;
  player.Reset(nullptr);
  int last;
  auto calls = ReadAll(rec, player, last);
  ASSERT_EQ(calls.size(), 1u);
  // -2 is stored as FE FF and must not come back as 65534.
  EXPECT_EQ(calls[0].tool, -2);
  EXPECT_EQ(calls[0].secondTool, -2);
  EXPECT_EQ(calls[0].shape, 3);
  EXPECT_EQ(calls[0].values[0], 0.25);
  EXPECT_EQ(calls[0].values[1], 1.5);
  EXPECT_EQ(calls[0].values[3], 118);
}

TEST(VerifyRecordRead, ReaderRules) {
  MemoryRecorder rec;
  const double p[3] = {1, 2, 3};
  rec.RecordFeedMove(p, 7);
  double point[3] = {0, 0, 0};

  // No player at all: nothing to read.
  long pos = 5;
  EXPECT_EQ(rec.ReadVerifyRecord(pos, point), 1);
  EXPECT_EQ(pos, 0);

  // A player whose reset has not succeeded: the position stays.
  RecordingPlayer notReady;
  pos = 0;
  EXPECT_EQ(rec.ReadVerifyRecord(pos, point, &notReady), 1);
  EXPECT_EQ(pos, 0);
  pos = 3;
  EXPECT_EQ(rec.ReadVerifyRecord(pos, point, &notReady), 1);
  EXPECT_EQ(pos, 3);
  EXPECT_TRUE(notReady.calls.empty());

  // At the end: position 0.
  RecordingPlayer player;
  player.Reset(nullptr);
  rec.SetPlayer(&player);
  pos = static_cast<long>(rec.bytes.size());
  EXPECT_EQ(rec.ReadVerifyRecord(pos, point), 1);
  EXPECT_EQ(pos, 0);

  // The player's result is the result.
  player.result = 0;
  // The previous read left the position at 0, so this one decodes the move again. The position
  // still advances by 2 + 3 * 4 = 14 bytes although the player refuses the record.
  EXPECT_EQ(rec.ReadVerifyRecord(pos, point), 0);
  EXPECT_EQ(pos, 14);

  // Recording flag clear: nothing to read.
  MemoryRecorder off(false);
  // The bytes are the same as before, so only the cleared flag can keep the player from being
  // called.
  off.bytes = rec.bytes;
  pos = 0;
  EXPECT_EQ(off.ReadVerifyRecord(pos, point, &player), 1);
  EXPECT_EQ(pos, 0);
}

TEST(VerifyRecordRead, DataBlockHandedOnAndReadingGoesOn) {
  MemoryRecorder rec;
  // A data record is the kind byte, a 16-bit length, a type byte and then the payload. The second
  // one has length 0 and type 1; it must still reach the player and must not end the reading.
  rec.bytes = {0x05, 0x03, 0x00, 0x09, 'a', 'b', 'c', 0x05, 0x00, 0x00, 0x01};
  const double p[3] = {1, 0, 0};
  rec.RecordFeedMove(p, 1);
  RecordingPlayer player;
  player.Reset(nullptr);
  int last;
  auto calls = ReadAll(rec, player, last);
  EXPECT_EQ(last, 1);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].what, "data");
  EXPECT_EQ(calls[0].dataType, 9);
  EXPECT_EQ(calls[0].data, (std::vector<unsigned char>{'a', 'b', 'c'}));
  EXPECT_EQ(calls[1].what, "data");
  EXPECT_TRUE(calls[1].data.empty());
  EXPECT_EQ(calls[2].what, "feed");
  EXPECT_EQ(calls[2].point[0], 1);
}

// Wrong headers have to be refused before the player is called. Those cases carry at least as many
// values as their count names, so they cannot fail merely for being short: 0x11 with mask 3 names
// one value, selects two and has two. The short cases have a valid header but end too early.
TEST(VerifyRecordRead, DamagedRecordsEndTheReading) {
  auto le = [](std::int32_t v) {
    Bytes b;
    PutLE(b, v);
    return b;
  };
  auto cat = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Bytes one = le(1000000);
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"kind 0", {0x00, 0x00}},
      {"kind 6", {0x06, 0x00}},
      {"kind 15", {0xFF}},
      {"move with N 4", cat({{0x41, 0x0F}, one, one, one, one})},
      {"move N and mask disagree", cat({{0x11, 0x03}, one, one})},
      {"move mask without N", cat({{0x01, 0x01}, one})},
      {"arc with N 6", cat({{0x63, 0x07, 0x00, 0x00}, one, one, one, one, one, one})},
      {"arc N without centre", cat({{0x33, 0x07, 0x00, 0x00}, one, one, one})},
      {"arc plane 3", cat({{0x23, 0x00, 0x03, 0x00}, one, one})},
      {"short move", cat({{0x31, 0x07}, one})},
      {"short tool", {0x04, 0x01, 0x00}},
      {"short data", {0x05, 0x10, 0x00, 0x01, 'x'}},
      {"header only", {0x21}},
  };
  for (const Case& c : cases) {
    MemoryRecorder rec;
    rec.bytes = c.bytes;
    RecordingPlayer player;
    player.Reset(nullptr);
    int last;
    auto calls = ReadAll(rec, player, last);
    EXPECT_EQ(last, 0) << c.name;
    EXPECT_TRUE(calls.empty()) << c.name;
  }
}

}  // namespace
