// Where a new program window opens: in front of the other windows of the client area, where it can be seen. Beside
// the 3D window it takes the program windows' room (ProgramRoom: the Run And Edit screen's place of the program
// window, less a floating bar shown there), one title below the program window opened before it there; where the 3D
// window takes that room (the Preparation and Run screens, or a screen of the user's own where it, or a floating bar
// beside it, leaves none), the 3D window makes room first. Without the 3D window in view it takes the program windows'
// place in the screen in force, or goes one title below the program window that was active, at a size that can be
// worked in; it is kept inside the client area and clear of the 3D window's title and tool bar (of the whole 3D window
// where that stands beside the programs). Then it is moved the least it takes to bring its title out from under what
// stands over the client area (the floating windows: verification window, panel, jog bar; the logo). It never stands
// over another program window's title: where no place is free of them, the program windows are laid on a staircase of
// titles in their room, the new one in front. A program window reopened at a start takes the place and the stacking it
// had at exit.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "shell/app/CDlgLogo.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/WindowFrame.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/state/ProgramScreenLayout.h"

namespace {

// A program window no lower than this: its title, a few lines of the program and its scroll bar.
constexpr int kLeastHeight = 160;
// A program window this wide shows a program's lines; a room narrower than the least width is none.
constexpr int kWorkableWidth = 360;
constexpr int kLeastWidth = 240;
// The steps a title is moved across by, looking for a place where it can be seen.
constexpr int kAcrossStep = 40;
// On a staircase of titles the window in front keeps its title, a few lines and its scroll bar at least (a dozen
// programs in Run And Edit on a small screen): a column of titles whole rather than titles side by side, cut short.
constexpr int kStairLeastHeight = 100;

QRect PlaceRect(const LayoutRect& r)
{
    return QRect(r.x, r.y, r.width, r.height);
}

std::int64_t AreaOf(const QRect& r)
{
    return r.isValid() ? std::int64_t(r.width()) * r.height() : 0;
}

bool RoomEnough(const QRect& r)
{
    return r.isValid() && r.width() >= kLeastWidth && r.height() >= kLeastHeight;
}

// The largest of the rectangles a program window can be worked in; empty when there is none.
QRect LargestRoom(std::initializer_list<QRect> candidates)
{
    QRect best;
    for (const QRect& r : candidates)
        if (RoomEnough(r) && AreaOf(r) > AreaOf(best)) best = r;
    return best;
}

}  // namespace

QRect CMainFrame::GraphicBarStrip() const
{
    if (!graphicFrame_ || !graphicFrame_->isVisible() || graphicFrame_->isMinimized()) return {};
    const QRect frame = graphicFrame_->geometry();
    int bottom = frame.top() + TitleStep(graphicFrame_);
    for (const QToolBar* bar : graphicFrame_->findChildren<QToolBar*>())
        if (bar->isVisible()) bottom = std::max(bottom, bar->mapTo(graphicFrame_, QPoint(0, bar->height())).y() + frame.top());
    return QRect(frame.left(), frame.top(), frame.width(), bottom - frame.top());
}

QList<QRect> CMainFrame::WindowsOverClient() const
{
    QList<QRect> over;
    const QRect area(client_->viewport()->mapToGlobal(QPoint(0, 0)), client_->viewport()->size());
    // The program's other windows on the screen: floating bars, the help window, a dialog left open. A floating bar
    // counts where the program has put it: just placed by a layout, the window manager may not have moved its frame
    // there yet (on a busy machine for a while), and a place worked out from where it stood before would be under it.
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window == this || !window->isVisible() || window->isMinimized()) continue;
        const Qt::WindowType type = window->windowType();
        if (type != Qt::Window && type != Qt::Tool && type != Qt::Dialog) continue;
        const auto* floating = qobject_cast<const CFloatFrame*>(window);
        if (const QRect outer = floating ? floating->OuterRect() : WindowFrameRect(*window); outer.intersects(area))
            over.append(outer);
    }
    // The main window's own children laid over the client area (the logo).
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || !child->isVisible() || child->isAncestorOf(client_)) continue;
        const QRect place(child->mapToGlobal(QPoint(0, 0)), child->size());
        if (place.intersects(area)) over.append(place);
    }
    return over;
}

bool CMainFrame::TitleCovered(const QRect& place, int title, const QList<QRect>& over) const
{
    const QRect strip =
        QRect(client_->viewport()->mapToGlobal(place.topLeft()), QSize(place.width(), title)).adjusted(2, 2, -2, -2);
    return std::any_of(over.begin(), over.end(), [&strip](const QRect& r) { return r.intersects(strip); });
}

bool CMainFrame::CellBesidePrograms() const
{
    return graphicFrame_ && graphicFrame_->isVisible() && !graphicFrame_->isMaximized() && !graphicFrame_->isMinimized();
}

std::pair<QRect, QRect> CMainFrame::RunAndEditPlaces() const
{
    ScreenLayoutInput in = LayoutInput();
    in.documentFrame = in.graphicFrame = true;
    PlacedWindow program, cell;
    if (app_.Build().lathe) {
        const LatheScreenLayout placed = LatheLayout(kRunAndEditScreen, in);
        program = placed.documentFrame;
        cell = placed.graphicFrame;
    } else {
        const ScreenLayout placed = ComputeScreenLayout(kRunAndEditScreen, in);
        program = placed.documentFrame;
        cell = placed.graphicFrame;
    }
    if (!program.placed || !cell.placed) return {};
    return {PlaceRect(program.rect), PlaceRect(cell.rect)};
}

QRect CMainFrame::ProgramRoom() const
{
    if (!CellBesidePrograms()) return {};
    const auto [program, cellPlace] = RunAndEditPlaces();
    const QRect client = client_->viewport()->rect();
    QRect room = program.intersected(client);
    const QRect cell = graphicFrame_->geometry();
    if (room.isEmpty()) return {};
    if (room.intersects(cell)) {
        // The 3D window stands elsewhere than the layout put it: the largest part of the program windows' area (the
        // 3D window's and the program window's places together) beside it.
        const QRect area = program.united(cellPlace).intersected(client);
        room = LargestRoom({QRect(QPoint(cell.right() + 1, area.top()), area.bottomRight()),
                            QRect(area.topLeft(), QPoint(cell.left() - 1, area.bottom())),
                            QRect(QPoint(area.left(), cell.bottom() + 1), area.bottomRight()),
                            QRect(area.topLeft(), QPoint(area.right(), cell.top() - 1))});
        if (room.isNull()) return {};
    }
    // A floating bar shown in the room (the lathes' Verify bar under the program window), or the logo, keeps its part:
    // the room is the largest part beside it.
    for (const QRect& over : BarsOverClient()) {
        if (!over.intersects(room)) continue;
        room = LargestRoom({QRect(room.topLeft(), QPoint(room.right(), over.top() - 1)),
                            QRect(room.topLeft(), QPoint(over.left() - 1, room.bottom())),
                            QRect(QPoint(room.left(), over.bottom() + 1), room.bottomRight()),
                            QRect(QPoint(over.right() + 1, room.top()), room.bottomRight())});
        if (room.isNull()) return {};
    }
    return RoomEnough(room) ? room : QRect();
}

QList<QRect> CMainFrame::BarsOverClient() const
{
    const QWidget* viewport = client_->viewport();
    QList<QRect> over;
    for (const CDockFloat* bar : docking_) {
        const CFloatFrame* floating = bar ? bar->FloatingFrame() : nullptr;
        if (!floating || bar->IsDocked() || !floating->isVisible()) continue;
        const QRect outer = floating->OuterRect();
        over.append(QRect(viewport->mapFromGlobal(outer.topLeft()), outer.size()));
    }
    if (logo_ && logo_->isVisible()) over.append(QRect(viewport->mapFrom(this, logo_->pos()), logo_->size()));
    return over;
}

QList<QRect> CMainFrame::ProgramTitles(const CMDIOwnerDrawChildWnd* except, int step) const
{
    QList<QRect> titles;
    for (const CMDIOwnerDrawChildWnd* other : DocumentFrames()) {
        if (other == except || !other->isVisible() || other->isMinimized() || other->isMaximized()) continue;
        titles.append(QRect(other->geometry().topLeft(), QSize(other->width(), step)));
    }
    return titles;
}

QRect CMainFrame::ProgramScreenRoom() const
{
    QRect room = client_->viewport()->rect();
    for (const QRect& over : BarsOverClient()) {
        if (!over.intersects(room)) continue;
        // Beside the bar, the whole height (a column of titles stays whole), where a window can be worked in there;
        // else above or below it.
        QRect beside = LargestRoom({QRect(room.topLeft(), QPoint(over.left() - 1, room.bottom())),
                                    QRect(QPoint(over.right() + 1, room.top()), room.bottomRight())});
        if (beside.isNull())
            beside = LargestRoom({QRect(room.topLeft(), QPoint(room.right(), over.top() - 1)),
                                  QRect(QPoint(room.left(), over.bottom() + 1), room.bottomRight())});
        if (!beside.isNull()) room = beside;
    }
    return room;
}

void CMainFrame::MakeRoomForPrograms()
{
    if ((app_.AppFlags() & kAppStarting) || !ProgramRoom().isNull()) return;
    // The Preparation, Run and Graphic screens give the program windows' room to the 3D window, or on the mills with a
    // program open to the program window in front (the 3D window hidden): the screen is laid out for running and
    // editing, as a program window's activation does (the Graphic screen's maximised 3D window would have the new
    // program window open maximised over it and every other). On a screen of the user's own the 3D window alone takes
    // its place of that screen, beside the program.
    if ((screenType_ == kPreparationScreen || screenType_ == kRunScreen || screenType_ == kGraphicScreen) &&
        graphicFrame_) {
        SetScreen(kRunAndEditScreen);
        return;
    }
    if (!CellBesidePrograms()) return;
    // (Also where the 3D window left the program windows' place but a floating bar took it, as the lathes' Verify bar
    // shown in a column beside it: back at its place, the bar is laid under the program window.)
    const QRect cellPlace = RunAndEditPlaces().second;
    if (cellPlace.isEmpty()) return;
    const bool wasPlacing = placing_;
    placing_ = true;
    graphicFrame_->setGeometry(cellPlace);
    KeepLatheVerifyClear();
    placing_ = wasPlacing;
}

QRect CMainFrame::FreeTitlePlace(const QRect& area, const CMDIOwnerDrawChildWnd* previous,
                                 const CMDIOwnerDrawChildWnd* placed) const
{
    const int step = TitleStep(placed);
    // A program window in the area keeps a few of its lines (in a low area, as on a small screen beside the lathes'
    // Verify bar, fewer).
    const auto highEnough = [&area](const QRect& at) {
        return at.height() >= std::min(kLeastHeight, area.height() * 2 / 3);
    };
    // The new window goes in front: free where it stands over no other program window's title, its own title's height
    // or one lower down.
    const QList<QRect> titles = ProgramTitles(placed, step);
    const auto free = [&titles](const QRect& at) {
        return std::none_of(titles.begin(), titles.end(), [&at](const QRect& t) { return t.intersects(at); });
    };
    // Below the title of the one opened before, where that title stands in the area (the area may have shrunk by a
    // few pixels since, under a floating bar's frame: the title stays in view all the same).
    if (previous && previous != placed && previous->isVisible() && !previous->isMinimized() && !previous->isMaximized()) {
        const QRect title(previous->geometry().topLeft(), QSize(previous->width(), step));
        if (title.top() >= area.top() && title.bottom() <= area.bottom() &&
            title.intersected(area).width() * 2 >= title.width()) {
            const QRect below = previous->geometry().adjusted(0, step, 0, 0).intersected(area);
            if (highEnough(below) && below.width() >= std::min(kWorkableWidth, area.width()) && free(below))
                return below;
        }
    }
    // Otherwise the highest step of the area where it is free.
    for (QRect at = area; highEnough(at); at.setTop(at.top() + step))
        if (free(at)) return at;
    return {};
}

void CMainFrame::LayProgramStaircase(const QRect& room, CMDIOwnerDrawChildWnd* front)
{
    // The program windows shown, from the highest title down (titles level in their stacking, from the back), and the
    // one in front last.
    QList<CMDIOwnerDrawChildWnd*> windows;
    for (QMdiSubWindow* window : client_->subWindowList(QMdiArea::StackingOrder)) {
        auto* document = qobject_cast<CMDIOwnerDrawChildWnd*>(window);
        if (!document || document == front || document->isHidden() || document->isMinimized()) continue;
        if (document->isMaximized()) document->showNormal();
        windows.append(document);
    }
    std::stable_sort(windows.begin(), windows.end(),
                     [](const QMdiSubWindow* a, const QMdiSubWindow* b) { return a->y() < b->y(); });
    if (front) {
        if (front->isMaximized() || front->isMinimized()) front->showNormal();
        windows.append(front);
    }
    if (windows.isEmpty() || room.isEmpty()) return;
    const std::vector<LayoutRect> places = StaircasePlaces({room.x(), room.y(), room.width(), room.height()},
                                                           static_cast<int>(windows.size()),
                                                           TitleStep(windows.back()), kStairLeastHeight);
    // Each in front of those above it: every title above the windows in front of it.
    for (qsizetype i = 0; i < windows.size(); ++i) {
        windows[i]->setGeometry(PlaceRect(places[static_cast<std::size_t>(i)]));
        windows[i]->raise();
    }
}

bool CMainFrame::ProgramTitleCovered() const
{
    QList<const QMdiSubWindow*> shown;
    for (const QMdiSubWindow* window : client_->subWindowList(QMdiArea::StackingOrder))
        if (qobject_cast<const CMDIOwnerDrawChildWnd*>(window) && !window->isHidden() && !window->isMinimized() &&
            !window->isMaximized())
            shown.append(window);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QRect title(shown[i]->geometry().topLeft(), QSize(shown[i]->width(), TitleStep(shown[i])));
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            if (shown[j]->geometry().intersects(title)) return true;
    }
    return false;
}

void CMainFrame::PlaceNewDocumentFrame(CMDIOwnerDrawChildWnd* frame, CMDIOwnerDrawChildWnd* previous)
{
    const PlacingScope placing(placing_);
    const int step = TitleStep(frame);
    const auto layoutPlace = [this](int type) {
        const PlacedWindow place =
            app_.Build().lathe ? LatheDocumentPlace(type) : ComputeScreenLayout(type, LayoutInput()).documentFrame;
        return place.placed ? PlaceRect(place.rect) : QRect();
    };
    const bool shownBefore =
        previous && previous->isVisible() && !previous->isMinimized() && !previous->isMaximized();
    MakeRoomForPrograms();
    const QRect room = ProgramRoom();
    // Where the program windows are laid on a staircase of titles, the new one in front, when there is no free place
    // for it: the room, the screen's place of the program windows, else the program screen's room.
    QRect stairs = room;
    QRect place;
    if (!room.isNull()) {
        // In the room, below the title of the one opened before, no title over another's.
        place = FreeTitlePlace(room, previous, frame);
    } else {
        // The program windows' place in the screen in force (Stillwell's layouts have no 3D window), a title below the
        // one opened before where that one stands there.
        if (screenType_ >= kPreparationScreen && screenType_ <= kRunScreen) stairs = layoutPlace(screenType_);
        if (!stairs.isNull()) {
            place = FreeTitlePlace(stairs, previous, frame);
        } else {
            if (shownBefore) place = previous->geometry().adjusted(0, step, 0, 0);
            // The first one in the program screen takes its room, as Tile or Cascade would give it.
            if (place.isNull() && screenType_ == kProgramScreen) place = ProgramScreenRoom();
            const QRect usual = layoutPlace(kRunAndEditScreen);
            if (place.isNull()) place = usual;
            // Never over the 3D window beside the programs: at the usual place then.
            if (CellBesidePrograms() && place.intersects(graphicFrame_->geometry()) && !usual.isNull()) place = usual;
            // Below a small one (a cascade's), at the size of the usual place: large enough to work in.
            if (!place.isNull() && !usual.isNull() && (place.width() < kWorkableWidth || place.height() < kLeastHeight))
                place.setSize(place.size().expandedTo(usual.size()));
            stairs = ProgramScreenRoom();
        }
    }
    if (frame->isMaximized()) return;
    // Where no place is free of the other program windows' titles, they are laid on a staircase, the new one in front;
    // but at a start, the programs opened again go to the places they were kept at next: only the new one is placed.
    const auto onStairs = [&] {
        if (app_.AppFlags() & kAppStarting)
            frame->setGeometry(stairs);
        else
            LayProgramStaircase(stairs, frame);
    };
    if (place.isNull()) {
        onStairs();
        return;
    }
    // The room, or without the 3D window beside the programs the client area.
    const QRect client = room.isNull() ? client_->viewport()->rect() : room;
    const QRect bar = room.isNull() ? GraphicBarStrip() : QRect();
    const int top = bar.isNull() ? client.top() : std::max(client.top(), bar.bottom() + 1);
    // Inside the client area, as high as there is room for, below the 3D window's tool bar where it stands over it.
    place.setWidth(std::min(place.width(), client.width()));
    place.setHeight(std::min(std::max(place.height(), kLeastHeight), client.height()));
    if (!bar.isNull() && place.intersects(bar)) place.moveTop(top);
    place.moveRight(std::min(place.right(), client.right()));
    place.moveLeft(std::max(place.left(), client.left()));
    place.moveBottom(std::min(place.bottom(), client.bottom()));
    // Where it can be seen, the least way from there: its title uncovered and most of it, over no other program
    // window's title; failing that, where the least of it is covered.
    const QList<QRect> over = WindowsOverClient();
    const QList<QRect> titles = ProgramTitles(frame, step);
    const auto overATitle = [&titles](const QRect& candidate) {
        return std::any_of(titles.begin(), titles.end(), [&candidate](const QRect& t) { return t.intersects(candidate); });
    };
    const auto hidden = [&](const QRect& candidate) {
        if (TitleCovered(candidate, step, over) || overATitle(candidate))
            return std::int64_t(candidate.width()) * candidate.height() + 1;
        const QRect global(client_->viewport()->mapToGlobal(candidate.topLeft()), candidate.size());
        std::int64_t area = 0;
        for (const QRect& r : over) {
            const QRect common = r.intersected(global);
            if (!common.isEmpty()) area += std::int64_t(common.width()) * common.height();
        }
        return area;
    };
    const auto seen = [](const QRect& candidate, std::int64_t covered) {
        return covered * 5 <= std::int64_t(candidate.width()) * candidate.height();   // four fifths at least
    };
    QRect best = place;
    std::int64_t bestHidden = hidden(place);
    if (!seen(place, bestHidden)) {
        int bestDistance = -1;
        for (int y = top; y + kLeastHeight - 1 <= client.bottom(); y += step) {
            for (int x = client.left(); x + place.width() - 1 <= client.right() + kAcrossStep - 1; x += kAcrossStep) {
                QRect candidate(std::min(x, client.right() - place.width() + 1), y, place.width(),
                                std::min(place.height(), client.bottom() - y + 1));
                if (!bar.isNull() && candidate.intersects(bar)) continue;
                if (CellBesidePrograms() && candidate.intersects(graphicFrame_->geometry())) continue;
                const std::int64_t covered = hidden(candidate);
                const int distance = std::abs(candidate.left() - place.left()) + std::abs(candidate.top() - place.top());
                const bool better = seen(candidate, covered)
                                        ? !seen(best, bestHidden) || bestDistance < 0 || distance < bestDistance
                                        : !seen(best, bestHidden) && covered < bestHidden;
                if (!better) continue;
                best = candidate;
                bestHidden = covered;
                bestDistance = seen(candidate, covered) ? distance : -1;
            }
        }
    }
    // Nowhere over no other program window's title, or nowhere in view (the bars stand elsewhere than the screen in
    // force puts them, as after a move of the user's): the program windows on a staircase in their room, which the bars
    // leave, the new one in front.
    if (overATitle(best) || !seen(best, bestHidden)) {
        onStairs();
        return;
    }
    frame->setGeometry(best);
}

void CMainFrame::PlaceRestoredDocument(QMdiSubWindow* window)
{
    auto* frame = qobject_cast<CMDIOwnerDrawChildWnd*>(window);
    if (!frame || frame->isHidden() || frame->isMinimized()) return;
    const PlacingScope placing(placing_);
    // Back from its icon maximised (as the client area may bring it back), it would cover every other title: at a place
    // of its own.
    if (frame->isMaximized()) frame->showNormal();
    const int step = TitleStep(frame);
    const QList<QRect> titles = ProgramTitles(frame, step);
    const QRect place = frame->geometry();
    const bool free = client_->viewport()->rect().contains(place) &&
                      std::none_of(titles.begin(), titles.end(), [&place](const QRect& t) { return t.intersects(place); }) &&
                      !TitleCovered(place, step, WindowsOverClient());
    if (!free) {
        CMDIOwnerDrawChildWnd* previous = nullptr;
        const QList<QMdiSubWindow*> stacked = client_->subWindowList(QMdiArea::StackingOrder);
        for (auto it = stacked.rbegin(); it != stacked.rend() && !previous; ++it) {
            auto* document = qobject_cast<CMDIOwnerDrawChildWnd*>(*it);
            if (document && document != frame && !document->isHidden() && !document->isMinimized()) previous = document;
        }
        PlaceNewDocumentFrame(frame, previous);
    }
    BringForward(frame);
}

void CMainFrame::PlaceActiveDocument(CMDIOwnerDrawChildWnd* document, const QRect& place)
{
    // The program windows on a staircase of titles at the layout's place of the program window, the active one in
    // front: no layout leaves a program window's title under another, whatever laid them before (a cascade, a tiling,
    // another screen or the user's moves).
    LayProgramStaircase(place, document);
    // The one in front is the active one, the one the keyboard works in and the one the window state keeps in front. (A
    // 3D window the layout has just shown again took the activation, as a window of the client area does when shown,
    // while it stood behind the programs.)
    document->show();
    BringForward(document);
}
