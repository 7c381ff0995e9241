#include "verify/mill/ui/CVerifyFrame.h"

#include <QMainWindow>
#include <QMenu>

#include "core/engine/RunListeners.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandTable.h"
#include "verify/mill/MotionRecordingHooks.h"
#include "verify/mill/ui/CVerifyView.h"
#include "verify/mill/ui/CVerifyViewParent.h"
#include "verify/mill/ui/RunVerifySetup.h"
#include "verify/mill/ui/VerifyCommands.h"
#include "verify/ui/VerifyStrings.h"

namespace {

constexpr int kLeftDockBar = 59420;

CVerifyFrame* g_frame = nullptr;

// The run's listener: a run that verifies, or records while running, opens the
// window when it is hidden and records into it; its end takes the hooks out.
void VerifyRunListener(MachineContext*, int event, const std::string*) {
  CVerifyView* view = CVerifyView::Current();
  if (!view || !g_frame) return;
  if (event == kRunBegins) {
    if (!g_frame->IsBarVisible()) g_frame->ShowBar(true);
    HookMotionHandlers(view);
  } else if (event == kRunEnded) {
    UnhookMotionHandlers(view);
  }
}

}  // namespace

CVerifyFrame::CVerifyFrame(QMainWindow& mainWindow, VerifyEnvironment environment, CommandTable& commands)
    : CDockFloat(VerifyStr(2191), &mainWindow), environment_(std::move(environment)) {
  parent_ = new CVerifyViewParent(environment_, commands, this);
}

CVerifyFrame::~CVerifyFrame() {
  if (g_frame == this) {
    g_frame = nullptr;
    SetVerifyWindowListener(nullptr);
  }
}

CVerifyView* CVerifyFrame::View() const { return parent_ ? parent_->View() : nullptr; }

CVerifyFrame* CVerifyFrame::Create(QMainWindow& mainWindow, VerifyEnvironment environment, CommandTable& commands,
                                   CommandTarget& target) {
  RegisterVerifyStrings();
  auto* frame = new CVerifyFrame(mainWindow, environment, commands);
  if (!frame->parent_->CreateWindow() || !frame->CDockFloat::Create(frame->parent_, kBarId, 0)) {
    delete frame;
    return nullptr;
  }
  frame->SetHideId(vcmd::Hide);
  frame->DockAt(kLeftDockBar);
  CVerifyView* view = frame->View();
  VerifyWindowAccess access;
  access.runSetup = [view, &mainWindow] { RunVerifySetup(view, view->Environment(), &mainWindow); };
  access.visible = [frame] { return frame->IsBarVisible(); };
  access.show = [frame](bool show) { frame->ShowBar(show); };
  InstallVerifyCommands(target, *view, access);
  frame->menu_ = MakeVerifyMenu(commands, frame);
  connect(view, &CVerifyView::menuRequested, frame, [frame](const QPoint& at) { frame->menu_->popup(at); });
  // A right click on the button bar's gaps or the bar's title brings up the same menu.
  frame->SetPopupWindow(view);
  connect(view, &CVerifyView::setupRequested, frame, [access] { access.runSetup(); });
  g_frame = frame;
  SetVerifyWindowListener(&VerifyRunListener);
  return frame;
}

CVerifyFrame* CVerifyFrame::Create(CMainFrame& frame) {
  CWKAV32App* app = CWKAV32App::Instance();
  if (!app) return nullptr;
  CVerifyFrame* bar = Create(frame, VerifyEnvironment::OfApplication(*app), frame.Commands(), frame.FrameTarget());
  if (!bar) return nullptr;
  frame.AddDockingWindow(CMainFrame::Docking::Verify, bar);
  // The window's settings (speed, player, view) are kept with the frame's own at its close.
  CVerifyView* view = bar->View();
  connect(&frame, &CMainFrame::closed, view, [view] { view->SyncSettings(true); });
  return bar;
}
