#pragma once
// TurnPlayback: what the lathes' verification window does, without the window: it owns the recording ("VERIFY.NCP"
// in the data folder, a CTurnFileRecorderTS) and the solid player, replays the recording into the player on a
// playback thread, puts the recording hooks in front of the engine's handlers for the length of a run or a
// verification, and carries out the window's commands (redraw, stop redraw, reset, pan, centre, zoom, speed,
// set-up). The Qt window (verify/turning/ui/CTurnVerifyView) and headless users (tests, benchmarks) put it on a
// TurnDrawWindow.
//
// Replay states: idle (data-ready reset, not paused), replaying (data-ready set: the thread takes one record per
// wake-up), restarting (paused until OnRestart, which the host runs on its own thread), stopped at the end.
//
// Threads: the host's thread (commands, OnRestart, hooks installed and removed), the run thread (the hooks) and
// the playback thread. The playback lock is held by the playback thread around each record and by the host's
// thread around pan, zoom, redraw, reset, restart and hook installation; the hooks never take it.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "verify/turning/CTurnFileRecorderTS.h"
#include "verify/turning/CTurnSolidPlayer.h"
#include "verify/turning/TurnDataReady.h"
#include "verify/turning/TurnMotionHooks.h"

struct MachineContext;

// What the playback needs of the program around it; each may be left empty.
struct TurnPlaybackHost {
  std::function<void()> postRestart;                  // run OnRestart on the host's thread (none: on the playback thread)
  std::function<void(const std::string&)> message;    // an error box (none: the operator's box)
  std::function<bool()> visible;                      // the window is shown (none: it is)
  std::function<bool()> starting;                     // the program is still starting (none: it is not)
  std::function<void()> rebuildStock3D;               // the 3D cell's stock after a set-up (none: nothing)
  plat::Clock* clock = nullptr;                       // the player's and the waits' clock (none: the system's)
};

class TurnPlayback final : public TurnHookedPlayback {
 public:
  static constexpr const char* kSection = "Verify";
  static constexpr const char* kWriteLostText =
      "The recorded moves could not be written (the disk may be full).\nThe verification stops showing them here.";

  TurnPlayback(TurnDrawWindow* window, std::filesystem::path recording, std::filesystem::path programIni,
               TurnPlaybackHost host = {});
  ~TurnPlayback() override;
  TurnPlayback(const TurnPlayback&) = delete;
  TurnPlayback& operator=(const TurnPlayback&) = delete;

  // The recorder (the program's one), the player, the settings read and a replay asked for; the playback thread
  // started. False, after "Error initializing verify player", when the player cannot be made.
  bool Create();
  // The playback of the program (null when there is none).
  static TurnPlayback* Current();
  // A wait for the playback thread's end that outlives the playback (for the program's exit): true when the
  // thread has ended by the deadline.
  std::function<bool(std::chrono::steady_clock::time_point)> EndWaiter() const;

  CTurnFileRecorderTS* Recorder() const override { return recorder_.get(); }
  CTurnSolidPlayer* Player() const { return player_.get(); }
  TurnDrawWindow* Window() const { return window_; }
  std::mutex& Lock() { return lock_; }
  const std::filesystem::path& ProgramIni() const { return programIni_; }

  // --- Commands ---
  // 1: replay from the start; 0: stop redrawing (the replay jumps to the end; a running program's new moves are
  // still drawn).
  void Redraw(bool replay);
  // A blank stock: the recording emptied (when the window is next shown, while it is hidden).
  void Reset();
  // By (Z, X) steps of a tenth of the view, or by the pair itself when absolute.
  void Pan(double z, double x, bool absolute);
  // The view's centre to the stock's middle on the spindle axis.
  void Center();
  void Zoom(double factor);
  bool SpeedUp();
  bool SlowDown();
  bool CanSpeedUp() const;
  bool CanSlowDown() const;
  // The settings sheet: 1 when it ran and was accepted, 0 when refused (a program runs) or cancelled.
  int Setup(void* parent);
  // 1 writes the player's settings to "Verify", 0 reads them (and replays, unless the program is starting).
  void SyncSettings(bool write);
  // The window's new client size.
  void OnSize(int width, int height);
  // The window was shown: a reset asked for while it was hidden is done now.
  void OnShow();
  // The window goes: no replay any more, and the program has no recorder.
  void OnDestroy();

  // --- Replays ---
  void RestartPlayback();
  // The replay from the start: blank picture, then every record again.
  void OnRestart();
  // The paused flag becomes restart; the data-ready event is reset; the player goes fast unless keepFast.
  void Pause(bool restart, bool keepFast);
  // The player leaves fast mode and the playback goes on.
  void Resume();

  // --- Runs (the lathe build of the run start and end) ---
  void HookMotion(MachineContext* context);
  void UnhookMotion();
  bool Hooked() const { return hooked_.load(); }

  // --- The hooks' side ---
  bool Paused() const override { return paused_.load(); }
  void SignalDataReady() override { dataReady_.Set(); }
  // Until the playback has taken every record, or the run is stopped, or the program ends. While the player
  // draws without pausing, the run may stay ahead by a buffer's worth of records.
  void WaitForVerifyPlayback(MachineContext* context) override;
  // Until the playback has taken every record (or is paused, or the program ends).
  void WaitUntilDrawn();
  // While the replay waits for a restart: until it is cleared, or the run is stopped, or the program ends.
  void WaitWhilePaused(MachineContext* context) override;
  plat::Clock& Clock() const { return *clock_; }

  // --- State ---
  bool Replaying() const { return dataReady_.IsSet(); }
  bool RestartQueued() const { return Restarting(); }
  long ReplayPosition();
  // The progress strip: the last black pixel of its top two rows, -1 when it is all background.
  int ProgressMark() const { return progressMark_.load(); }
  bool VerifyNcEnabled() const { return verifyNc_.load(); }
  // Records replayed since the start.
  long RecordsPlayed() const { return played_.load(); }

 private:
  void PlaybackLoop();
  bool PlayNextRecord();
  bool AwaitMore();
  void NoteWriteFailure();
  void ShowMessage(const std::string& text);
  bool ProgramRunning() const;
  bool Ending() const;

  TurnDrawWindow* window_;
  std::filesystem::path recordingPath_;
  std::filesystem::path programIni_;
  TurnPlaybackHost host_;
  plat::Clock* clock_;
  std::unique_ptr<CTurnFileRecorderTS> recorder_;
  std::unique_ptr<CTurnSolidPlayer> player_;
  std::atomic<bool> hooked_{false};
  bool resetPending_ = false;
  ProfilePair savedInitToolPos_{};
  bool machineRun_ = false;
  std::mutex lock_;
  alignas(64) std::atomic<bool> paused_{false};
  std::atomic<bool> verifyNc_{true};
  std::atomic<bool> restartQueued_{false};
  std::atomic<bool> writeLost_{false};  // a failed write met by the playback, to be told outside the lock
  std::atomic<bool> lostTold_{false};   // the failed write of this run was told
  // Replays asked for and replays begun: a replay is pending while the two differ (a flag set and cleared by the
  // two threads could be cleared just after a new ask had set it).
  std::atomic<unsigned> restartsAsked_{0};
  std::atomic<unsigned> restartsBegun_{0};
  bool Restarting() const { return restartsBegun_.load() != restartsAsked_.load(); }
  std::atomic<int> pausePerBatch_{0};
  std::atomic<int> progressMark_{-1};
  // Written by the playback thread for every record, read by others now and then: a cache line of their own.
  alignas(64) std::atomic<long> played_{0};
  std::atomic<long> playedTo_{0};  // the replay position after the last record played
  alignas(64) long seenPlayed_ = 0;  // the run thread's last look at it
  TurnDataReady dataReady_;
  std::shared_ptr<plat::Event> exit_;
  plat::Event stop_{plat::Event::Reset::Manual};
  plat::Event restart_{plat::Event::Reset::Auto};
  std::atomic<bool> restartAsked_{false};
  std::atomic<bool> threadRunning_{false};
  std::shared_ptr<plat::Event> ended_;
  std::thread thread_;
  bool destroyed_ = false;
  // The playback thread's own, changed for every record: apart from what the run thread reads for every record
  // (the recorder and player pointers above), so that the two threads do not take the cache line from each other.
  alignas(64) long replayPosition_ = 0;
  double running_[4] = {0, 0, 0, 0};
  int records_ = 0;        // the playback thread's count towards its pause per batch
  unsigned batches_ = 0;
  int sinceProgress_ = 0;  // records since the progress strip was worked out
};
