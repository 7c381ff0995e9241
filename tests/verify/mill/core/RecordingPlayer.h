/*
 * Stands in for both ends of a recording: a player that stores the records handed to it as
 * PlayerCall entries, and a recorder that keeps its stream in a byte vector. A recorder feeds the
 * player live or while reading back, and the player becomes ready in Reset. Tests bring about
 * failures through the public fields result, readyOnReset and failWrites.
 */
#pragma once
// A player that keeps every call it gets, for checking what a recorder hands on.

#include <string>
#include <vector>

#include "verify/mill/CVerifyPlayer.h"
#include "verify/mill/VerifySetupPlayer.h"

// Which fields are filled depends on what; the rest keep their zeros, so a feed move shows plane 0
// and a zero centre.
struct PlayerCall {
  std::string what;  // "feed", "rapid", "arc", "tool", "data"
  double point[3] = {0, 0, 0};
  double centre[3] = {0, 0, 0};
  int mask = 0, plane = 0, direction = 0;
  int tool = 0, secondTool = 0, shape = 0;
  double values[4] = {0, 0, 0, 0};
  std::vector<unsigned char> data;
  int dataType = 0;
};

class RecordingPlayer : public CVerifyPlayer {
 public:
  int Reset(CVerifyWindow* window) override {
    CVerifyPlayer::Reset(window);
    ++resets;
    // Readiness is set after the base class's reset. With readyOnReset false, Reset still returns
    // 1 but does not make the player ready.
    if (readyOnReset) SetReady();
    return 1;
  }
  // Not stored, so the size of calls counts records only.
  int SetPosition(const double*, int) override { return 1; }
  int FeedMove(const double p[3], int mask) override { return Move("feed", p, mask); }
  int RapidMove(const double p[3], int mask) override { return Move("rapid", p, mask); }
  int Arc(const double end[3], const double c[3], int mask, int plane, int dir) override {
    PlayerCall call;
    call.what = "arc";
    for (int i = 0; i < 3; ++i) call.point[i] = end[i], call.centre[i] = c[i];
    call.mask = mask, call.plane = plane, call.direction = dir;
    calls.push_back(call);
    return result;
  }
  int ToolRecord(int tool, int second, int shape, double d, double l, double r, double a) override {
    PlayerCall call;
    call.what = "tool";
    call.tool = tool, call.secondTool = second, call.shape = shape;
    call.values[0] = d, call.values[1] = l, call.values[2] = r, call.values[3] = a;
    calls.push_back(call);
    return result;
  }
  int DataRecord(int type, const std::uint8_t* bytes, unsigned length) override {
    PlayerCall call;
    call.what = "data";
    call.dataType = type;
    // Copied, so the stored call does not depend on the caller's buffer.
    call.data.assign(bytes, bytes + length);
    calls.push_back(call);
    return result;
  }
  int Paint() override { return 1; }
  int Reserved() override { return 1; }
  VerifySetupPlayer& GetPlayerSetup() override { return setup; }

  std::vector<PlayerCall> calls;
  // Returned for each stored record; with 0 the call is still kept, so a test can see what was
  // refused.
  int result = 1;
  int resets = 0;
  bool readyOnReset = true;
  VerifySetupSolid setup;

 private:
  int Move(const char* what, const double p[3], int mask) {
    PlayerCall call;
    call.what = what;
    for (int i = 0; i < 3; ++i) call.point[i] = p[i];
    call.mask = mask;
    calls.push_back(call);
    return result;
  }
};

// A recorder over a byte vector: the stream as it would be in the file.
#include "verify/mill/CVerifyRecorder.h"
#include <cstring>

class MemoryRecorder : public CVerifyRecorder {
 public:
  explicit MemoryRecorder(bool recording = true) : CVerifyRecorder(nullptr, recording) {}
  long StartPosition() const override { return 0; }
  long GetLength() override { return static_cast<long>(bytes.size()); }
  int Write(const void* p, std::uint16_t n) override {
    if (failWrites) return 0;
    const auto* b = static_cast<const unsigned char*>(p);
    bytes.insert(bytes.end(), b, b + n);
    return 1;
  }
  int Read(long& pos, void* out, std::uint16_t n) override {
    // At or past the end the position stays as it is. A read that starts inside but runs over
    // moves it anyway and copies nothing: with 10 bytes, 4 read at 8 return 0 and leave 12.
    if (pos < 0 || pos >= GetLength()) return 0;
    const bool ok = pos + n <= GetLength();
    if (ok) std::memcpy(out, bytes.data() + pos, n);
    pos += n;
    return ok ? 1 : 0;
  }
  std::vector<unsigned char> bytes;
  bool failWrites = false;
};
