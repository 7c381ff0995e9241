#include "dialogs/wizards/CWizToolJog.h"

#include <QScreen>
#include <QTimer>

#include "dialogs/operating/CDlgJog.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandIds.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CFloatFrame.h"

namespace {

constexpr int kActivateDelayMs = 50;
constexpr int kScreenMargin = 2;

}  // namespace

CWizToolJog::CWizToolJog(CWizardSheet* sheet, int templateId, const QString& caption, CMainFrame* frame)
    : CWizardPage(sheet, templateId, caption), frame_(frame), activate_(new QTimer(this))
{
    activate_->setSingleShot(true);
    activate_->setInterval(kActivateDelayMs);
    connect(activate_, &QTimer::timeout, this, [this] {
        if (!frame_) return;
        frame_->activateWindow();
        frame_->Commands().Execute(cmd::ActivateJog);
    });
}

// The sheet's Cancel leaves the page (and puts the bar back) before the window goes; a sheet destroyed with
// the main window has nothing to put back.
CWizToolJog::~CWizToolJog()
{
    activate_->stop();
}

void CWizToolJog::OnSetActive()
{
    Sheet()->SetWizardButtons(CWizardSheet::kBack | CWizardSheet::kNext);
    CDlgJog* pad = Pad();
    jogWasOn_ = pad && pad->JogActive();
    if (pad && touchesTheWork_) pad->SetSurfaceTouch(true);
    PlaceBar();
    activate_->start();
}

void CWizToolJog::OnKillActive()
{
    Restore();
}

CDlgJog* CWizToolJog::Pad() const
{
    auto* bar = frame_ ? qobject_cast<CJogBar*>(frame_->DockingBar(CMainFrame::Docking::Jog)) : nullptr;
    return bar ? bar->Pad() : nullptr;
}

void CWizToolJog::PlaceBar()
{
    CDockFloat* bar = frame_ ? frame_->DockingBar(CMainFrame::Docking::Jog) : nullptr;
    if (!bar) return;
    wasHidden_ = !bar->IsBarVisible();
    wasDocked_ = bar->IsDocked();
    restorePlacement_ = !wasHidden_ && !wasDocked_;
    if (CFloatFrame* floating = bar->FloatingFrame()) placement_ = floating->frameGeometry();
    if (wasDocked_)
        bar->Float(false);
    else if (wasHidden_)
        bar->ShowBar(true);
    CFloatFrame* floating = bar->FloatingFrame();
    if (!floating) return;
    // The bar at the wizard's right edge, level with its top; the wizard moves left when both would not fit. On
    // the lathes the two always go to the desktop's right edge, the bar ending 2 pixels inside it.
    const QSize size = floating->frameGeometry().size();
    QRect wizard = Sheet()->frameGeometry();
    const QRect desk = Sheet()->screen() ? Sheet()->screen()->availableGeometry() : QRect();
    const CWKAV32App* app = CWKAV32App::Instance();
    const bool lathe = app && app->Build().lathe;
    if (desk.isValid() && (lathe || wizard.right() + size.width() > desk.right())) {
        const int left = std::max(desk.left(), desk.right() - kScreenMargin - size.width() - wizard.width());
        Sheet()->move(left, wizard.top());
        wizard = Sheet()->frameGeometry();
    }
    floating->SetFrameRect(QRect(QPoint(wizard.right() + 1, wizard.top()), size));
}

void CWizToolJog::Restore()
{
    activate_->stop();
    if (CDlgJog* pad = Pad()) {
        if (!jogWasOn_) pad->EndKeyboardJog();
        if (touchesTheWork_) pad->SetSurfaceTouch(false);
    }
    jogWasOn_ = false;
    CDockFloat* bar = frame_ ? frame_->DockingBar(CMainFrame::Docking::Jog) : nullptr;
    if (bar) {
        if (wasDocked_)
            bar->Dock(wasHidden_);
        else if (wasHidden_)
            bar->ShowBar(false);
        else if (restorePlacement_ && bar->FloatingFrame() && placement_.isValid())
            bar->FloatingFrame()->SetFrameRect(placement_);
    }
    wasHidden_ = wasDocked_ = restorePlacement_ = false;
}
