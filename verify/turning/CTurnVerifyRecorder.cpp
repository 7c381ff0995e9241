/*
 * Turns lathe moves, arcs and tool changes into compact binary records and plays such records back
 * into a player. The Record methods complete a partial move from the last position, draw at once
 * when the recorder is not threaded, and write to the stream when recording. PlayRecord reads one
 * record per call, completing it from the caller's running position in the same way. A tool's
 * outline is stored once and later records name just the tool, so each side remembers outlines:
 * writtenTools_ when writing, outlines_ when reading. Reset makes both forget.
 */
#include "verify/turning/CTurnVerifyRecorder.h"

#include <algorithm>
#include <new>

#include "verify/VerifyRecordStream.h"
#include "verify/turning/CTurnVerifyPlayer.h"
#include "verify/turning/TurnRecordStream.h"

using namespace turn_stream;
using verify_stream::EncodeCoordinate;
using verify_stream::GetI16;
using verify_stream::GetI32;
using verify_stream::PutI16;
using verify_stream::PutI32;

namespace {

// The number of coordinates a record carries for its mask: mask 5 (axes 0 and 2) gives 2.
int AxisBits(int mask) { return (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1); }

// Coordinates are stored as whole millionths: 1500000 is read as 1.5.
double Decode(const std::uint8_t* p) { return static_cast<double>(GetI32(p)) / 1000000.0; }

}  // namespace

CTurnVerifyRecorder::CTurnVerifyRecorder(TurnDrawWindow* owner, bool recording)
    : owner_(owner), recording_(recording) {}

CTurnVerifyRecorder::~CTurnVerifyRecorder() = default;

int CTurnVerifyRecorder::SetMode(int mode) { return mode_.exchange(mode); }

int CTurnVerifyRecorder::Mode() const { return mode_.load(); }

void CTurnVerifyRecorder::SetOrigin(const double origin[4]) { std::copy(origin, origin + 4, origin_.begin()); }

// Writes no record and draws nothing: the position completes later partial moves, and the player
// takes it as its tool's initial position.
void CTurnVerifyRecorder::SetPosition(const double position[4]) {
  std::copy(position, position + 4, last_.begin());
  if (player_) player_->Settings().initToolPos = {position[0], position[1]};
}

int CTurnVerifyRecorder::InitPlayer() { return player_ ? player_->Init(owner_) : 1; }

// With writtenTools_ empty, the next record of each tool carries its outline again. A length of 0
// makes PlayRecord ask the stream for its length afresh. outlines_ and knownLength_ are changed
// without a lock, so no PlayRecord may run meanwhile.
int CTurnVerifyRecorder::Reset() {
  {
    std::lock_guard<std::mutex> g(toolsLock_);
    writtenTools_.clear();
  }
  outlines_.clear();
  knownLength_ = 0;
  return InitPlayer();
}

bool CTurnVerifyRecorder::ToolWritten(int tool) const {
  std::lock_guard<std::mutex> g(toolsLock_);
  return writtenTools_.count(tool) != 0;
}

// Each record goes out in one write: a reader of a live recording never meets a header whose body has not
// arrived.
int CTurnVerifyRecorder::RecordMove(int kind, const double position[4], int mask) {
  mask &= 7;
  if (mask == 0) return 1;
  std::uint8_t record[MoveRecordSize(3)];
  std::size_t size = 2;
  // Every coordinate is encoded before last_ changes or the player draws, so one that cannot be
  // encoded leaves both as they were.
  for (int axis = 0; axis < 3; ++axis) {
    if (!(mask & (1 << axis))) continue;
    std::int32_t v;
    if (!EncodeCoordinate(position[axis], v)) return 0;
    PutI32(record + size, v);
    size += 4;
  }
  for (int axis = 0; axis < 3; ++axis)
    if (mask & (1 << axis)) last_[static_cast<std::size_t>(axis)] = position[axis];
  // The player gets the whole position, with axes outside the mask at their last values.
  if (!threaded_ && player_) {
    if (kind == kTurnFeed)
      player_->FeedMove(last_.data(), mask);
    else
      player_->RapidMove(last_.data(), mask);
  }
  if (!recording_) return 1;
  // The high four bits count the coordinates and the low four hold the kind, so a reader knows the
  // record's size from its first byte. Mask 5 gives 2 * 16 + kind and 2 + 2 * 4 = 10 bytes.
  record[0] = static_cast<std::uint8_t>(AxisBits(mask) * 16 + kind);
  record[1] = static_cast<std::uint8_t>(mask);
  return Write(record, static_cast<std::uint16_t>(size));
}

int CTurnVerifyRecorder::RecordFeedMove(const double position[4], int mask) {
  return RecordMove(kTurnFeed, position, mask);
}

int CTurnVerifyRecorder::RecordRapidMove(const double position[4], int mask) {
  return RecordMove(kTurnRapid, position, mask);
}

int CTurnVerifyRecorder::RecordArc(const double end[4], const double centre[], int mask, int plane,
                                   int counterclockwise) {
  mask &= 7;
  if (mask == 0) return 1;
  std::uint8_t record[ArcRecordSize(3)];
  std::size_t size = 4;
  for (int axis = 0; axis < 3; ++axis) {
    if (!(mask & (1 << axis))) continue;
    std::int32_t v;
    if (!EncodeCoordinate(end[axis], v)) return 0;
    PutI32(record + size, v);
    size += 4;
  }
  // The centre always has its two values along axes 0 and 1, whatever the plane.
  for (int axis = 0; axis < 2; ++axis) {
    std::int32_t v;
    if (!EncodeCoordinate(centre[axis], v)) return 0;
    PutI32(record + size, v);
    size += 4;
  }
  for (int axis = 0; axis < 3; ++axis)
    if (mask & (1 << axis)) last_[static_cast<std::size_t>(axis)] = end[axis];
  const int direction = counterclockwise ? 1 : 0;
  if (!threaded_ && player_) player_->Arc(last_.data(), centre, mask, plane, direction);
  if (!recording_) return 1;
  // The count takes in the centre's two values: mask 3 gives 4, and a record of 4 + 4 * 4 = 20
  // bytes.
  record[0] = static_cast<std::uint8_t>((AxisBits(mask) + 2) * 16 + kTurnArc);
  record[1] = static_cast<std::uint8_t>(mask);
  record[2] = static_cast<std::uint8_t>(plane);
  record[3] = static_cast<std::uint8_t>(direction);
  return Write(record, static_cast<std::uint16_t>(size));
}

int CTurnVerifyRecorder::RecordTool(int tool, int count, const double* points, std::uint32_t word) {
  if (count < 0 || !points) count = 0;
  if (!threaded_ && player_) player_->SetTool(tool, count, points, word);
  if (!recording_) return 1;
  // An outline longer than one record may carry is thinned evenly.
  const int kept = std::min(count, kMostOutlinePoints);
  bool written;
  {
    std::lock_guard<std::mutex> g(toolsLock_);
    written = writtenTools_.count(tool) != 0;
  }
  // A tool whose outline is already in the stream gets a head with a count of 0; PlayRecord then
  // supplies the outline it kept.
  const int stored = written ? 0 : kept;
  std::vector<std::uint8_t> record;
  try {
    record.resize(ToolRecordSize(stored));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  record[0] = kTurnTool;
  PutI16(record.data() + 1, static_cast<std::int16_t>(tool));
  PutI16(record.data() + 3, static_cast<std::int16_t>(stored));
  PutI32(record.data() + 5, static_cast<std::int32_t>(word));
  for (int i = 0; i < stored; ++i) {
    // If 4 of 10 points were kept, i * 10 / 4 would pick points 0, 2, 5 and 7.
    const long source = kept == count ? i : static_cast<long>(i) * count / kept;
    for (int k = 0; k < 2; ++k) {
      std::int32_t v;
      if (!EncodeCoordinate(points[2 * source + k], v)) return 0;
      PutI32(record.data() + kToolHeadSize + 8 * i + 4 * k, v);
    }
  }
  if (!Write(record.data(), static_cast<std::uint16_t>(record.size()))) return 0;
  // Marked only after the write succeeded, so that a failed record does not keep the outline out
  // of the next one. A tool without points stays unmarked too, and an outline given later is still
  // stored.
  if (stored > 0) {
    std::lock_guard<std::mutex> g(toolsLock_);
    writtenTools_.insert(tool);
  }
  return 1;
}

std::vector<double> CTurnVerifyRecorder::ToolShape(int tool) const {
  const auto it = outlines_.find(tool);
  return it == outlines_.end() ? std::vector<double>{} : it->second;
}

// Reads the record at position and draws it, position moving past it. The answer 1 with position 0
// means that there is nothing to play yet, so a caller that wants to go on later must keep its own
// copy of the offset. 0 means a failed read, a malformed record or the player's own failure.
// running must be carried from call to call, since a record holds only the axes that moved.
int CTurnVerifyRecorder::PlayRecord(long& position, double running[4], CTurnVerifyPlayer* player) {
  if (!player) player = player_;
  if (!player || !recording_) {
    position = 0;
    return 1;
  }
  // The stream's length is looked at again only when the records known to be there have been read.
  if (position + static_cast<long>(ArcRecordSize(15)) > knownLength_) knownLength_ = GetLength();
  long length = knownLength_;
  const long start = position;
  // A record that has not arrived whole (or a stream cut short) is the end for now: it is read again when more
  // has come.
  auto atEnd = [&position] {
    position = 0;
    return 1;
  };
  // Whether the record's bytes up to start + size are there, the length looked at again when they seem not.
  auto whole = [&](std::size_t size) {
    if (start + static_cast<long>(size) <= length) return true;
    length = knownLength_ = GetLength();
    return start + static_cast<long>(size) <= length;
  };
  if (position < 0 || (position >= length && !whole(1))) return atEnd();
  std::uint8_t header;
  if (!Read(position, &header, 1)) return 0;
  const int kind = header & 0x0F;
  const int n = header >> 4;
  // Room for the largest arc the four-bit count allows: 15 values after the mask, plane and
  // direction bytes.
  std::uint8_t body[4 * 15 + 3];
  switch (kind) {
    case kTurnFeed:
    case kTurnRapid: {
      if (!whole(MoveRecordSize(n))) return atEnd();
      if (!Read(position, body, static_cast<std::uint16_t>(4 * n + 1))) return 0;
      const int mask = body[0] & 7;
      const std::uint8_t* p = body + 1;
      // Bounded by the values present as well as by the mask, so a mask naming more axes than the
      // record carries does not read beyond them.
      for (int axis = 0; axis < 3 && p + 4 <= body + 1 + 4 * n; ++axis)
        if (mask & (1 << axis)) {
          running[axis] = Decode(p);
          p += 4;
        }
      return kind == kTurnFeed ? player->FeedMove(running, body[0]) : player->RapidMove(running, body[0]);
    }
    case kTurnArc: {
      // The last two values are the centre; with fewer, centreValues would point before the end
      // coordinates.
      if (n < 2) return 0;
      if (!whole(4 + 4 * static_cast<std::size_t>(n))) return atEnd();
      if (!Read(position, body, static_cast<std::uint16_t>(4 * n + 3))) return 0;
      const int mask = body[0] & 7;
      const std::uint8_t* p = body + 3;
      // With n = 4 the end's values are at body + 3 and body + 7, and the centre begins at body +
      // 11.
      const std::uint8_t* centreValues = body + 3 + 4 * (n - 2);
      for (int axis = 0; axis < 3 && p < centreValues; ++axis)
        if (mask & (1 << axis)) {
          running[axis] = Decode(p);
          p += 4;
        }
      double centre[4] = {Decode(centreValues), Decode(centreValues + 4), 0, 0};
      return player->Arc(running, centre, body[0], body[1], body[2]);
    }
    case kTurnTool: {
      if (!whole(kToolHeadSize)) return atEnd();
      if (!Read(position, body, 8)) return 0;
      const int tool = GetI16(body);
      const int count = GetI16(body + 2);
      const auto word = static_cast<std::uint32_t>(GetI32(body + 4));
      if (count < 0) return 0;
      if (!whole(ToolRecordSize(count))) return atEnd();
      if (count > 0) {
        if (outlines_.count(tool)) {
          // The outline is known from an earlier pass: its 8 bytes a point are stepped over so
          // that position still lands on the next record.
          position += 8L * count;
        } else {
          std::vector<double> points;
          try {
            points.resize(2 * static_cast<std::size_t>(count));
          } catch (const std::bad_alloc&) {
            return 0;
          }
          // Ten values at a time fill the 40-byte buffer: 7 points are 14 values, read as 10 and
          // then 4.
          for (int i = 0; i < 2 * count; i += 10) {
            const int chunk = std::min(10, 2 * count - i);
            std::uint8_t values[40];
            if (!Read(position, values, static_cast<std::uint16_t>(4 * chunk))) return 0;
            for (int k = 0; k < chunk; ++k) points[static_cast<std::size_t>(i + k)] = Decode(values + 4 * k);
          }
          // Kept only once complete, so a read that fails halfway leaves no partial outline for
          // later records of the tool.
          outlines_[tool] = std::move(points);
        }
      }
      const auto it = outlines_.find(tool);
      if (it == outlines_.end()) return player->SetTool(tool, 0, nullptr, word);
      return player->SetTool(tool, static_cast<int>(it->second.size() / 2), it->second.data(), word);
    }
    case kTurnData: {
      if (!whole(4)) return atEnd();
      if (!Read(position, body, 3)) return 0;
      const unsigned size = body[0] | (body[1] << 8);
      if (!whole(4 + size)) return atEnd();
      // At least one byte is allocated, so that the player gets a valid pointer for empty data
      // too.
      std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[size ? size : 1]);
      if (!data) return 0;
      if (size && !Read(position, data.get(), static_cast<std::uint16_t>(size))) return 0;
      return player->Data(body[2], data.get(), static_cast<int>(size));
    }
    default:
      return 0;
  }
}
