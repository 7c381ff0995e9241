#include "cellview/window/CCNC3DView.h"

#include "cellview/window/CellHost.h"

#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/PollSends.h"
#include "cellview/scene/SimReplies.h"

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandIds.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/qt/QtWindowSystem.h"
#include "sim3d/qt/Wy3DSimWidget.h"

namespace {
constexpr int kPushButtonTag = 22, kDoorTag = 18, kSpeedKnobTag = 20, kToggleTags[] = {23, 24};

// The control's "Loading from <layout>..." (in the language of its text file), said as a load begins.
bool IsLoadingText(const std::string& text)
{
    const std::string format = sim3d::AppText("LoadingFrom");
    const std::size_t at = format.find("%s");
    if (at == std::string::npos) return text == format;
    const std::string before = format.substr(0, at), after = format.substr(at + 2);
    return text.size() >= before.size() + after.size() && text.compare(0, before.size(), before) == 0 &&
           text.compare(text.size() - after.size(), after.size(), after) == 0;
}

// A load says nothing as it ends: once it has returned, a loading text still on show gives way to the ready
// text. Whatever was said since (a load that failed says so) stays.
void EndLoadingText(const QString& loading)
{
    CWKAV32App* app = CWKAV32App::Instance();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    if (frame && frame->StatusText() == loading) frame->RestorePrompt();
}

CCNC3DView::PickHandler& ProgramPickHandler()
{
    static CCNC3DView::PickHandler handler;
    return handler;
}
}  // namespace

void CCNC3DView::SetPickHandler(PickHandler handler) { ProgramPickHandler() = std::move(handler); }

CCNC3DView::CCNC3DView(CCNC3DDoc& doc, QWidget* parent) : QWidget(parent), doc_(doc)
{
    setMinimumSize(80, 60);
    setFocusPolicy(Qt::ClickFocus);
}

CCNC3DView::~CCNC3DView()
{
    if (window_ != sim3d::kNoWindow) CellHost::Instance().Unregister(window_);
}

bool CCNC3DView::Create()
{
    if (!control_.Create(QString(), this, kControlId)) {
        ::Operator().MessageBox({"Fail to create 3D", {}, MsgButtons::Ok, MsgIcon::Error, 0});
        return false;
    }
    window_ = sim3d::qtWindowSystem().idOf(this);
    CellHost::Instance().Register(
        window_, {[this](std::string_view text) {
                      // The control's message line ("No Workpiece Found!" after a Send Tool click beside the
                      // stock) goes to the status bar, so that a click that does nothing says why.
                      // The layout's "Peripherals: " summary on loading is the cell's own business.
                      if (text.rfind("LINEMSG ", 0) == 0) {
                          if (text.rfind("LINEMSG Peripherals:", 0) == 0) return;
                          const std::string shown(text.substr(8));
                          ::Operator().SendStatusText(shown);
                          // The load runs to its end before the queued call.
                          if (IsLoadingText(shown))
                              QMetaObject::invokeMethod(
                                  this, [loading = QString::fromStdString(shown)] { EndLoadingText(loading); },
                                  Qt::QueuedConnection);
                          return;
                      }
                      SimReplyRules rules = doc_.Environment().machine == CellMachine::Router ? kRouterReplyRules : SimReplyRules{};
                      rules.surfaceTouch = surfaceTouch && surfaceTouch();
                      rules.placement = doc_.PlacingMachine();
                      // The lathe's control finds the stopped tool in the stock also on the way out of it (after a
                      // restart the stock stands whole round the tool a stopped run left in its cut).
                      if (LatheScene* lathe = doc_.Lathe(); lathe && text.rfind("IMPACTSETJOINT ", 0) == 0)
                          rules.leavesStock = !lathe->DeliveredMoveGoesIntoStock();
                      const SimReplyEffect effect = HandleSimReply(GetMachineContext(), text, rules);
                      if (effect == SimReplyEffect::Touched && toolTouched) toolTouched();
                      if (rules.leavesStock) ResendPollPosition();
                  },
                  [this](std::uint32_t message, std::intptr_t wParam, std::intptr_t) {
                      if (message == sim3d::kWmSimObjectPicked) OnObjectPicked(int(wParam));
                  }});
    return true;
}

void CCNC3DView::OnObjectPicked(int tag)
{
    if (ProgramPickHandler()) {
        ProgramPickHandler()(*this, tag);
        return;
    }
    if (GetControllerType() != 3) return;
    if (tag == kPushButtonTag && sendCommand) sendCommand(cmd::InputToggle);
    if (tag == kDoorTag && sendCommand) sendCommand(cmd::InputToggle + 1);
    if (tag == kSpeedKnobTag) doc_.EditSpindleSpeed();
    for (int toggle : kToggleTags)
        if (tag == toggle) doc_.ClickToggle();
}

void CCNC3DView::Render()
{
    if (sim3d::Wy3DSimWidget* w = control_.Widget()) {
        w->setGeometry(rect());
        w->RenderView(nullptr);
    }
}

void CCNC3DView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Render();
}

void CCNC3DView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Render();
}
