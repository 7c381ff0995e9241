// The lathes' screen layouts: ComputeLatheScreenLayout applied to the position window, the jog bar, the
// operator panel, Machine Info, the logo and the program and 3D windows.
#include <QLayout>
#include <QMdiArea>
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
    return LatheLayout(type, LayoutInput());
}

LatheScreenLayout CMainFrame::LatheLayout(int type, const ScreenLayoutInput& input) const
{
    const Docking under = type == kRunScreen ? Docking::Info : Docking::Jog;
    return ComputeLatheScreenLayout(type, LatheInput(input, DockingBar(Docking::Position), DockingBar(under)));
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
    // The program screens and the Graphic screen place no other bar: the position window stands at the top right at
    // the size the Preparation screen gives it (the Run screen widens it over Machine Info, and a screen is the same
    // whichever came before it).
    if (type == kProgramScreen || type == kGraphicScreen) {
        if (CDockFloat* position = DockingBar(Docking::Position))
            if (const PlacedWindow own = LatheLayout(kPreparationScreen).position; own.placed)
                position->PlaceFloating(LatheRect(own.rect), true);
        return;
    }
    const LatheScreenLayout placed = LatheLayout(type);
    for (const auto& [which, rect] : PlannedLatheBars(type))
        if (CDockFloat* bar = DockingBar(which)) bar->PlaceFloating(rect, true);
    if (placed.graphicFrame.placed && graphicFrame_) {
        graphicFrame_->setGeometry(LatheRect(placed.graphicFrame.rect));
        graphicFrame_->show();
    }
    if (CMDIOwnerDrawChildWnd* document = ActiveDocumentFrame(); placed.documentFrame.placed && document) {
        PlaceActiveDocument(document, LatheRect(placed.documentFrame.rect));
    } else if (placed.graphicFrame.placed) {
        CellInFront();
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

namespace {
constexpr int kReadableWidth = 360;   // a program window's lines and its title stay readable
constexpr int kReadableHeight = 160;  // and a few of its lines above a bar that takes its lower part
}  // namespace

QRect CMainFrame::LatheVerifyPlace() const
{
    const CDockFloat* verify = DockingBar(Docking::Verify);
    if (!verify || verify->IsDocked() || !verify->Child()) return {};
    const auto position = FloatingOuter(Docking::Position);
    const auto panel = FloatingOuter(Docking::Panel);
    if (!position || !panel || panel->top() <= position->top()) return {};
    const CFloatFrame* floating = verify->FloatingFrame();
    const QMargins frame = floating ? floating->FrameMargins() : CFloatFrame::ExpectedFrame(this);
    const QSize least =
        (floating ? floating->NeededSize() : verify->Child()->minimumSizeHint()).grownBy(frame);
    const int top = position->top(), height = panel->top() - position->top();
    // Beside a 3D window (Run And Edit), the lower half of the program windows' room, under the program window, as
    // the mills' layouts put their verification window under the program: nothing then stands over the program or
    // the 3D view. The room must take the bar at its least and leave the program window a few lines.
    if (const QMdiSubWindow* cell = GraphicFrame();
        cell && cell->isVisible() && !cell->isMaximized() && !cell->isMinimized()) {
        const QRect at(client_->viewport()->mapToGlobal(cell->geometry().topLeft()), cell->size());
        const int left = at.right() + 1, upper = height / 2;
        if (at.bottom() >= top && at.top() < top + upper && position->left() - left >= least.width() &&
            height - upper >= least.height() && upper >= kReadableHeight)
            return QRect(left, top + upper, position->left() - left, height - upper);
    }
    // Otherwise a column at the right of the program windows' room, beside the position window's column and above the
    // bottom row, as wide as the verification window is of its own: the program windows make room for it.
    const QSize own = verify->Child()->sizeHint().expandedTo(least.shrunkBy(frame));
    const int width = own.width() + frame.left() + frame.right();
    return QRect(position->left() - width, top, width, height);
}

void CMainFrame::KeepProgramWindowsBeside(const QRect& bar)
{
    // The program and 3D windows that stand in the client area give the bar the room it takes from them (a maximised
    // one, the Graphic screen's 3D window, stays as it is).
    QWidget* viewport = client_->viewport();
    const QRect place(viewport->mapFromGlobal(bar.topLeft()), bar.size());
    const QRect strip = GraphicBarStrip();
    for (QMdiSubWindow* window : client_->subWindowList()) {
        if (!window->isVisible() || window->isMaximized() || window->isMinimized()) continue;
        const QRect at = window->geometry();
        if (!at.intersects(place)) continue;
        // A bar as wide as the window, below enough of it, takes its lower part: the window ends above it, keeping a
        // few lines.
        if (window != GraphicFrame() && place.left() <= at.left() && place.right() >= at.right() &&
            place.top() >= kReadableHeight) {
            const int bottom = place.top() - 1;
            window->setGeometry(
                QRect(QPoint(at.left(), std::min(at.top(), bottom + 1 - kReadableHeight)), QPoint(at.right(), bottom)));
            continue;
        }
        // Otherwise the window ends left of the bar; one that would be left too narrow to read moves to the left,
        // keeping a readable width.
        const int readable = std::min(at.width(), std::max(kReadableWidth, window->minimumSizeHint().width()));
        const int left = std::max(0, std::min(at.left(), place.left() - readable));
        QRect next(QPoint(left, at.top()), QPoint(place.left() - 1, at.bottom()));
        // Moved over the 3D window, it keeps off that window's tool bar, as a program window placed there does.
        if (window != GraphicFrame() && !strip.isNull() && next.intersects(strip) && next.bottom() > strip.bottom())
            next.setTop(strip.bottom() + 1);
        window->setGeometry(next);
    }
    // Windows moved up over the titles of those above them (a staircase of titles in a room now lower): laid on a
    // staircase in the room left, the one in front as it was.
    if (ProgramTitleCovered())
        if (const QRect room = ProgramRoom(); !room.isNull()) LayProgramStaircase(room, ActiveDocumentFrame());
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
    if (place.isEmpty()) return;
    const bool wasPlacing = placing_;
    placing_ = true;
    if (place != outer) verify->PlaceFloating(place, shown);
    if (shown) KeepProgramWindowsBeside(place);
    placing_ = wasPlacing;
}

void CMainFrame::NoteLatheVerifyOwner()
{
    if (!app_.Build().lathe) return;
    CDockFloat* verify = DockingBar(Docking::Verify);
    if (!verify || verify->IsDocked()) return;
    // Kept from the last run: the program's own place when it stands where the program puts it, else the user's.
    // Both of the program's places end at the room's lower right corner (the other windows may not stand yet where
    // they stood, so the corner is what tells).
    // Where the program's place cannot be worked out (the screen left hides the bars it stands by, as after Cascade), the
    // place kept is taken for the program's own: a layout puts the bar beside them again.
    const QRect outer = verify->FloatingFrame() ? verify->FloatingFrame()->OuterRect() : verify->FloatRect();
    const QRect own = LatheVerifyPlace();
    verify->SetPlacedByUser(!outer.isEmpty() && !own.isEmpty() && outer.bottomRight() != own.bottomRight());
}
