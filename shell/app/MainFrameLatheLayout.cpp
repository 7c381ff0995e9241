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

// A bar's own size, its frame included: its window's (a picture face's is its picture's) in the frame it floats in.
QSize NaturalSize(const CDockFloat* bar)
{
    const QWidget* child = bar ? bar->Child() : nullptr;
    if (!child) return {};
    const QSize own = child->sizeHint().isValid() ? child->sizeHint() : child->size();
    const CFloatFrame* floating = bar->FloatingFrame();
    return own.grownBy(floating ? floating->FrameMargins() : CFloatFrame::ExpectedFrame(bar->MainFrame()));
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

LatheScreenLayout CMainFrame::LatheLayout(int type) const
{
    const Docking under = type == kRunScreen ? Docking::Info : Docking::Jog;
    return ComputeLatheScreenLayout(type, LatheInput(LayoutInput(), DockingBar(Docking::Position), DockingBar(under)));
}

PlacedWindow CMainFrame::LatheDocumentPlace(int type) const
{
    return LatheLayout(type).documentFrame;
}

std::vector<std::pair<CMainFrame::Docking, QRect>> CMainFrame::PlannedLatheBars(int type) const
{
    const LatheScreenLayout placed = LatheLayout(type);
    std::vector<std::pair<Docking, QRect>> bars;
    for (const auto& [which, window] :
         {std::pair{Docking::Position, &placed.position}, std::pair{Docking::Panel, &placed.panel},
          std::pair{Docking::Jog, &placed.jog}, std::pair{Docking::Info, &placed.info}})
        if (DockingBar(which) && window->placed) bars.emplace_back(which, LatheRect(window->rect));
    return bars;
}

void CMainFrame::PlaceLatheScreen(int type)
{
    // The position window floats in the layout: docked, its dock's room would stay out of the client area.
    if (CDockFloat* position = DockingBar(Docking::Position); position && position->IsDocked()) {
        position->Float(true);
        if (layout()) layout()->activate();
        if (centralWidget() && centralWidget()->layout()) centralWidget()->layout()->activate();
    }
    const LatheScreenLayout placed = LatheLayout(type);
    for (const auto& [which, rect] : PlannedLatheBars(type))
        if (CDockFloat* bar = DockingBar(which)) bar->PlaceFloating(rect, true);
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

std::optional<QRect> CMainFrame::FloatingOuter(Docking which) const
{
    const CDockFloat* bar = DockingBar(which);
    const CFloatFrame* frame = bar ? bar->FloatingFrame() : nullptr;
    if (!bar || bar->IsDocked() || !frame || !frame->VisibleFlag()) return std::nullopt;
    return frame->OuterRect();
}

std::optional<QPoint> CMainFrame::LatheVerifyCorner() const
{
    // Under the bar below the position window (the jog bar; Machine Info on the Run screen).
    const auto position = FloatingOuter(Docking::Position);
    std::optional<QRect> above = FloatingOuter(Docking::Jog);
    if (const auto info = FloatingOuter(Docking::Info);
        info && position && info->top() <= position->bottom() + 1 && info->left() >= position->left() - 1)
        above = info;
    if (!position || !above || above->left() > position->left()) return std::nullopt;
    return QPoint(position->left(), above->bottom() + 1);
}

QRect CMainFrame::LatheVerifyPlace() const
{
    const CDockFloat* verify = DockingBar(Docking::Verify);
    if (!verify || verify->IsDocked()) return {};
    const CFloatFrame* floating = verify->FloatingFrame();
    const QRect outer = floating ? floating->OuterRect() : verify->FloatRect();
    const QSize needed = floating ? floating->NeededSize() : outer.size();
    const LayoutRect c = LayoutInput().client;
    const QRect client(c.x, c.y, c.width, c.height);
    // The right-hand column under the bar below the position window, down to the bottom of the client area (where the
    // logo stands): clear of the program and 3D windows and of the bars.
    if (const auto corner = LatheVerifyCorner(); corner && corner->y() < client.bottom()) {
        const QRect column(*corner, client.bottomRight());
        if (column.width() >= needed.width() && column.height() >= needed.height()) return column;
    }
    // Without room there: the bottom left corner of the program windows' room, left of the position window's column
    // and above the operator panel's row.
    QRect area = client;
    if (const auto position = FloatingOuter(Docking::Position); position && position->left() > area.left())
        area.setRight(position->left() - 1);
    if (const auto panel = FloatingOuter(Docking::Panel); panel && panel->top() > area.top())
        area.setBottom(panel->top() - 1);
    const QSize size(std::min(std::max(outer.width(), needed.width()), area.width()),
                     std::min(std::max(outer.height(), needed.height()), area.height()));
    return QRect(area.left(), area.bottom() + 1 - size.height(), size.width(), size.height());
}

void CMainFrame::KeepLatheVerifyClear()
{
    if (!app_.Build().lathe) return;
    CDockFloat* verify = DockingBar(Docking::Verify);
    if (!verify || verify->IsDocked()) return;
    // Shown, its frame; hidden (a layout hides it), the place it shows at next.
    CFloatFrame* floating = verify->FloatingFrame();
    const bool shown = verify->IsBarVisible() && floating && floating->isVisible();
    const QRect outer = floating ? floating->OuterRect() : verify->FloatRect();
    const LayoutRect c = LayoutInput().client;
    // A place the user chose stays while any of it is in the window; the program's own follows the other bars.
    if (verify->PlacedByUser() && QRect(c.x, c.y, c.width, c.height).intersects(outer)) return;
    const QRect place = LatheVerifyPlace();
    if (place.isEmpty() || place == outer) return;
    const bool wasPlacing = placing_;
    placing_ = true;
    verify->PlaceFloating(place, shown);
    placing_ = wasPlacing;
}

void CMainFrame::NoteLatheVerifyOwner()
{
    if (!app_.Build().lathe) return;
    CDockFloat* verify = DockingBar(Docking::Verify);
    if (!verify || verify->IsDocked()) return;
    // Kept from the last run: the program's own place when it stands where the program puts it (under the bar below
    // the position window, or in the program windows' room), else the user's.
    const QRect outer = verify->FloatingFrame() ? verify->FloatingFrame()->OuterRect() : verify->FloatRect();
    const auto corner = LatheVerifyCorner();
    verify->SetPlacedByUser(!outer.isEmpty() && (!corner || outer.topLeft() != *corner) &&
                            outer.topLeft() != LatheVerifyPlace().topLeft());
}
