#include "verify/turning/TurnPlayback.h"

#include <algorithm>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/language/InterpreterState.h"
#include "platform/NamedEvent.h"
#include "platform/Profile.h"
#include "verify/turning/TurnMotionHooks.h"

namespace {

std::atomic<TurnPlayback*> g_turnPlayback{nullptr};

constexpr int kMachineRunPausePerBatch = 20;  // ms after every 32 records while a machine run is drawn
constexpr int kRecordsPerBatch = 32;
constexpr int kStripHeight = 2;
// At the end of the recording the playback lets records gather for up to this long, or until this many bytes.
constexpr int kAwaitMoreUs = 1000;
constexpr long kGatherBytes = 2048;
// How far the run may be ahead of a drawing that does not pause: some thousands of records, a few milliseconds
// of drawing.
constexpr long kLeadBytes = 65536;

}  // namespace

TurnPlayback::TurnPlayback(TurnDrawWindow* window, std::filesystem::path recording, std::filesystem::path programIni,
                           TurnPlaybackHost host)
    : window_(window),
      recordingPath_(std::move(recording)),
      programIni_(std::move(programIni)),
      host_(std::move(host)),
      clock_(host_.clock ? host_.clock : &plat::SystemClock::instance()),
      exit_(plat::appExitEvent()),
      ended_(std::make_shared<plat::Event>(plat::Event::Reset::Manual)) {}

TurnPlayback::~TurnPlayback() {
  OnDestroy();
  stop_.set();
  dataReady_.Nudge();
  if (thread_.joinable()) thread_.join();
  if (hooked_) UnhookMotion();
  if (recorder_) recorder_->SetPlayer(nullptr);
  player_.reset();
  recorder_.reset();
}

TurnPlayback* TurnPlayback::Current() { return g_turnPlayback.load(); }

std::function<bool(std::chrono::steady_clock::time_point)> TurnPlayback::EndWaiter() const {
  std::shared_ptr<plat::Event> ended = ended_;
  return [ended](std::chrono::steady_clock::time_point deadline) {
    const auto left = deadline - std::chrono::steady_clock::now();
    return ended->wait(std::chrono::duration_cast<plat::Duration>(std::max(left, left.zero())));
  };
}

void TurnPlayback::ShowMessage(const std::string& text) {
  if (host_.message) {
    host_.message(text);
    return;
  }
  MessageBoxRequest box;
  box.text = text;
  box.icon = MsgIcon::Error;
  Operator().MessageBox(box);
}

bool TurnPlayback::ProgramRunning() const {
  MachineContext* c = GetMachineContext();
  return c && (c->flags.load() & kFlagRunning);
}

bool TurnPlayback::Ending() const { return (exit_ && exit_->isSet()) || stop_.isSet(); }

bool TurnPlayback::Create() {
  recorder_ = std::make_unique<CTurnFileRecorderTS>(window_, recordingPath_.string(), true);
  g_turnPlayback = this;
  // The player, with the settings of "Verify".
  try {
    player_ = std::make_unique<CTurnSolidPlayer>(nullptr, clock_);
  } catch (const std::bad_alloc&) {
    player_.reset();
  }
  if (!player_) {
    ShowMessage("Error initializing verify player");
    g_turnPlayback = nullptr;
    recorder_.reset();
    return false;
  }
  recorder_->SetPlayer(player_.get());
  SyncSettings(false);
  RestartPlayback();
  threadRunning_ = true;
  thread_ = std::thread([this] {
    PlaybackLoop();
    threadRunning_ = false;
    ended_->set();
    dataReady_.Nudge();
  });
  return true;
}

// --- Replays ---

void TurnPlayback::Pause(bool restart, bool keepFast) {
  if (player_ && !keepFast) player_->SetFast(true);
  paused_ = restart;
  dataReady_.Reset();
  // A replay that waits for its restart, or has stopped, reads nothing: a writer must not wait for it.
  if (recorder_ && (restart || !keepFast)) recorder_->SetReaderActive(false);
}

void TurnPlayback::Resume() {
  if (player_) player_->SetFast(false);
  if (recorder_) recorder_->SetReaderActive(true);
  dataReady_.Set();
}

void TurnPlayback::RestartPlayback() {
  // Counted before the queued flag is looked at: the OnRestart that clears the flag afterwards begins after it.
  restartsAsked_.fetch_add(1);
  Pause(true, false);
  if (restartQueued_.exchange(true)) return;
  if (host_.postRestart) {
    host_.postRestart();
  } else {
    restartAsked_ = true;
    restart_.set();
  }
}

void TurnPlayback::OnRestart() {
  restartQueued_ = false;
  // Every ask counted by now is served by this replay; one counted later has queued (or will queue) its own.
  const unsigned served = restartsAsked_.load();
  if (!recorder_ || !player_ || destroyed_) {
    restartsBegun_ = served;
    return;
  }
  bool failed = false;
  {
    std::lock_guard<std::mutex> g(lock_);
    replayPosition_ = recorder_->GetStartPosition();
    const TurnVerifySetup& s = player_->Settings();
    running_[0] = s.initToolPos[0];
    running_[1] = -s.initToolPos[1];
    running_[2] = running_[3] = 0;
    paused_ = false;
    progressMark_ = -1;
    played_ = 0;
    playedTo_ = replayPosition_;
    if (recorder_->InitPlayer())
      Resume();
    else
      failed = true;
    restartsBegun_ = served;
  }
  if (failed) ShowMessage("Error resetting the state of the verify player");
}

long TurnPlayback::ReplayPosition() {
  std::lock_guard<std::mutex> g(lock_);
  return replayPosition_;
}

void TurnPlayback::PlaybackLoop() {
  for (;;) {
    // While records wait the loop goes straight on (the events are looked at every so many batches); it sleeps
    // on them only when there is nothing to do.
    int woken = 3;
    if (!dataReady_.IsSet() || restartAsked_.load() || ++batches_ % 16 == 0)
      woken = plat::Event::waitAny({exit_.get(), &stop_, &restart_, &dataReady_.Event()});
    if (woken == 0) {
      // The program ends: a run thread waiting for room in the recording must not hang.
      if (recorder_) recorder_->RequestStop();
      dataReady_.Nudge();
      return;
    }
    if (woken == 2) {
      restartAsked_ = false;
      OnRestart();
      continue;
    }
    if (woken != 3) return;
    // A batch of records under one taking of the lock while the player never pauses (a few microseconds each),
    // else one record: the window's thread can always pan or zoom at once.
    const int batch = player_ && player_->DrawsWithoutPausing() ? kRecordsPerBatch : 1;
    {
      std::lock_guard<std::mutex> g(lock_);
      if (batch > 1 && player_) player_->BeginBatch();
      for (int k = 0; k < batch; ++k)
        if (!PlayNextRecord()) break;
      if (player_) player_->EndBatch();
    }
    if (writeLost_.exchange(false)) ShowMessage(kWriteLostText);
    if (++records_ >= kRecordsPerBatch) {
      records_ = 0;
      if (const int ms = pausePerBatch_.load(); ms > 0) clock_->sleepFor(std::chrono::milliseconds(ms));
    }
  }
}

// Playback lock held. Whether more records come soon. A run that records as fast as it can has more ready within
// microseconds; the playback lets a little more gather (a few hundred records, or a millisecond) before it goes
// on, so that it takes them from the writer's buffer in one piece instead of chasing the writer record by record.
// Nothing comes: it sleeps on the data-ready event instead.
// Playback lock held. A failed write of the recording is told once for each run, outside the lock.
void TurnPlayback::NoteWriteFailure() {
  if (recorder_->WriteFailed() && !lostTold_.exchange(true)) writeLost_ = true;
}

bool TurnPlayback::AwaitMore() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kAwaitMoreUs);
  for (;;) {
    const long waiting = recorder_->WrittenLength() - replayPosition_;
    if (waiting >= kGatherBytes) return true;
    if (restartAsked_.load() || paused_.load() || !dataReady_.IsSet()) return waiting > 0;
    if (std::chrono::steady_clock::now() >= until) return waiting > 0;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

// Playback lock held. One record into the player; false when the replay is to stop for now (the end, a record
// that cannot be read, a pause or restart asked for).
bool TurnPlayback::PlayNextRecord() {
  if (!recorder_ || !dataReady_.IsSet() || destroyed_ || restartAsked_.load()) return false;
  const long before = replayPosition_;
  if (!recorder_->PlayRecord(replayPosition_, running_)) {
    // A record that cannot be read stops the replay until the next restart. When the writer could not put its
    // records in the file the user is told (after the lock is let go: the box must not hold up the painting).
    NoteWriteFailure();
    Pause(false, false);
    player_->InvalidateDirty();
    return false;
  }
  if (replayPosition_ == 0) {
    replayPosition_ = before;
    // A writer that could not flush has dropped its buffer: the recording ends early here.
    NoteWriteFailure();
    // The end of the recording. A run that records as fast as it can has its next record ready within
    // microseconds: looking for it a moment spares both threads a sleep and a wake-up for every record.
    if (AwaitMore()) return true;
    // Wait for more.
    playedTo_ = before;
    Pause(false, true);
    player_->InvalidateDirty();
    if (progressMark_.exchange(-1) != -1 && window_) {
      const PixelRect strip{0, 0, window_->ClientRect().Width(), kStripHeight};
      window_->Invalidate(&strip);
    }
    // A record that came while the event was being reset is not left waiting for the next one.
    if (!paused_ && recorder_->GetLength() > replayPosition_) dataReady_.Set();
    return false;
  }
  played_.store(played_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  playedTo_.store(replayPosition_, std::memory_order_release);
  // The progress strip moves by whole pixels: it is worked out now and then, not for every record.
  if (++sinceProgress_ >= kRecordsPerBatch || progressMark_.load() < 0) {
    sinceProgress_ = 0;
    const int w = window_ ? window_->ClientRect().Width() : 0;
    const long length = recorder_->GetLength();
    const int mark = length > 0 ? static_cast<int>(static_cast<double>(replayPosition_) / length * (w - 2) + 1) : -1;
    if (mark != progressMark_.exchange(mark) && window_) {
      const PixelRect strip{0, 0, w, kStripHeight};
      window_->Invalidate(&strip);
    }
    if (player_->IsFast()) player_->InvalidateDirty();
  }
  // A run waiting to be let on is woken once the drawing has come close enough.
  if (dataReady_.Waiting() && recorder_->WrittenLength() - replayPosition_ <= kLeadBytes / 2) dataReady_.Nudge();
  return true;
}

void TurnPlayback::WaitUntilDrawn() {
  auto gone = [this] { return Ending() || !threadRunning_.load(); };
  // A replay asked for and not begun yet is waited for too.
  while (!gone()) {
    if (Restarting()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (dataReady_.WaitUntilPlayed([&] { return gone() || Restarting(); }) && !Restarting()) return;
  }
}

void TurnPlayback::WaitForVerifyPlayback(MachineContext* context) {
  if (!dataReady_.IsSet()) return;
  // While the player draws without pausing (the fastest speeds, or fast mode) the run may be ahead of the
  // drawing by a buffer's worth of records, a few milliseconds of drawing: the run thread then does not wait for
  // every record, and nothing on screen changes. At the slower speeds the drawing paces every move.
  const bool ahead = player_ && player_->DrawsWithoutPausing() && recorder_;
  // The drawing's progress is looked at only when the run may have come a lead ahead of where it was last seen.
  if (ahead && recorder_->WrittenLength() - seenPlayed_ <= kLeadBytes) return;
  seenPlayed_ = playedTo_.load();
  if (ahead && recorder_->WrittenLength() - seenPlayed_ <= kLeadBytes) return;
  // Once it waits it lets the drawing come within half of that, so that the two take turns by many records.
  auto enough = [this, ahead] { return ahead && recorder_->WrittenLength() - playedTo_.load() <= kLeadBytes / 2; };
  dataReady_.WaitUntilPlayed(
      [this, context] { return Ending() || !threadRunning_.load() || (context && context->stopCode.load() != 0); },
      enough);
}

void TurnPlayback::WaitWhilePaused(MachineContext* context) {
  while (paused_.load()) {
    if (Ending() || (context && context->stopCode.load() != 0)) return;
    clock_->sleepFor(std::chrono::milliseconds(20));
  }
}

// --- Commands ---

void TurnPlayback::Redraw(bool replay) {
  if (player_) player_->SetFast(true);
  std::lock_guard<std::mutex> g(lock_);
  if (replay) {
    RestartPlayback();
    return;
  }
  Pause(false, false);
  if (recorder_) replayPosition_ = recorder_->GetLength();
  progressMark_ = -1;
  if (ProgramRunning()) Resume();
}

void TurnPlayback::Reset() {
  verifyNc_ = true;
  Pause(true, false);
  if (host_.visible && !host_.visible()) {
    resetPending_ = true;
    return;
  }
  std::lock_guard<std::mutex> g(lock_);
  if (recorder_) recorder_->Reset();
  RestartPlayback();
}

void TurnPlayback::OnShow() {
  if (!resetPending_) return;
  resetPending_ = false;
  std::lock_guard<std::mutex> g(lock_);
  if (recorder_) recorder_->Reset();
  RestartPlayback();
}

void TurnPlayback::Pan(double z, double x, bool absolute) {
  if (!player_) return;
  player_->SetFast(true);
  std::lock_guard<std::mutex> g(lock_);
  TurnVerifySetup& s = player_->Settings();
  double dz = z, dx = x;
  if (!absolute) {
    dz = 0.1 * (s.viewMax[0] - s.viewMin[0]) * z;
    dx = 0.1 * (s.viewMax[1] - s.viewMin[1]) * x;
  }
  s.viewMin = {s.viewMin[0] + dz, s.viewMin[1] + dx};
  s.viewMax = {s.viewMax[0] + dz, s.viewMax[1] + dx};
  if (CViewport* viewport = player_->Viewport())
    viewport->SetWindow({{s.viewMin[0], s.viewMin[1]}, {s.viewMax[0], s.viewMax[1]}});
  RestartPlayback();
}

void TurnPlayback::Center() {
  if (!player_) return;
  const TurnVerifySetup& s = player_->Settings();
  const double stockZ = s.stockOrigin[0] + s.stockDim[0] / 2, stockX = 0;
  const double windowZ = (s.viewMin[0] + s.viewMax[0]) / 2, windowX = (s.viewMin[1] + s.viewMax[1]) / 2;
  Pan(stockZ - windowZ, stockX - windowX, true);
}

void TurnPlayback::Zoom(double factor) {
  if (!player_) return;
  player_->SetFast(true);
  std::lock_guard<std::mutex> g(lock_);
  player_->Zoom(factor);
  RestartPlayback();
}

bool TurnPlayback::CanSpeedUp() const { return player_ && player_->CanSpeedUp(); }
bool TurnPlayback::CanSlowDown() const { return player_ && player_->CanSlowDown(); }
bool TurnPlayback::SpeedUp() { return player_ && player_->SpeedUp(1); }
bool TurnPlayback::SlowDown() { return player_ && player_->SlowDown(1); }

int TurnPlayback::Setup(void* parent) {
  if (ProgramRunning() || !player_) return 0;
  Pause(true, false);
  const int result = player_->SettingsDialog(parent);
  if (result == 0) {
    Resume();
    return 0;
  }
  if (result == 2)
    RestartPlayback();
  else
    Resume();
  SyncSettings(true);
  if (host_.rebuildStock3D) host_.rebuildStock3D();
  return 1;
}

void TurnPlayback::SyncSettings(bool write) {
  if (!player_) return;
  plat::Profile ini(programIni_);
  if (write) {
    std::lock_guard<std::mutex> g(lock_);
    player_->SerializeSettings(ini, kSection, true);
    return;
  }
  {
    std::lock_guard<std::mutex> g(lock_);
    player_->SerializeSettings(ini, kSection, false);
  }
  if (host_.starting && host_.starting()) return;
  RestartPlayback();
}

void TurnPlayback::OnSize(int width, int height) {
  if (!player_ || !recorder_) return;
  bool restart;
  {
    std::lock_guard<std::mutex> g(lock_);
    player_->OnSize(width, height);
    restart = player_->Settings().autoRefresh || replayPosition_ != recorder_->GetLength();
  }
  if (restart) RestartPlayback();
}

void TurnPlayback::OnDestroy() {
  if (destroyed_) return;
  Pause(false, false);
  {
    std::lock_guard<std::mutex> g(lock_);
    destroyed_ = true;
  }
  TurnPlayback* self = this;
  g_turnPlayback.compare_exchange_strong(self, nullptr);
}

// --- Runs ---

void TurnPlayback::HookMotion(MachineContext* c) {
  if (!c || hooked_ || !recorder_ || !player_) return;
  const bool verifyOnly = (c->flags.load() & kFlagVerify) != 0;
  machineRun_ = !verifyOnly;
  InstallTurnMotionHooks(c, this);
  hooked_ = true;
  seenPlayed_ = 0;
  std::lock_guard<std::mutex> g(lock_);
  Pause(false, false);
  pausePerBatch_ = machineRun_ ? kMachineRunPausePerBatch : 0;
  // A verification without a machine never lets its writer wait for the reader: the buffer goes to the file
  // when it is full (the reader takes what is still in the buffer from there).
  recorder_->SetMode(verifyOnly ? CTurnVerifyRecorder::kFlushWhenFull : 0);

  double origin[4] = {0, 0, 0, 0};
  for (int i = 0; i < c->axisCount && i < 4; ++i) origin[i] = c->activeOffset[static_cast<std::size_t>(i)];
  if (machineRun_) {
    double offsets[4] = {0, 0, 0, 0};
    GetToolOffsetVector(c->currentTool.load(), offsets);
    origin[0] -= offsets[0];
    origin[1] -= offsets[1];
  }
  recorder_->SetOrigin(origin);

  TurnVerifySetup& s = player_->Settings();
  double start[4] = {s.initToolPos[0], s.initToolPos[1], 0, 0};
  if (machineRun_) {
    // The drawing starts where the machine stands.
    savedInitToolPos_ = s.initToolPos;
    double machine[4] = {0, 0, 0, 0};
    GetMachinePosition(c, machine);
    for (int i = 0; i < 2 && i < c->axisCount; ++i)
      start[i] = machine[i] - c->activeOffset[static_cast<std::size_t>(i)];
  } else if (c->interpreter) {
    // The simulated machine starts from the settings' initial tool position.
    double point[kMaxAxes] = {0, 0, 0, 0};
    InterpGetPosition(*c->interpreter, point);
    for (int i = 0; i < 3 && i < c->axisCount; ++i) point[i] = origin[i] + start[i];
    InterpSetPosition(*c->interpreter, point);
    InterpSetBlockStart(*c->interpreter, point);
  }
  recorder_->SetPosition(start);
  recorder_->Reset();
  lostTold_ = false;
  RecordToolChange(c->currentTool.load(), recorder_.get());
  RestartPlayback();
}

void TurnPlayback::UnhookMotion() {
  if (!hooked_) return;
  RemoveTurnMotionHooks();
  bool flushed = true;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (machineRun_ && player_) player_->Settings().initToolPos = savedInitToolPos_;
    pausePerBatch_ = 0;
    flushed = recorder_->Flush();
    hooked_ = false;
  }
  // The last moves of the run are not in the recording: said once for the run.
  if (!flushed && !lostTold_.exchange(true)) ShowMessage(kWriteLostText);
}
