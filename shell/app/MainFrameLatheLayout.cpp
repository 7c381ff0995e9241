// The lathes' screen layouts: ComputeLatheScreenLayout applied to the position window, the jog bar, the
// operator panel, Machine Info, the logo and the program and 3D windows.
#include <QMdiSubWindow>
#include <algorithm>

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

// A bar's own size: its window's (a picture face's is its picture's), as the bar floats it first.
QSize NaturalSize(const CDockFloat* bar)
{
    const QWidget* child = bar ? bar->Child() : nullptr;
    if (!child) return {};
    return child->sizeHint().isValid() ? child->sizeHint() : child->size();
}

}  // namespace

void CMainFrame::PlaceLatheScreen(int type)
{
    const ScreenLayoutInput shared = LayoutInput();
    LatheLayoutInput in;
    in.client = shared.client;
    const QSize position = NaturalSize(DockingBar(Docking::Position));
    in.position = {0, 0, position.width(), position.height()};
    // The window under the position window (the jog pad; Machine Info on the Run screen) keeps at least its own
    // size, which is larger than the lathes' own pad was: the position window above it is as wide as it.
    const Docking underPosition = type == kRunScreen ? Docking::Info : Docking::Jog;
    if (CDockFloat* under = DockingBar(underPosition); under && under->Child()) {
        const QSize own = NaturalSize(under);
        in.jogHeight = std::max(in.jogHeight, own.height());
        in.position.width = std::max(in.position.width, own.width());
    }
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
