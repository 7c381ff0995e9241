/*
 * Replays recorded moves into a window through a solid or a centre-line player, on a playback
 * thread of its own. Requests for a replay are queued to the window's thread, where Replay loads
 * settings, setup and first tool into the player and then signals that data is ready; PlaybackLoop
 * wakes and reads records in batches. The window's lock keeps the batches apart from changes of
 * settings, player and position. Drawing goes the other way: Invalidate gathers areas from either
 * thread, and paintEvent lets the player draw them. Create must succeed before anything can play.
 */
#include "verify/mill/ui/CVerifyView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "platform/NamedEvent.h"
#include "platform/Profile.h"
#include "verify/mill/CSolidPlayer.h"
#include "verify/mill/MotionRecordingHooks.h"
#include "verify/mill/qt/CCenterLinePlayer.h"
#include "verify/mill/qt/PaintPixels.h"
#include "verify/ui/VerifyStrings.h"

namespace {

// Set by the constructor and cleared by the destructor, if it still names the view being
// destroyed.
std::atomic<CVerifyView*> g_current{nullptr};
// Message 2190 is shown once in a session.
std::atomic<bool> g_engineMessageShown{false};

constexpr int kFrameMs = 16;     // repaints gathered into one a frame
constexpr int kStripHeight = 2;  // the progress strip along the top
// Records played under one hold of the window's lock; a run shown on the machine pauses after each batch.
constexpr int kBatchRecords = 32;

void ShowBox(const QString& text, MsgIcon icon = MsgIcon::Error) {
  MessageBoxRequest box;
  box.text = text.toStdString();
  box.icon = icon;
  Operator().MessageBox(box);
}

}  // namespace

CVerifyView::CVerifyView(VerifyEnvironment environment, QWidget* parent)
    : CDockFloatWnd(parent), environment_(std::move(environment)), playbackEnded_(std::make_shared<plat::Event>()) {
  RegisterVerifyStrings();
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(50, 50);
  flushTimer_ = new QTimer(this);
  flushTimer_->setSingleShot(true);
  connect(flushTimer_, &QTimer::timeout, this, &CVerifyView::FlushInvalid);
  // There is no recorder yet, so this reads the settings without starting a replay.
  SyncSettings(false);
  g_current = this;
}

CVerifyView::~CVerifyView() {
  SetPauseFlag(false);
  ResetDataReady();
  // The thread must be stopped and joined before player and recorder go, since it reads records
  // through both. The recorder is then parted from the player before the player is destroyed.
  stopPlayback_.set();
  if (playback_.joinable()) playback_.join();
  {
    std::lock_guard<std::mutex> g(Lock());
    if (recorder_) recorder_->SetPlayer(nullptr);
  }
  if (MotionHandlersHooked()) UnhookMotionHandlers(this);
  SetRecorder(nullptr);
  player_.reset();
  recorder_.reset();
  CVerifyView* self = this;
  // Clears the pointer only if it is still this view; a view made later keeps its place.
  g_current.compare_exchange_strong(self, nullptr);
}

CVerifyView* CVerifyView::Current() { return g_current.load(); }

bool CVerifyView::Create() {
  width_ = width(), height_ = height();
  // The recorder comes before SwitchPlayer, which installs a player only when there is one to
  // attach it to.
  recorder_ = std::make_unique<CFileRecorderTS>(this, (environment_.dataFolder / "VERIFY.NCP").string(), true);
  SetRecorder(recorder_.get());
  if (!SwitchPlayer(Settings().playerType)) {
    ShowBox(VerifyStr(2192));
    SetRecorder(nullptr);
    recorder_.reset();
    return false;
  }
  // The event is shared and not reached through the view, so the registered wait can still use it
  // after the view is gone.
  auto ended = playbackEnded_;
  playback_ = std::thread([this, ended] {
    PlaybackLoop();
    ended->set();
  });
  if (environment_.registerWorker)
    environment_.registerWorker([ended](std::chrono::steady_clock::time_point deadline) {
      // A deadline already past becomes a wait of zero instead of a negative one.
      const auto left = deadline - std::chrono::steady_clock::now();
      return ended->wait(std::chrono::duration_cast<plat::Duration>(std::max(left, left.zero())));
    });
  return true;
}

CVerifyPlayer* CVerifyView::GetPlayer() const { return recorder_ ? recorder_->GetPlayer() : nullptr; }

VerifySetupPlayer& CVerifyView::ActiveSetup() {
  if (activeType_ == kSolid) return solidSetup_;
  return clineSetup_;
}

// --- Replays ---

void CVerifyView::RestartPlayback() {
  CVerifyWindow::RestartPlayback();
  // Several requests before the queue runs make one Replay. Being queued, it takes the lock later,
  // so callers may hold the lock here.
  if (!replayQueued_.exchange(true)) QMetaObject::invokeMethod(this, &CVerifyView::Replay, Qt::QueuedConnection);
}

void CVerifyView::Replay() {
  if (!replayQueued_.exchange(false)) return;  // a later ask was served already
  if (!recorder_ || !GetPlayer()) return;
  int result;
  bool solidFailed = false;
  CSolidPlayer::Failure failure = CSolidPlayer::Failure::kNone;
  {
    std::lock_guard<std::mutex> g(Lock());
    CVerifyPlayer* player = GetPlayer();
    // The playback returns to the start of the recording, with the tool at its set-up position,
    // before the player is reset.
    playbackPosition_ = recorder_->StartPosition();
    for (int i = 0; i < 3; ++i) playbackPoint_[i] = Settings().initToolPos[static_cast<std::size_t>(i)];
    player->SetSetup(Settings());
    if (activeType_ == kSolid) {
      static_cast<VerifySetupPlayer&>(player->GetPlayerSetup()) = solidSetup_;
    } else {
      static_cast<VerifySetupCLine&>(player->GetPlayerSetup()) = clineSetup_;
    }
    const VerifyTool tool = RecordedTool(0);
    player->SetTool(0, 0, tool.shape, tool.diameter, tool.length, tool.cornerRadius, tool.tipAngle);
    // Data is signalled only after a successful Reset, so the thread does not play into a player
    // that failed to start.
    SetPauseFlag(false);
    progressMark_ = -1;
    result = player->Reset(this);
    if (result) {
      SignalDataReady();
    } else if (activeType_ == kSolid) {
      solidFailed = true;
      // Read while the lock is held and the solid player still exists; the fallback below destroys
      // it.
      failure = static_cast<CSolidPlayer*>(player)->LastFailure();
    }
  }
  // Messages only once the lock is given back: the playback must not wait on them.
  if (solidFailed) {
    // The fallback takes the lock itself, and a std::mutex cannot be locked twice by one thread.
    FallBackToCenterLine(failure == CSolidPlayer::Failure::kEngineMissing ||
                         failure == CSolidPlayer::Failure::kViewNotOpened);
  } else if (!result) {
    ShowBox(VerifyStr(2165));
  }
  emit replayed();
}

void CVerifyView::FallBackToCenterLine(bool engineFailed) {
  // The stored player type is left as it was; only the active type becomes centre line.
  // SwitchPlayer compares both, so a new request for the solid player is not taken as already met.
  solidUnavailable_ = true;
  if (!engineFailed)
    ShowBox(VerifyStr(2165));
  else if (!g_engineMessageShown.exchange(true))
    ShowBox(VerifyStr(2190));
  SetPauseFlag(true);
  ResetDataReady();
  {
    std::lock_guard<std::mutex> g(Lock());
    InstallPlayer(kCenterLine);
  }
  RestartPlayback();
}

void CVerifyView::Redraw(bool replay) {
  // A replay starts the recording again. Otherwise the position jumps to the recording's end, and
  // the thread is woken only if a program is running and may add records.
  if (replay) {
    std::lock_guard<std::mutex> g(Lock());
    RestartPlayback();
    return;
  }
  std::lock_guard<std::mutex> g(Lock());
  SetPauseFlag(false);
  ResetDataReady();
  if (recorder_) playbackPosition_ = recorder_->GetLength();
  MachineContext* context = GetMachineContext();
  if (context && (context->flags.load() & kFlagRunning)) SignalDataReady();
}

void CVerifyView::ResetStock() {
  SetPauseFlag(true);
  ResetDataReady();
  if (!isVisible()) {
    // A hidden window puts the reset off until showEvent carries it out.
    resetPending_ = true;
    return;
  }
  std::lock_guard<std::mutex> g(Lock());
  if (recorder_) recorder_->Reset();
  RestartPlayback();
}

long CVerifyView::PlaybackPosition() {
  std::lock_guard<std::mutex> g(Lock());
  return playbackPosition_;
}

// --- Players ---

bool CVerifyView::InstallPlayer(int type) {
  // The caller holds the lock and has made sure that there is a recorder.
  std::unique_ptr<CVerifyPlayer> player;
  if (type == kSolid)
    player = std::make_unique<CSolidPlayer>(environment_.dataFolder);
  else
    player = std::make_unique<CCenterLinePlayer>();
  if (!player) return false;
  // The recorder is given the new player before the old one is destroyed, so it does not point to
  // a dead player in between.
  recorder_->SetPlayer(player.get());
  player_ = std::move(player);  // the old player goes (a solid one closes its view)
  activeType_ = type == kSolid ? kSolid : kCenterLine;
  return true;
}

bool CVerifyView::SwitchPlayer(int type) {
  const int wanted = type == kSolid ? kSolid : kCenterLine;
  if (Settings().playerType == type && player_ && activeType_ == wanted) return true;
  // Pausing before asking for the lock ends a batch early, so the wait for it is shorter.
  SetPauseFlag(true);
  ResetDataReady();
  std::lock_guard<std::mutex> g(Lock());
  if (recorder_) {
    if (!InstallPlayer(wanted)) return false;
    // Asked for again, the solid engine gets another chance.
    if (wanted == kSolid) solidUnavailable_ = false;
  }
  // The setting keeps the type as asked for, while activeType_ is narrowed to one of the two
  // players.
  Settings().playerType = type;
  if (recorder_) RestartPlayback();
  return true;
}

// --- Settings ---

void CVerifyView::SyncSettings(bool write) {
  plat::Profile ini(environment_.programIni);
  if (write) {
    std::lock_guard<std::mutex> g(Lock());
    Settings().Write(ini);
    clineSetup_.Write(ini);
    solidSetup_.Write(ini);
    return;
  }
  const int before = Settings().playerType;
  {
    std::lock_guard<std::mutex> g(Lock());
    Settings().Read(ini);
    clineSetup_.Read(ini);
    solidSetup_.Read(ini);
    speedIndex_ = Settings().speedIndex;
  }
  // At program start, or before Create has made the recorder, reading the settings is enough.
  const bool starting = environment_.starting && environment_.starting();
  if (starting || !recorder_) return;
  if (Settings().playerType != before) {
    const int stored = Settings().playerType;
    // The old type is put back so that SwitchPlayer records the new one itself, after its player
    // is installed.
    Settings().playerType = before;
    SwitchPlayer(stored);
  }
  RestartPlayback();
}

void CVerifyView::ApplySetup(int playerType, bool replay) {
  {
    std::lock_guard<std::mutex> g(Lock());
    VerifySettings& s = Settings();
    const VerifySettings::Vec3 origin = s.viewOrigin;
    const int type = s.playerType;
    const plat::Profile ini(environment_.programIni);
    s.Read(ini);
    clineSetup_.Read(ini);
    solidSetup_.Read(ini);
    // The origin belongs to this window's size, not to the file, and twice its first value is the
    // width used for the scale. An origin of 300, a relative zoom of 0.5 and a stock length of 100
    // give 600 * 0.5 / 100 = 3.
    s.viewOrigin = origin;
    s.playerType = type;
    speedIndex_ = s.speedIndex;
    // A stock without length keeps the scale it had.
    if (s.stockDim[0] > 0) s.viewScale = 2 * origin[0] * s.viewScaleRelative / s.stockDim[0];
  }
  if (replay) {
    // The lock was given back at the end of the block above, because SwitchPlayer takes it again.
    SwitchPlayer(playerType);
    RestartPlayback();
    return;
  }
  std::lock_guard<std::mutex> g(Lock());
  if (CVerifyPlayer* player = GetPlayer()) {
    player->SetSetup(Settings());
    if (activeType_ == kSolid)
      static_cast<VerifySetupPlayer&>(player->GetPlayerSetup()) = solidSetup_;
    else
      static_cast<VerifySetupCLine&>(player->GetPlayerSetup()) = clineSetup_;
  }
  SignalDataReady();
}

void CVerifyView::Rotate(double tilt, double rotation) {
  bool changed = false;
  {
    std::lock_guard<std::mutex> g(Lock());
    VerifySettings& s = Settings();
    // The tilt stops at 0 and 180, and a tilt already at its stop counts as no change: nothing is
    // written or replayed.
    const double newTilt = std::clamp(s.viewPhi - tilt, 0.0, 180.0);
    changed = newTilt != s.viewPhi;
    s.viewPhi = newTilt;
    if (rotation != 0) {
      // The angle goes round: from 10, a rotation of 30 gives 340.
      s.viewTheta = std::fmod(s.viewTheta - rotation + 360, 360.0);
      changed = true;
    }
    if (changed) {
      plat::Profile ini(environment_.programIni);
      s.Write(ini);
    }
  }
  // Redraw takes the lock, so it is called outside the block.
  if (changed) Redraw(true);
}

void CVerifyView::Zoom(double factor) {
  {
    std::lock_guard<std::mutex> g(Lock());
    // Both scales change by the same factor, so fitting the view to a new window size later keeps
    // this zoom.
    Settings().viewScale *= factor;
    Settings().viewScaleRelative *= factor;
    plat::Profile ini(environment_.programIni);
    Settings().Write(ini);
  }
  Redraw(true);
}

void CVerifyView::ChangeSpeed(int step) {
  std::lock_guard<std::mutex> g(Lock());
  int& index = Settings().speedIndex;
  // The index stays within 0 and 12: from 11, a step of 3 gives 12.
  index = step > 0 ? std::min(index + step, 12) : std::max(index + step, 0);
  // This atomic copy lets VerifyMoveDelay read the speed without taking the lock.
  speedIndex_ = index;
}

void CVerifyView::FitViewToWindow() {
  // The caller holds the lock, as resizeEvent does.
  VerifySettings& s = Settings();
  s.viewOrigin[0] = width() / 2.0;
  s.viewOrigin[1] = height() / 2.0;
  // A stock without length keeps the scale it had.
  if (s.stockDim[0] > 0) s.viewScale = width() * s.viewScaleRelative / s.stockDim[0];
}

// --- The window ---

VerifyRect CVerifyView::ClientRect() const { return {0, 0, width_.load(), height_.load()}; }

void CVerifyView::Invalidate(const VerifyRect* rect) {
  const QRect r = rect ? QRect(rect->left, rect->top, rect->Width(), rect->Height())
                       : QRect(0, 0, width_.load(), height_.load());
  {
    std::lock_guard<std::mutex> g(invalidLock_);
    // Areas are joined under a lock of their own, and one flush is queued for however many arrive.
    // After a paint of 10 ms the timer waits 40 ms; after one of 2 ms it waits the 16 ms minimum.
    invalid_ = invalid_.united(r);
  }
  // A frame's time at least, and four times what the last paint took:
  // drawing a large change never takes over from the playback.
  if (!flushQueued_.exchange(true))
    QMetaObject::invokeMethod(
        this, [this] { if (!flushTimer_->isActive()) flushTimer_->start(std::max(kFrameMs, 4 * paintMs_)); },
        Qt::QueuedConnection);
}

void CVerifyView::FlushInvalid() {
  QRect r;
  {
    std::lock_guard<std::mutex> g(invalidLock_);
    r = invalid_;
    invalid_ = QRect();
    // Cleared under the same lock that empties the area: an area added afterwards finds the flag
    // down and queues a new flush, so none is left waiting.
    flushQueued_ = false;
  }
  if (!r.isEmpty()) update(r);
}

QPaintDevice* CVerifyView::PaintDevice(VerifyRect* region) {
  if (!painting_) return nullptr;
  // QRect's right and bottom name the last pixel inside, so one is added: a region 100 wide from 0
  // ends at 100. The device is handed out only while paintEvent runs.
  if (region) *region = {paintRegion_.left(), paintRegion_.top(), paintRegion_.right() + 1, paintRegion_.bottom() + 1};
  return this;
}

void CVerifyView::PaintPixels(const std::uint32_t* pixels, int width, int height, int stride) {
  if (!painting_) return;
  const VerifyRect region{paintRegion_.left(), paintRegion_.top(), paintRegion_.right() + 1,
                          paintRegion_.bottom() + 1};
  PaintPixelsOn(this, region, pixels, width, height, stride);
}

void CVerifyView::SetMachineRunPlayback(bool on) { pausePerBatch_ = on ? 20 : 0; }

void CVerifyView::VerifyMoveDelay() {
  const int ms = VerifySpeedDelayMs(speedIndex_.load());
  if (ms > 0) Clock().sleepFor(std::chrono::milliseconds(ms));
}

void CVerifyView::paintEvent(QPaintEvent* event) {
  if (!isVisible()) return;
  {
    QPainter painter(this);
    // The inner block ends this painter before the player draws, as a widget takes one active
    // painter at a time.
    painter.fillRect(event->rect(), BackgroundColour());
  }
  paintRegion_ = event->rect();
  painting_ = true;
  const auto start = std::chrono::steady_clock::now();
  // The player draws back into this window through PaintDevice or PaintPixels, which refuse
  // outside this span.
  if (CVerifyPlayer* player = GetPlayer()) player->Paint();
  paintMs_ = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  painting_ = false;
  // The progress strip: black as far as the playback has come.
  if (event->rect().top() < kStripHeight) {
    // Drawn after the player, so its picture does not cover the strip.
    QPainter painter(this);
    const int mark = progressMark_.load();
    painter.fillRect(0, 0, width(), kStripHeight, BackgroundColour());
    if (mark >= 0) painter.fillRect(0, 0, mark + 1, kStripHeight, Qt::black);
  }
}

void CVerifyView::resizeEvent(QResizeEvent* event) {
  CDockFloatWnd::resizeEvent(event);
  width_ = width(), height_ = height();
  if (window()->isMinimized()) return;
  // Asked for before the view is fitted, but the replay is queued to this same thread and so runs
  // with the fitted view.
  if (recorder_ && ActiveSetup().autoRefresh) RestartPlayback();
  std::lock_guard<std::mutex> g(Lock());
  FitViewToWindow();
}

void CVerifyView::showEvent(QShowEvent* event) {
  CDockFloatWnd::showEvent(event);
  if (!resetPending_) return;
  resetPending_ = false;
  std::lock_guard<std::mutex> g(Lock());
  if (recorder_) recorder_->Reset();
  RestartPlayback();
}

void CVerifyView::changeEvent(QEvent* event) {
  CDockFloatWnd::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) update();
}

void CVerifyView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit setupRequested();
}

void CVerifyView::contextMenuEvent(QContextMenuEvent* event) { emit menuRequested(event->globalPos()); }

int CVerifyView::ToolIdAt(const QPoint&) const { return 32860; }

// --- The playback thread ---

void CVerifyView::PlaybackLoop() {
  const std::shared_ptr<plat::Event> exit = plat::appExitEvent();
  int played = 0;  // records since the last pause
  for (;;) {
    const int woken = plat::Event::waitAny({exit.get(), &stopPlayback_, &DataReadyEvent()});
    if (woken == 0) {
      // The program ends: a run thread waiting for room in the recording must not hang.
      if (recorder_) recorder_->RequestStop();
      return;
    }
    if (woken == 1) return;
    if (woken != 2) continue;
    bool lost = false;
    {
      // A batch of records a pass: taking the locks and waking for every record cost a fast replay more than
      // the cuts. A restart asked meanwhile raises the pause flag, which ends the batch at once (the flag may
      // be up already: a set-up sheet left with Cancel lets the playback go on without clearing it).
      std::lock_guard<std::mutex> g(Lock());
      // Tested again under the lock, since the data may have been withdrawn between waking and
      // locking.
      if (!recorder_ || !IsVerifyDataPending()) continue;
      const bool pausedBefore = PauseFlag();
      bool finished = false, failed = false;
      int k = 0;
      for (; k < kBatchRecords && !finished && !failed && (pausedBefore || !PauseFlag()); ++k) {
        const long before = playbackPosition_;
        if (!recorder_->ReadVerifyRecord(playbackPosition_, playbackPoint_)) {
          SetPauseFlag(false);
          ResetDataReady();
          lost = recorder_->WriteFailed();
          failed = true;
        } else if (playbackPosition_ == 0) {
          // A position of 0 after a good read marks the end of the recording. The earlier position
          // is put back, so records added later play on from there.
          playbackPosition_ = before;
          SetPauseFlag(false);
          ResetDataReady();
          finished = true;
        }
      }
      played += k;
      // The strip moves by whole pixels: it is worked out once a batch, not for every record; at the end it
      // goes back to background, and a record that could not be read leaves it where it was.
      if (!failed) {
        // With a width of 202 and position 500 of 1000, the mark is 0.5 * 200 + 1 = 101. A mark of
        // -1 draws no black at all.
        const int w = width_.load();
        int mark = -1;
        if (!finished) {
          const long length = recorder_->GetLength();
          mark = length > 0 ? static_cast<int>(static_cast<double>(playbackPosition_) / length * (w - 2) + 1) : -1;
        }
        if (mark != progressMark_.exchange(mark)) {
          const VerifyRect strip{0, 0, w, kStripHeight};
          Invalidate(&strip);
        }
      }
    }
    if (lost)
      QMetaObject::invokeMethod(
          this,
          [] {
            ShowBox("The recorded moves could not be written (the disk may be full).\n"
                    "The verification stops showing them here.",
                    MsgIcon::Warning);
          },
          Qt::QueuedConnection);
    // The lock is free by now, so the window can use the pause. The count carries over between
    // passes, so short batches of 20 and 12 records also add up to one pause.
    if (played >= kBatchRecords) {
      played = 0;
      if (const int ms = pausePerBatch_.load(); ms > 0) Clock().sleepFor(std::chrono::milliseconds(ms));
    }
  }
}
