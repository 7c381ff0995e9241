#pragma once
// What the players and the recording hooks need of the verification window:
// its client area (players draw to its size and mark what they changed), its
// recorder and settings, its lock, and the pause flag and data-ready event
// through which recording wakes the playback thread.
//
// The defaults here are those of a window without a playback thread; the
// window of the user interface overrides what its thread and screen add.
//
// Locks: the window lock serialises replays, resets, setting changes and each
// playback pass; a player's own lock (and the solid engine's) is taken inside
// it (window lock first, then the player's), never the other way round.
// ClientRect, Invalidate, PaintDevice and PaintPixels are called with a
// player's lock held, so they must not take the window lock.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "verify/mill/VerifySettings.h"

class CVerifyRecorder;
class QPaintDevice;

// A window rectangle; right and bottom lie just outside it.
struct VerifyRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const VerifyRect&) const = default;
};

// The playback delay of a speed index in milliseconds: 2000 at 0 halving down
// to 1 at 11 and 0 at 12; indexes outside 0..12 take the nearer end.
int VerifySpeedDelayMs(int speedIndex);

class CVerifyWindow {
 public:
  CVerifyWindow() = default;
  virtual ~CVerifyWindow() = default;
  CVerifyWindow(const CVerifyWindow&) = delete;
  CVerifyWindow& operator=(const CVerifyWindow&) = delete;

  // --- Drawing (players) ---
  virtual VerifyRect ClientRect() const { return {}; }
  // Marks a rectangle (the whole window when null) for repainting.
  virtual void Invalidate(const VerifyRect* rect) { (void)rect; }
  // While the window paints: the device to paint on and the region that needs
  // it. Null when the window is not painting.
  virtual QPaintDevice* PaintDevice(VerifyRect* region) {
    (void)region;
    return nullptr;
  }
  // While the window paints: copies a picture (rows of 0xffRRGGBB pixels,
  // stride bytes apart, from the window's top left) to the region being
  // painted. Nothing when the window is not painting.
  virtual void PaintPixels(const std::uint32_t* pixels, int width, int height, int stride) {
    (void)pixels, (void)width, (void)height, (void)stride;
  }

  // --- Recording (hooks) ---
  CVerifyRecorder* Recorder() const { return recorder_; }
  void SetRecorder(CVerifyRecorder* recorder) { recorder_ = recorder; }
  VerifySettings& Settings() { return settings_; }
  std::mutex& Lock() { return lock_; }

  bool PauseFlag() const { return pause_.load(); }
  void SetPauseFlag(bool on) { pause_.store(on); }
  void SignalDataReady() { dataReady_.set(); }
  void ResetDataReady() { dataReady_.reset(); }
  // True while records wait to be played.
  bool IsVerifyDataPending() const { return dataReady_.isSet(); }
  // What the playback thread waits on.
  plat::Event& DataReadyEvent() { return dataReady_; }

  // Asks for the recording to be drawn again from its start. Sets the pause
  // flag and resets the data-ready event, so that recording does not start a
  // playback from a stale position before the replay.
  virtual void RestartPlayback();
  // A machine run is recorded (true) or over: the playback thread's priority
  // and its pause per batch follow. Nothing without a playback thread.
  virtual void SetMachineRunPlayback(bool on) { (void)on; }
  // Sleeps in 1 ms steps while records wait to be played.
  virtual void WaitForVerifyPlayback();
  // Sleeps the delay of the settings' speed index.
  virtual void VerifyMoveDelay();

  // The clock the waits run on (the system clock unless set).
  void SetClock(plat::Clock* clock) { clock_ = clock; }
  plat::Clock& Clock() const { return clock_ ? *clock_ : plat::SystemClock::instance(); }

 private:
  CVerifyRecorder* recorder_ = nullptr;
  VerifySettings settings_;
  std::mutex lock_;
  std::atomic<bool> pause_{false};
  plat::Event dataReady_{plat::Event::Reset::Manual};
  plat::Clock* clock_ = nullptr;
};
