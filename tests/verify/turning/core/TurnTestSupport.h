/*
 * Stands in for the recorder, player and window, so that a test can look at plain members
 * afterwards. Bytes written to the recorder pile up in one vector and are read back through a
 * position the caller holds. The player turns each motion, tool, data or init call into a
 * TurnCall, appended in the order of arrival. The window joins invalidated areas until a test
 * takes them, and is the only one of the three that locks.
 */
#pragma once
// What the turning verification's tests share: a recorder that keeps its records in memory, a player that
// keeps every call it gets, and a window of a fixed size that counts what it is asked to paint.

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "verify/turning/CTurnVerifyPlayer.h"
#include "verify/turning/CTurnVerifyRecorder.h"
#include "verify/turning/TurnDrawWindow.h"

class MemoryTurnRecorder : public CTurnVerifyRecorder {
 public:
  explicit MemoryTurnRecorder(bool recording = true) : CTurnVerifyRecorder(nullptr, recording) {}
  long GetLength() override { return static_cast<long>(bytes.size()); }
  int Write(const void* data, std::uint16_t count) override {
    // A refused write leaves both the bytes and the count of writes as they were.
    if (failWrites) return 0;
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + count);
    ++writes;
    return 1;
  }
  int Read(long& position, void* buffer, std::uint16_t count) override {
    const long at = position;
    // The caller's position moves on even when the read fails: with 10 bytes held, reading 4 at 8
    // returns 0, leaves the buffer untouched and the position at 12.
    position += count;
    if (at < 0 || at + count > static_cast<long>(bytes.size())) return 0;
    std::memcpy(buffer, bytes.data() + at, count);
    return 1;
  }
  std::vector<std::uint8_t> bytes;
  int writes = 0;
  bool failWrites = false;
};

struct TurnCall {
  std::string what;  // "move", "feed", "rapid", "arc", "tool", "data", "init"
  double position[4] = {0, 0, 0, 0};
  double centre[2] = {0, 0};
  int mask = 0, plane = 0, direction = 0;
  int tool = 0;
  std::vector<double> points;
  int code = 0;
  std::vector<std::uint8_t> data;
};

class CallsPlayer : public CTurnVerifyPlayer {
 public:
  CallsPlayer() : CTurnVerifyPlayer(std::make_unique<TurnVerifySetup>()) {}
  int MoveTo(const double p[4], int mask) override { return Add("move", p, mask); }
  int FeedMove(const double p[4], int mask) override { return Add("feed", p, mask); }
  int RapidMove(const double p[4], int mask) override { return Add("rapid", p, mask); }
  int Arc(const double end[4], const double centre[], int mask, int plane, int ccw) override {
    // Add has just appended this arc, so calls.back() is its record; nothing may be appended
    // before the fields below are filled.
    Add("arc", end, mask);
    calls.back().centre[0] = centre[0];
    calls.back().centre[1] = centre[1];
    calls.back().plane = plane;
    calls.back().direction = ccw;
    return 1;
  }
  int SetTool(int tool, int count, const double* points, std::uint32_t) override {
    TurnCall c;
    c.what = "tool";
    c.tool = tool;
    // The points come as pairs, so a count of 3 copies 6 doubles; null leaves the list empty.
    if (points) c.points.assign(points, points + 2 * count);
    calls.push_back(c);
    return 1;
  }
  int Data(int code, const std::uint8_t* bytes, int length) override {
    TurnCall c;
    c.what = "data";
    c.code = code;
    c.data.assign(bytes, bytes + length);
    calls.push_back(c);
    return 1;
  }
  int Init(TurnDrawWindow*) override {
    TurnCall c;
    c.what = "init";
    calls.push_back(c);
    // The call is recorded whatever result the test has chosen.
    return initResult;
  }
  void Paint(PixelCanvas&, const PixelRect*) override {}
  PixelPoint WorldToPixel(WorldPoint) const override { return {}; }
  WorldPoint PixelToWorld(PixelPoint) const override { return {}; }
  std::unique_ptr<TurnVerifySetup> CloneSetup() const override { return std::make_unique<TurnVerifySetup>(Settings()); }
  int SetSetup(const TurnVerifySetup& s) override {
    Settings() = s;
    return 1;
  }

  int Add(const char* what, const double p[4], int mask) {
    TurnCall c;
    c.what = what;
    // All four values are copied whatever the mask says, so p must point to four.
    for (int i = 0; i < 4; ++i) c.position[i] = p[i];
    c.mask = mask;
    calls.push_back(c);
    return 1;
  }
  std::vector<TurnCall> calls;
  int initResult = 1;
};

class SizedWindow : public TurnDrawWindow {
 public:
  SizedWindow(int w, int h) : w_(w), h_(h) {}
  PixelRect ClientRect() const override { return {0, 0, w_.load(), h_.load()}; }
  void Invalidate(const PixelRect* rect) override {
    std::lock_guard<std::mutex> g(lock_);
    ++invalidations;
    // Null means the whole client area at its present size. ClientRect is called with lock_ held,
    // so it must not take that lock itself.
    invalid = invalid.United(rect ? *rect : ClientRect());
  }
  void Resize(int w, int h) {
    w_ = w;
    h_ = h;
  }
  PixelRect TakeInvalid() {
    std::lock_guard<std::mutex> g(lock_);
    const PixelRect r = invalid;
    // Emptied under the same lock, so an area invalidated meanwhile is kept for the next call.
    invalid = {};
    return r;
  }
  int invalidations = 0;

 private:
  std::atomic<int> w_, h_;
  std::mutex lock_;
  PixelRect invalid;
};
