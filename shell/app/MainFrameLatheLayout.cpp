// The lathes' screen layouts: ComputeLatheScreenLayout applied to the position window, the jog bar, the
// operator panel, Machine Info, the logo and the program and 3D windows.
#include <QLayout>
#include <QMdiSubWindow>
#include <algorithm>

#include "shell/app/CDlgLogo.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/state/DockState.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/state/LatheScreenLayout.h"

namespace {

QRect LatheRect(const LayoutRect& r)
{
    return QRect(r.x, r.y, r.width, r.height);
}

// A bar's own size: its window's (a picture face's is its picture's), as the bar floats it first, with the frame a
// window manager draws round it when it floats.
QSize NaturalSize(const CDockFloat* bar)
{
    const QWidget* child = bar ? bar->Child() : nullptr;
    if (!child) return {};
    const QSize own = child->sizeHint().isValid() ? child->sizeHint() : child->size();
    const QMargins frame = bar->FloatingFrame() ? bar->FloatingFrame()->FrameMargins() : QMargins();
    return own.grownBy(frame);
}

// The height a bar needs at least, with its frame: Machine Info beside the panel keeps all its lines.
int NeededHeight(const CDockFloat* bar)
{
    const QWidget* child = bar ? bar->Child() : nullptr;
    if (!child) return 0;
    const QMargins frame = bar->FloatingFrame() ? bar->FloatingFrame()->FrameMargins() : QMargins();
    return std::max(child->minimumSizeHint().height(), 0) + frame.top() + frame.bottom();
}

// What the layout is worked out from: the frame's own input, the position window's size and the window under it.
// The position window stands docked at the right edge as on the mills, outside the client: the jog pad's column
// heads the client's right side, as wide as the pad. The operator panel keeps its own size in the bottom row.
LatheLayoutInput LatheInput(const ScreenLayoutInput& shared, const CDockFloat* under, const CDockFloat* panel,
                            const CDockFloat* info)
{
    LatheLayoutInput in;
    in.client = shared.client;
    const QSize own = NaturalSize(under);
    in.position = {0, 0, own.width(), 0};
    in.jogHeight = std::max(in.jogHeight, own.height());
    const QSize face = NaturalSize(panel);
    in.panelWidth = face.width();
    in.panelHeight = std::max(face.height(), NeededHeight(info));
    in.screenClass = shared.screenClass;
    in.runwell = shared.runwell;
    in.documentFrame = shared.documentFrame;
    in.graphicFrame = shared.graphicFrame;
    return in;
}

}  // namespace

PlacedWindow CMainFrame::LatheDocumentPlace(int type) const
{
    const LatheLayoutInput in =
        LatheInput(LayoutInput(), DockingBar(Docking::Jog), DockingBar(Docking::Panel), DockingBar(Docking::Info));
    return ComputeLatheScreenLayout(type, in).documentFrame;
}

void CMainFrame::PlaceLatheScreen(int type)
{
    // The position window docks at the right edge, as on the mills: a maximised 3D window stays beside it.
    if (CDockFloat* position = DockingBar(Docking::Position); position && (!position->IsDocked() || position->isHidden())) {
        position->Dock(false);
        position->DockAt(kDockBarRight);
        if (layout()) layout()->activate();
        if (centralWidget() && centralWidget()->layout()) centralWidget()->layout()->activate();
    }
    const LatheLayoutInput in = LatheInput(LayoutInput(), DockingBar(Docking::Jog), DockingBar(Docking::Panel),
                                           DockingBar(Docking::Info));
    const LatheScreenLayout placed = ComputeLatheScreenLayout(type, in);
    const std::pair<Docking, const PlacedWindow*> bars[] = {{Docking::Panel, &placed.panel},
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
        QRect logo = LatheRect(placed.logo.rect);
        if (CDockFloat* above = DockingBar(Docking::Jog); above && above->IsBarVisible())
            logo.setTop(above->KeptBelow(logo).top());
        logo_->setGeometry(QRect(mapFromGlobal(logo.topLeft()), logo.size()));
        logo_->SetBitmap(placed.logoBitmap);
        logo_->show();
        logo_->raise();
        logo_->repaint();
    }
}
