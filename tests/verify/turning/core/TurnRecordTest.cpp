// The turning record stream byte for byte against its layouts, what the reader hands the player, and the
// stream's edge cases: an empty mask, axis bit 3, the arc's two centre values in any plane, the tool outline
// written once a recording and every tool's own, unknown kinds and records cut short.
#include <gtest/gtest.h>

#include <vector>

#include "TurnTestSupport.h"
#include "verify/turning/TurnRecordStream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The little-endian bytes of an int32.
Bytes I32(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
          static_cast<std::uint8_t>(u >> 24)};
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<TurnCall> PlayAll(CTurnVerifyRecorder& recorder, int* failures = nullptr) {
  CallsPlayer player;
  long position = 0;
  double running[4] = {9, 9, 9, 9};
  do {
    if (!recorder.PlayRecord(position, running, &player)) {
      if (failures) ++*failures;
      break;
    }
  } while (position != 0);
  return player.calls;
}

TEST(TurnRecords, MovesAndArcsMatchTheirLayouts) {
  MemoryTurnRecorder recorder;
  const double a[4] = {1.5, -0.25, 7, 8};
  const double b[4] = {2.0, 0, 0, 0};
  const double end[4] = {1.0, -0.5, 0, 0};
  const double centre[2] = {0, 0.5};
  ASSERT_EQ(recorder.RecordFeedMove(a, 3), 1);
  ASSERT_EQ(recorder.RecordRapidMove(b, 1), 1);
  // Axis bit 3 carries no value; axis 2 is recorded when asked.
  ASSERT_EQ(recorder.RecordFeedMove(a, 0xC), 1);
  ASSERT_EQ(recorder.RecordArc(end, centre, 3, 1, 1), 1);
  ASSERT_EQ(recorder.RecordArc(end, centre, 3, 0, 0), 1);
  const Bytes want = Cat({{0x21, 0x03}, I32(1500000), I32(-250000),
                          {0x12, 0x01}, I32(2000000),
                          {0x11, 0x04}, I32(7000000),
                          {0x43, 0x03, 0x01, 0x01}, I32(1000000), I32(-500000), I32(0), I32(500000),
                          {0x43, 0x03, 0x00, 0x00}, I32(1000000), I32(-500000), I32(0), I32(500000)});
  EXPECT_EQ(recorder.bytes, want);
  EXPECT_EQ(recorder.writes, 5);  // one write a record: a reader never meets half of one

  const std::vector<TurnCall> calls = PlayAll(recorder);
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].what, "feed");
  EXPECT_DOUBLE_EQ(calls[0].position[0], 1.5);
  EXPECT_DOUBLE_EQ(calls[0].position[1], -0.25);
  EXPECT_EQ(calls[1].what, "rapid");
  EXPECT_DOUBLE_EQ(calls[1].position[0], 2.0);
  EXPECT_DOUBLE_EQ(calls[1].position[1], -0.25);  // the running position keeps the axis not named
  EXPECT_DOUBLE_EQ(calls[2].position[2], 7.0);
  EXPECT_EQ(calls[3].what, "arc");
  EXPECT_EQ(calls[3].plane, 1);
  EXPECT_EQ(calls[3].direction, 1);
  EXPECT_DOUBLE_EQ(calls[3].centre[1], 0.5);
  EXPECT_EQ(calls[4].direction, 0);
}

TEST(TurnRecords, EmptyMasksAndValuesOutOfRangeWriteNothing) {
  MemoryTurnRecorder recorder;
  const double p[4] = {1, 1, 1, 1};
  const double far[4] = {3000, 0, 0, 0};
  EXPECT_EQ(recorder.RecordFeedMove(p, 0), 1);
  EXPECT_EQ(recorder.RecordRapidMove(p, 8), 1);
  EXPECT_EQ(recorder.RecordFeedMove(far, 1), 0);
  EXPECT_TRUE(recorder.bytes.empty());
  // While not recording nothing is written, and the answer is still success.
  MemoryTurnRecorder off(false);
  EXPECT_EQ(off.RecordFeedMove(p, 3), 1);
  EXPECT_TRUE(off.bytes.empty());
  recorder.failWrites = true;
  EXPECT_EQ(recorder.RecordFeedMove(p, 3), 0);
}

TEST(TurnRecords, AToolCarriesItsOutlineOncePerRecordingAndEveryToolItsOwn) {
  MemoryTurnRecorder recorder;
  const double outline[4] = {0, 0, 0.1, -0.05};
  ASSERT_EQ(recorder.RecordTool(3, 2, outline, turn_stream::kToolWord), 1);
  ASSERT_EQ(recorder.RecordTool(3, 2, outline, turn_stream::kToolWord), 1);
  const Bytes first = Cat({{0x04, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x80, 0x00}, I32(0), I32(0), I32(100000),
                           I32(-50000)});
  const Bytes again = {0x04, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00};
  EXPECT_EQ(recorder.bytes, Cat({first, again}));
  // Tools 1 and 33 (alike modulo 32) each get their outline.
  ASSERT_EQ(recorder.RecordTool(1, 2, outline, turn_stream::kToolWord), 1);
  ASSERT_EQ(recorder.RecordTool(33, 2, outline, turn_stream::kToolWord), 1);
  EXPECT_EQ(recorder.bytes.size(), 2 * first.size() + again.size() + first.size());
  std::vector<TurnCall> calls = PlayAll(recorder);
  ASSERT_EQ(calls.size(), 4u);
  for (const TurnCall& c : calls) EXPECT_EQ(c.points, (std::vector<double>{0, 0, 0.1, -0.05})) << c.tool;
  EXPECT_EQ(calls[3].tool, 33);
  // A new recording writes the outline again.
  recorder.Reset();
  recorder.bytes.clear();
  ASSERT_EQ(recorder.RecordTool(3, 2, outline, turn_stream::kToolWord), 1);
  EXPECT_EQ(recorder.bytes, first);
}

TEST(TurnRecords, LongOutlinesAreThinnedToOneRecord) {
  MemoryTurnRecorder recorder;
  std::vector<double> outline;
  for (int i = 0; i < 2000; ++i) {
    outline.push_back(i * 0.001);
    outline.push_back(-i * 0.0005);
  }
  ASSERT_EQ(recorder.RecordTool(5, 2000, outline.data(), turn_stream::kToolWord), 1);
  EXPECT_EQ(recorder.bytes.size(), turn_stream::ToolRecordSize(turn_stream::kMostOutlinePoints));
  EXPECT_LE(recorder.bytes.size(), 4096u);
  const std::vector<TurnCall> calls = PlayAll(recorder);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].points.size(), 2u * turn_stream::kMostOutlinePoints);
  EXPECT_DOUBLE_EQ(calls[0].points[2], 0.004);  // every fourth point
}

TEST(TurnRecords, TheReaderStopsAtUnknownKindsAndWaitsForRecordsCutShort) {
  for (std::uint8_t header : {0x00, 0x06, 0x07, 0x1F, 0xF8}) {
    MemoryTurnRecorder recorder;
    recorder.bytes = {header, 0, 0, 0, 0, 0};
    CallsPlayer player;
    long position = 0;
    double running[4] = {};
    EXPECT_EQ(recorder.PlayRecord(position, running, &player), 0) << int(header);
  }
  // A record that has not arrived whole reads as the end for now.
  MemoryTurnRecorder recorder;
  const double p[4] = {1, 2, 0, 0};
  recorder.RecordFeedMove(p, 3);
  recorder.bytes.pop_back();
  CallsPlayer player;
  long position = 0;
  double running[4] = {};
  EXPECT_EQ(recorder.PlayRecord(position, running, &player), 1);
  EXPECT_EQ(position, 0);
  EXPECT_TRUE(player.calls.empty());
  // At or past the end: position 0 and success.
  position = 100;
  EXPECT_EQ(recorder.PlayRecord(position, running, &player), 1);
  EXPECT_EQ(position, 0);
}

TEST(TurnRecords, DataRecordsAreReadAndHandedOn) {
  MemoryTurnRecorder recorder;
  recorder.bytes = {0x05, 0x03, 0x00, 0x2A, 'a', 'b', 'c'};
  const std::vector<TurnCall> calls = PlayAll(recorder);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].what, "data");
  EXPECT_EQ(calls[0].code, 0x2A);
  EXPECT_EQ(calls[0].data, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
}

TEST(TurnRecords, AnUnthreadedRecorderFeedsItsPlayerAtOnce) {
  MemoryTurnRecorder recorder;
  CallsPlayer player;
  recorder.SetPlayer(&player);
  const double p[4] = {0.5, -0.2, 0, 0};
  const double c[2] = {0.1, 0};
  const double outline[2] = {0, 0};
  recorder.RecordTool(2, 1, outline, turn_stream::kToolWord);
  recorder.RecordFeedMove(p, 3);
  recorder.RecordArc(p, c, 1, 1, 0);
  ASSERT_EQ(player.calls.size(), 3u);
  EXPECT_EQ(player.calls[0].what, "tool");
  EXPECT_EQ(player.calls[1].what, "feed");
  EXPECT_EQ(player.calls[2].what, "arc");
  // SetPosition gives the player's settings their initial tool position.
  const double start[4] = {2.5, 0.75, 0, 0};
  recorder.SetPosition(start);
  EXPECT_EQ(player.Settings().initToolPos, (ProfilePair{2.5, 0.75}));
}

}  // namespace
