/*
 * Turns moves, arcs and tool changes into compact byte records, and such records back into calls
 * on a player. A recording call encodes its coordinates first, so that a value it cannot encode
 * leaves everything as it was. It then feeds the attached player unless the live feed is off, and
 * writes the bytes last, if recording is on. Replay runs the other way: ReadRecordHead fetches the
 * header and the fixed part, and ReadVerifyRecord decodes them by kind. In moves and arcs the
 * header's high four bits count the coordinates, which gives the record's size before its body is
 * read.
 */
#include "verify/mill/CVerifyRecorder.h"

#include <memory>
#include <new>

#include "verify/VerifyRecordStream.h"
#include "verify/mill/CVerifyPlayer.h"

using namespace verify_stream;

CVerifyRecorder::CVerifyRecorder(CVerifyWindow* owner, bool recording) : owner_(owner), recording_(recording) {}

void CVerifyRecorder::SetOrigin(const double origin[4]) {
  for (int i = 0; i < 4; ++i) origin_[i] = origin[i];
}

void CVerifyRecorder::SetPosition(const double position[4]) {
  for (int i = 0; i < 4; ++i) position_[i] = position[i];
  // This writes straight into the player's settings instead of going through SetSetup, so the
  // player's changed mark is not raised.
  if (player_) {
    for (int i = 0; i < 3; ++i) player_->Settings().initToolPos[i] = position[i];
  }
}

int CVerifyRecorder::Reset() { return player_ ? player_->Reset(owner_) : 1; }

// One write per record: a reader of a live stream must never find a header
// whose body has not arrived yet (it would take the stream for damaged).
int CVerifyRecorder::WriteRecord(const std::uint8_t* record, std::size_t size) {
  // A full arc takes 4 + 5 * 4 = 24 bytes, far below what the 16-bit count can hold.
  return Write(record, static_cast<std::uint16_t>(size));
}

int CVerifyRecorder::RecordMove(int kind, const double point[3], int mask) {
  // Mask 8 alone passes this test and gives a record of two bytes, header and mask, because the
  // loop below encodes X, Y and Z.
  if (mask == 0) return 1;
  std::uint8_t rec[2 + 4 * 3];
  std::size_t size = 2;
  for (int axis = 0; axis < 3; ++axis) {
    if (!(mask & (1 << axis))) continue;
    std::int32_t v;
    if (!EncodeCoordinate(point[axis], v)) return 0;
    PutI32(rec + size, v);
    size += 4;
  }
  // Axes outside the mask keep their former value, so the live player gets a full point: from (1,
  // 2, 3), a move with mask 4 to Z 5 arrives as (1, 2, 5).
  for (int axis = 0; axis < 3; ++axis)
    if (mask & (1 << axis)) position_[axis] = point[axis];
  if (!liveFeedOff_ && player_) {
    const double p[3] = {position_[0], position_[1], position_[2]};
    if (kind == kFeedMove)
      player_->FeedMove(p, mask);
    else
      player_->RapidMove(p, mask);
  }
  if (!recording_) return 1;
  // With mask 5 (X and Z) the count is 2 and the record has 2 + 2 * 4 = 10 bytes; ReadVerifyRecord
  // checks this count against the mask.
  rec[0] = static_cast<std::uint8_t>(AxisCount(mask) * 16 + kind);
  rec[1] = static_cast<std::uint8_t>(mask);
  return WriteRecord(rec, size);
}

int CVerifyRecorder::RecordFeedMove(const double point[3], int mask) { return RecordMove(kFeedMove, point, mask); }
int CVerifyRecorder::RecordRapidMove(const double point[3], int mask) { return RecordMove(kRapidMove, point, mask); }

int CVerifyRecorder::RecordArc(const double end[3], const double centreOffset[3], int mask, int plane,
                               int direction) {
  const std::uint8_t planeMask = PlaneAxisMask(plane);
  // An unknown plane is refused before the position, the player or the stream is touched.
  if (planeMask == 0) return 0;
  std::uint8_t rec[4 + 4 * 5];
  std::size_t size = 4;
  for (int axis = 0; axis < 3; ++axis) {
    if (!(mask & (1 << axis))) continue;
    std::int32_t v;
    if (!EncodeCoordinate(end[axis], v)) return 0;
    PutI32(rec + size, v);
    size += 4;
  }
  // The offsets follow the plane and not the mask: an arc in XY that ends with X alone (mask 1)
  // stores one end coordinate and two offsets, 4 + 3 * 4 = 16 bytes.
  for (int axis = 0; axis < 3; ++axis) {
    if (!(planeMask & (1 << axis))) continue;
    std::int32_t v;
    if (!EncodeCoordinate(centreOffset[axis], v)) return 0;
    PutI32(rec + size, v);
    size += 4;
  }
  for (int axis = 0; axis < 3; ++axis)
    if (mask & (1 << axis)) position_[axis] = end[axis];
  if (!liveFeedOff_ && player_) {
    const double p[3] = {position_[0], position_[1], position_[2]};
    player_->Arc(p, centreOffset, mask, plane, direction);
  }
  if (!recording_) return 1;
  rec[0] = static_cast<std::uint8_t>((AxisCount(mask) + 2) * 16 + kArc);
  rec[1] = static_cast<std::uint8_t>(mask);
  rec[2] = static_cast<std::uint8_t>(plane);
  rec[3] = static_cast<std::uint8_t>(direction);
  return WriteRecord(rec, size);
}

int CVerifyRecorder::RecordTool(int tool, int secondTool, int shape, double diameter, double length,
                                double cornerRadius, double tipAngle) {
  std::uint8_t rec[kToolRecordSize];
  const double values[4] = {diameter, length, cornerRadius, tipAngle};
  for (int i = 0; i < 4; ++i) {
    std::int32_t v;
    if (!EncodeCoordinate(values[i], v)) return 0;
    // The values lie at offsets 6, 10, 14 and 18, behind the header, the two 16-bit tool numbers
    // and the shape byte filled in below.
    PutI32(rec + 6 + 4 * i, v);
  }
  if (!liveFeedOff_ && player_) player_->ToolRecord(tool, secondTool, shape, diameter, length, cornerRadius, tipAngle);
  if (!recording_) return 1;
  rec[0] = kTool;
  // The stored second tool number is the tool number again: readers of old
  // recordings expect the pair to match.
  (void)secondTool;
  PutI16(rec + 1, static_cast<std::int16_t>(tool));
  PutI16(rec + 3, static_cast<std::int16_t>(tool));
  rec[5] = static_cast<std::uint8_t>(shape);
  return WriteRecord(rec, sizeof rec);
}

// A feed move with two coordinates has 4 * 2 + 1 = 9 bytes after its header. The limits on n keep
// the result inside the caller's buffer: an arc with n = 5 gives 23, which with the header is
// exactly kMaxRecordHead.
int CVerifyRecorder::FixedBodySize(std::uint8_t header) {
  const int n = header >> 4;
  switch (header & 0x0F) {
    case kFeedMove:
    case kRapidMove:
      return n > 3 ? -1 : 4 * n + 1;
    case kArc:
      return n > 5 ? -1 : 4 * n + 3;
    case kTool:
      return static_cast<int>(kToolBodySize);
    case kDataBlock:
      return 3;
    default:
      return -1;
  }
}

int CVerifyRecorder::ReadRecordHead(long& position, std::uint8_t* head) {
  // The end is recognised only here, between records, which keeps it apart from a failure inside
  // one.
  if (position >= GetLength()) return -1;
  if (!Read(position, head, 1)) return 0;
  const int size = FixedBodySize(head[0]);
  if (size < 0) return 0;
  return Read(position, head + 1, static_cast<std::uint16_t>(size)) ? 1 : 0;
}

int CVerifyRecorder::ReadVerifyRecord(long& position, double point[3], CVerifyPlayer* player) {
  if (!player) player = player_;
  if (!player || !recording_) {
    position = 0;
    return 1;
  }
  // The position stays where it is, so the same record can be asked for again once the player is
  // ready.
  if (!player->IsReady()) return 1;
  std::uint8_t head[kMaxRecordHead];
  const int read = ReadRecordHead(position, head);
  if (read < 0) {
    position = 0;
    return 1;
  }
  if (read == 0) return 0;
  const int kind = head[0] & 0x0F;
  const int n = head[0] >> 4;
  const std::uint8_t* body = head + 1;
  switch (kind) {
    case kFeedMove:
    case kRapidMove: {
      const int mask = body[0];
      // The record's size came from n; a mask naming more axes would make the loop below take
      // bytes that do not belong to the record.
      if (AxisCount(mask) != n) return 0;
      const std::uint8_t* p = body + 1;
      for (int axis = 0; axis < 3; ++axis)
        if (mask & (1 << axis)) {
          point[axis] = DecodeCoordinate(GetI32(p));
          p += 4;
        }
      return kind == kFeedMove ? player->FeedMove(point, mask) : player->RapidMove(point, mask);
    }
    case kArc: {
      const int mask = body[0], plane = body[1], direction = body[2];
      if (plane > kPlaneYZ || AxisCount(mask) + 2 != n) return 0;
      const std::uint8_t* p = body + 3;
      for (int axis = 0; axis < 3; ++axis)
        if (mask & (1 << axis)) {
          point[axis] = DecodeCoordinate(GetI32(p));
          p += 4;
        }
      // An arc stores offsets for the two axes of its plane; the third stays 0.
      double centre[3] = {0, 0, 0};
      const int planeMask = PlaneAxisMask(plane);
      for (int axis = 0; axis < 3; ++axis)
        if (planeMask & (1 << axis)) {
          centre[axis] = DecodeCoordinate(GetI32(p));
          p += 4;
        }
      return player->Arc(point, centre, mask, plane, direction);
    }
    case kTool: {
      double v[4];
      for (int i = 0; i < 4; ++i) v[i] = DecodeCoordinate(GetI32(body + 5 + 4 * i));
      return player->ToolRecord(GetI16(body), GetI16(body + 2), body[4], v[0], v[1], v[2], v[3]);
    }
    case kDataBlock: {
      const unsigned length = body[0] | (body[1] << 8);
      // An empty block still gets one byte, so DataRecord receives a real pointer. The buffer is
      // freed when this call returns, so a player must copy whatever it wants to keep.
      std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[length ? length : 1]);
      if (!data) return 0;
      if (length && !Read(position, data.get(), static_cast<std::uint16_t>(length))) return 0;
      return player->DataRecord(body[2], data.get(), length);
    }
    default:
      return 0;
  }
}
