#pragma once
// CVerifyView: the verification window's client. It owns the verification
// settings, the recording ("VERIFY.NCP" in the data folder, written by the
// run's recording hooks), the player that draws it (solid or centre line) and
// the playback thread that hands the player one record after another; it
// replays, stops a replay, empties the recording, switches players, turns,
// tilts and zooms the view, and paints the player's picture with a progress
// strip along its top.
//
// Threads: the user-interface thread (commands, painting, replays, settings),
// the run thread (the hooks write records and wake the playback) and the
// playback thread (reads and draws under the window's lock). The playback never
// touches the widget: what it changes reaches the screen through Invalidate,
// gathered into at most one repaint a frame.
//
// When the solid engine is missing or does not open, the window shows the
// centre line for the rest of the session instead (message 2190 once); the
// stored player type stays as the operator chose it.

#include <QRect>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Event.h"
#include "shell/docking/CDockFloatWnd.h"
#include "verify/mill/CFileRecorderTS.h"
#include "verify/mill/CVerifyPlayer.h"
#include "verify/mill/CVerifyWindow.h"
#include "verify/mill/VerifySetupPlayer.h"
#include "verify/ui/VerifyEnvironment.h"

class CVerifyView : public CDockFloatWnd, public CVerifyWindow {
  Q_OBJECT
 public:
  enum PlayerType { kSolid = 1, kCenterLine = 2 };
  static QColor BackgroundColour() { return QColor(64, 128, 128); }

  // Reads the settings ("Verify", "VerifyCLine", "VerifySolid").
  explicit CVerifyView(VerifyEnvironment environment, QWidget* parent = nullptr);
  ~CVerifyView() override;

  // The window's creation: the recorder, the player of the settings' type and
  // the playback thread. False, after "Error initializing verify player", when
  // the player cannot be made.
  bool Create();
  // The verification window of the program (null when there is none).
  static CVerifyView* Current();

  CVerifyPlayer* GetPlayer() const;
  // The player on screen: 1 solid, 2 centre line (the stored type may say
  // solid while the solid engine is unavailable).
  int ActivePlayerType() const { return activeType_; }
  const VerifySetupCLine& CLineSetup() const { return clineSetup_; }
  const VerifySetupSolid& SolidSetup() const { return solidSetup_; }
  const VerifyEnvironment& Environment() const { return environment_; }

  // Asks for a replay from the start (gathered: one replay for many asks).
  void RestartPlayback() override;
  // 1: replay; 0: jump to the end of the recording (new records go on playing
  // while a program runs).
  void Redraw(bool replay);
  // Empties the recording for a blank stock (when next shown, while hidden).
  void ResetStock();
  // Switches to the player of the type (1 solid, anything else the centre
  // line) and replays; the type is stored in the settings.
  bool SwitchPlayer(int type);
  // 1 writes the three settings sections, 0 reads them (then switches the
  // player when the stored type changed, unless the program is starting, and
  // replays).
  void SyncSettings(bool write);
  // The tilt goes down by tilt (held within 0..180), the rotation by rotation
  // (within 0..360); written and replayed when anything changed.
  void Rotate(double tilt, double rotation);
  void Zoom(double factor);
  // The playback speed index plus one (at most 12) or minus one (at least 0).
  void ChangeSpeed(int step);
  // Gives the settings a view origin and scale of this window.
  void FitViewToWindow();
  // After the set-up sheet's OK: the settings are read again (keeping this
  // window's view origin and the player in use, the scale from the window's
  // width); with a replay the sheet's player type is switched to and the
  // recording replayed, else the player takes the new settings and goes on.
  void ApplySetup(int playerType, bool replay);
  bool Redrawing() const { return IsVerifyDataPending(); }
  // The progress strip's mark (-1: the strip is all background).
  int ProgressMark() const { return progressMark_.load(); }
  // True while a replay waits to be done.
  bool ReplayQueued() const { return replayQueued_.load(); }
  // Where the playback has come in the recording (bytes).
  long PlaybackPosition();

  // CVerifyWindow.
  VerifyRect ClientRect() const override;
  void Invalidate(const VerifyRect* rect) override;
  QPaintDevice* PaintDevice(VerifyRect* region) override;
  void PaintPixels(const std::uint32_t* pixels, int width, int height, int stride) override;
  void SetMachineRunPlayback(bool on) override;
  void VerifyMoveDelay() override;

 signals:
  // Double click: the set-up sheet; right button: the "Verify" menu.
  void setupRequested();
  void menuRequested(const QPoint& globalPosition);
  // A replay is done (for those who wait for the window).
  void replayed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // The whole face is one area with its tip and prompt.
  int ToolIdAt(const QPoint& point) const override;

 private:
  void Replay();
  void PlaybackLoop();
  void FlushInvalid();
  bool InstallPlayer(int type);
  void FallBackToCenterLine(bool tellTheOperator);
  VerifySetupPlayer& ActiveSetup();

  VerifyEnvironment environment_;
  std::unique_ptr<CFileRecorderTS> recorder_;
  std::unique_ptr<CVerifyPlayer> player_;
  int activeType_ = kCenterLine;
  bool solidUnavailable_ = false;  // for this session
  VerifySetupCLine clineSetup_;
  VerifySetupSolid solidSetup_;
  long playbackPosition_ = 0;
  double playbackPoint_[3] = {0, 0, 0};
  bool resetPending_ = false;
  std::atomic<int> speedIndex_{5};
  std::atomic<int> pausePerBatch_{0};
  std::atomic<int> width_{0}, height_{0};
  std::atomic<int> progressMark_{-1};
  std::atomic<bool> replayQueued_{false};

  // Repaints gathered from any thread.
  std::mutex invalidLock_;
  QRect invalid_;
  std::atomic<bool> flushQueued_{false};
  QTimer* flushTimer_;
  int paintMs_ = 0;  // how long the last paint took
  // While painting: the region the players paint.
  QRect paintRegion_;
  bool painting_ = false;

  std::thread playback_;
  plat::Event stopPlayback_{plat::Event::Reset::Manual};
  std::shared_ptr<plat::Event> playbackEnded_;
};
