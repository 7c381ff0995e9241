// The lathes' screen layouts: ComputeLatheScreenLayout applied to the position window, the jog bar, the
// operator panel, Machine Info, the logo and the program and 3D windows.
#include <QMdiSubWindow>

#include "shell/app/CDlgLogo.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/state/LatheScreenLayout.h"

namespace {

QRect LatheRect(const LayoutRect& r)
{
    return QRect(r.x, r.y, r.width, r.height);
}

// The position window's size as it stands: its floating frame's, or the docked bar's.
QSize PositionSize(CDockFloat* bar)
{
    if (!bar) return {};
    if (bar->FloatingFrame() && bar->FloatingFrame()->isVisible()) return bar->FloatingFrame()->frameGeometry().size();
    if (bar->FloatRect().isValid()) return bar->FloatRect().size();
    return bar->sizeHint();
}

}  // namespace

void CMainFrame::PlaceLatheScreen(int type)
{
    const ScreenLayoutInput shared = LayoutInput();
    LatheLayoutInput in;
    in.client = shared.client;
    const QSize position = PositionSize(DockingBar(Docking::Position));
    in.position = {0, 0, position.width(), position.height()};
    in.screenClass = shared.screenClass;
    in.runwell = shared.runwell;
    in.documentFrame = shared.documentFrame;
    in.graphicFrame = shared.graphicFrame;
    const LatheScreenLayout placed = ComputeLatheScreenLayout(type, in);
    const std::pair<Docking, const PlacedWindow*> bars[] = {{Docking::Position, &placed.position},
                                                            {Docking::Panel, &placed.panel},
                                                            {Docking::Jog, &placed.jog},
                                                            {Docking::Info, &placed.info}};
    for (const auto& [which, window] : bars)
        if (CDockFloat* bar = DockingBar(which); bar && window->placed) bar->PlaceFloating(LatheRect(window->rect), true);
    if (placed.graphicFrame.placed && graphicFrame_) {
        graphicFrame_->setGeometry(LatheRect(placed.graphicFrame.rect));
        graphicFrame_->show();
    }
    if (CMDIOwnerDrawChildWnd* document = ActiveDocumentFrame(); placed.documentFrame.placed && document) {
        document->setGeometry(LatheRect(placed.documentFrame.rect));
        document->show();
    }
    if (placed.logo.placed) {
        const QRect logo = LatheRect(placed.logo.rect);
        logo_->setGeometry(QRect(mapFromGlobal(logo.topLeft()), logo.size()));
        logo_->SetBitmap(placed.logoBitmap);
        logo_->show();
        logo_->raise();
        logo_->repaint();
    }
}
