// The lathes' screen layouts: ComputeLatheScreenLayout applied to the position window, the jog bar, the
// operator panel, Machine Info, the logo and the program and 3D windows.
#include <QLayout>
#include <QMdiSubWindow>
#include <algorithm>
#include <optional>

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

// What the layout is worked out from: the frame's own input, the position window's size and the window under it.
LatheLayoutInput LatheInput(const ScreenLayoutInput& shared, const CDockFloat* position, const CDockFloat* under)
{
    LatheLayoutInput in;
    in.client = shared.client;
    const QSize size = NaturalSize(position);
    in.position = {0, 0, size.width(), size.height()};
    // The window under the position window (the jog pad; Machine Info on the Run screen) keeps at least its own
    // size, which is larger than the lathes' own pad was: the position window above it is as wide as it.
    if (under && under->Child()) {
        const QSize own = NaturalSize(under);
        in.jogHeight = std::max(in.jogHeight, own.height());
        in.position.width = std::max(in.position.width, own.width());
    }
    in.screenClass = shared.screenClass;
    in.runwell = shared.runwell;
    in.documentFrame = shared.documentFrame;
    in.graphicFrame = shared.graphicFrame;
    return in;
}

}  // namespace

PlacedWindow CMainFrame::LatheDocumentPlace(int type) const
{
    const Docking under = type == kRunScreen ? Docking::Info : Docking::Jog;
    return ComputeLatheScreenLayout(type, LatheInput(LayoutInput(), DockingBar(Docking::Position), DockingBar(under)))
        .documentFrame;
}

void CMainFrame::PlaceLatheScreen(int type)
{
    // The position window floats in the layout: docked, its dock's room would stay out of the client area.
    if (CDockFloat* position = DockingBar(Docking::Position); position && position->IsDocked()) {
        position->Float(true);
        if (layout()) layout()->activate();
        if (centralWidget() && centralWidget()->layout()) centralWidget()->layout()->activate();
    }
    const Docking underPosition = type == kRunScreen ? Docking::Info : Docking::Jog;
    const LatheLayoutInput in = LatheInput(LayoutInput(), DockingBar(Docking::Position), DockingBar(underPosition));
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
    KeepLatheVerifyClear();
    if (placed.logo.placed) {
        const QRect logo = LatheRect(placed.logo.rect);
        logo_->setGeometry(QRect(mapFromGlobal(logo.topLeft()), logo.size()));
        logo_->SetBitmap(placed.logoBitmap);
        logo_->show();
        logo_->raise();
        logo_->repaint();
    }
}

void CMainFrame::KeepLatheVerifyClear()
{
    if (!app_.Build().lathe) return;
    CDockFloat* verify = DockingBar(Docking::Verify);
    if (!verify || verify->IsDocked()) return;
    // Shown, its frame; hidden (a layout hides it), the place it shows at next.
    CFloatFrame* floating = verify->FloatingFrame();
    const bool shown = verify->IsBarVisible() && floating && floating->isVisible();
    const QRect outer = shown ? floating->OuterRect() : verify->FloatRect();
    if (outer.isEmpty()) return;
    const LayoutRect c = LayoutInput().client;
    const QRect client(c.x, c.y, c.width, c.height);
    const auto outerOf = [this](Docking which) -> std::optional<QRect> {
        const CDockFloat* bar = DockingBar(which);
        const CFloatFrame* frame = bar ? bar->FloatingFrame() : nullptr;
        if (!bar || bar->IsDocked() || !frame || !frame->isVisible()) return std::nullopt;
        return frame->OuterRect();
    };
    bool clear = client.contains(outer);
    for (Docking other : {Docking::Position, Docking::Jog, Docking::Panel, Docking::Info})
        if (const auto rect = outerOf(other); rect && rect->intersects(outer)) clear = false;
    if (clear) return;
    // The bottom left corner of the program windows' room: left of the position window's column and above the
    // operator panel's row, so below the 3D window's tool bar.
    QRect area = client;
    if (const auto position = outerOf(Docking::Position); position && position->left() > area.left())
        area.setRight(position->left() - 1);
    if (const auto panel = outerOf(Docking::Panel); panel && panel->top() > area.top()) area.setBottom(panel->top() - 1);
    const QSize needed = floating ? floating->NeededSize() : outer.size();
    const QSize size(std::min(std::max(outer.width(), needed.width()), area.width()),
                     std::min(std::max(outer.height(), needed.height()), area.height()));
    const bool wasPlacing = placing_;
    placing_ = true;
    verify->PlaceFloating(QRect(area.left(), area.bottom() + 1 - size.height(), size.width(), size.height()), shown);
    placing_ = wasPlacing;
}
