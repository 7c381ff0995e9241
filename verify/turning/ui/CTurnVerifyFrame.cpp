#include "verify/turning/ui/CTurnVerifyFrame.h"

#include <QMainWindow>
#include <QMenu>
#include <vector>

#include "core/engine/RunListeners.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandTable.h"
#include "shell/docking/CFloatFrame.h"
#include "verify/turning/ui/CDlgTurnVerSetup.h"
#include "verify/turning/ui/CTurnVerifyView.h"
#include "verify/turning/ui/CTurnVerifyViewParent.h"
#include "verify/turning/ui/TurnVerifyCommands.h"
#include "verify/turning/ui/TurnVerifyPlacement.h"
#include "verify/turning/ui/TurnVerifyStrings.h"

namespace {

constexpr int kTurnLeftDockBar = 59420;

CTurnVerifyFrame* g_turnFrame = nullptr;

// A floating window that would cover one of the operator's floating bars (a lathe layout's panel, Machine Info,
// position window or jog bar) moves clear of them into the program's area.
void KeepClearOfBars(CTurnVerifyFrame& frame) {
  QMainWindow* main = frame.MainFrame();
  if (frame.IsDocked() || !main || !main->centralWidget()) return;
  // The lathe's main window keeps it where it keeps it after a layout: the user's place, or its own beside the
  // program windows.
  if (auto* shellFrame = qobject_cast<CMainFrame*>(main)) {
    shellFrame->KeepLatheVerifyClear();
    return;
  }
  QWidget* central = main->centralWidget();
  const QRect client(central->mapToGlobal(QPoint(0, 0)), central->size());
  // Where each floating frame stands now (the rectangle it was last given may be one it never took).
  auto at = [](const CDockFloat& bar) {
    return bar.FloatingFrame() ? bar.FloatingFrame()->OuterRect() : bar.FloatRect();
  };
  std::vector<QRect> bars;
  for (CDockFloat* bar : main->findChildren<CDockFloat*>())
    if (bar != &frame && !bar->IsDocked() && bar->IsBarVisible()) bars.push_back(at(*bar));
  const QRect wanted = at(frame);
  const QRect placed = PlaceClearOfBars(client, wanted, bars);
  if (placed != wanted) frame.PlaceFloating(placed, true);
}

// The run's listener: every run or verification shows the window when it is hidden and records into it from a
// blank stock; its end takes the hooks out.
void TurnVerifyRunListener(MachineContext* context, int event, const std::string*) {
  CTurnVerifyView* view = g_turnFrame ? g_turnFrame->View() : nullptr;
  if (!view) return;
  if (event == kRunBegins) {
    if (!g_turnFrame->IsBarVisible()) g_turnFrame->ShowBar(true);
    KeepClearOfBars(*g_turnFrame);
    view->HookMotion(context);
  } else if (event == kRunEnded) {
    view->UnhookMotion();
  }
}

}  // namespace

CTurnVerifyFrame::CTurnVerifyFrame(QMainWindow& mainWindow, VerifyEnvironment environment, CommandTable& commands)
    : CDockFloat(TurnVerifyStr(2191), &mainWindow), environment_(std::move(environment)) {
  parent_ = new CTurnVerifyViewParent(environment_, commands, this);
}

CTurnVerifyFrame::~CTurnVerifyFrame() {
  if (g_turnFrame == this) {
    g_turnFrame = nullptr;
    SetVerifyWindowListener(nullptr);
  }
}

CTurnVerifyView* CTurnVerifyFrame::View() const { return parent_ ? parent_->View() : nullptr; }

CTurnVerifyFrame* CTurnVerifyFrame::Create(QMainWindow& mainWindow, VerifyEnvironment environment,
                                           CommandTable& commands, CommandTarget& target) {
  RegisterTurnVerifyStrings();
  InstallTurnVerifySetupSheet();
  auto* frame = new CTurnVerifyFrame(mainWindow, std::move(environment), commands);
  if (!frame->parent_->CreateWindow() || !frame->CDockFloat::Create(frame->parent_, kBarId, 0)) {
    delete frame;
    return nullptr;
  }
  frame->SetHideId(tcmd::Hide);
  frame->DockAt(kTurnLeftDockBar);
  CTurnVerifyView* view = frame->View();
  TurnVerifyAccess access;
  access.runSetup = [view] { view->Setup(); };
  access.visible = [frame] { return frame->IsBarVisible(); };
  access.show = [frame](bool show) { frame->ShowBar(show); };
  InstallTurnVerifyCommands(target, *view, access);
  frame->menu_ = MakeTurnVerifyMenu(commands, frame);
  connect(view, &CTurnVerifyView::menuRequested, frame, [frame](const QPoint& at) { frame->menu_->popup(at); });
  // A right click on the button bar's gaps or the bar's title brings up the same menu.
  frame->SetPopupWindow(view);
  connect(view, &CTurnVerifyView::setupRequested, frame, [access] { access.runSetup(); });
  g_turnFrame = frame;
  // The turning verification follows every run and verification, drawing the part as the machine turns it.
  SetVerifyWindowListener(&TurnVerifyRunListener, VerifyWindowFollows::EveryRun);
  return frame;
}

CTurnVerifyFrame* CTurnVerifyFrame::Create(CMainFrame& frame) {
  CWKAV32App* app = CWKAV32App::Instance();
  if (!app) return nullptr;
  CTurnVerifyFrame* bar =
      Create(frame, VerifyEnvironment::OfApplication(*app), frame.Commands(), frame.FrameTarget());
  if (!bar) return nullptr;
  frame.AddDockingWindow(CMainFrame::Docking::Verify, bar);
  // The window's settings (speed, view) are kept with the frame's own at its close.
  CTurnVerifyView* view = bar->View();
  connect(&frame, &CMainFrame::closed, view, [view] { view->SyncSettings(true); });
  return bar;
}
