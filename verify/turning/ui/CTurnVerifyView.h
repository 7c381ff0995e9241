#pragma once
// CTurnVerifyView: the lathes' verification window's drawing window. It puts the turning verification's
// playback (verify/turning/TurnPlayback.h: the recording "VERIFY.NCP" in the data folder, the solid player and the
// playback thread) on a window: it paints the player's picture with a progress strip along its top, tells the
// playback the window's size and showing, runs its replays on this window's thread, and offers its commands.
//
// Threads: the user-interface thread (commands, painting, replays, settings), the run thread (the recording
// hooks) and the playback thread (draws under the playback lock). What the playback changes reaches the screen
// through Invalidate, gathered into at most one repaint a frame.

#include <QImage>
#include <QRect>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "shell/docking/CDockFloatWnd.h"
#include "verify/turning/TurnPlayback.h"
#include "verify/ui/VerifyEnvironment.h"

struct MachineContext;

class CTurnVerifyView : public CDockFloatWnd, public TurnDrawWindow {
  Q_OBJECT
 public:
  explicit CTurnVerifyView(VerifyEnvironment environment, QWidget* parent = nullptr);
  ~CTurnVerifyView() override;

  // The recorder, the player with the "Verify" settings and the playback thread; false, after "Error
  // initializing verify player", when the player cannot be made.
  bool Create();
  // The lathes' verification window of the program (null when there is none).
  static CTurnVerifyView* Current();
  // What the view does after an accepted set-up: the 3D cell's stock is built again (the cell's own, none
  // until the lathe cell is there).
  static void SetStockRebuild(std::function<void()> rebuild);

  TurnPlayback& Playback() { return playback_; }
  const VerifyEnvironment& Environment() const { return environment_; }
  // The settings sheet: 1 when it ran and was accepted, 0 when refused (a program runs) or cancelled.
  int Setup();
  // 1 writes the settings ("Verify"), 0 reads them again (then replays).
  void SyncSettings(bool write) { playback_.SyncSettings(write); }
  // Around every run and verification (the run's listener).
  void HookMotion(MachineContext* context) { playback_.HookMotion(context); }
  void UnhookMotion() { playback_.UnhookMotion(); }

  // TurnDrawWindow.
  PixelRect ClientRect() const override;
  void Invalidate(const PixelRect* rect) override;

 signals:
  // Double click: the set-up sheet; right button: the "Verify" menu.
  void setupRequested();
  void menuRequested(const QPoint& globalPosition);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The whole face is one area with its tip and prompt.
  int ToolIdAt(const QPoint& point) const override;

 private:
  void FlushInvalid();

  VerifyEnvironment environment_;
  TurnPlayback playback_;
  std::atomic<int> width_{0}, height_{0};
  // What the player paints on: the window's size.
  std::unique_ptr<PixelCanvas> canvas_;
  // Repaints gathered from any thread.
  std::mutex invalidLock_;
  QRect invalid_;
  std::atomic<bool> flushQueued_{false};
  QTimer* flushTimer_ = nullptr;
  bool created_ = false;
};
