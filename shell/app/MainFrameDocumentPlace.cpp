// Where a new program window opens: in front of the other windows of the client area, where it can be seen. Under
// one of the Window menu's screens it takes the program windows' place in that screen; otherwise it goes one title
// below the program window that was active (the program screen's place when there was none). Then it is kept inside
// the client area and clear of the 3D window's title and tool bar, and moved the least it takes to bring its title
// out from under what stands over the client area (the floating windows: verification window, panel, jog bar; the
// logo). A program window reopened at a start keeps its place, but not over the 3D window's tool bar.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/WindowFrame.h"
#include "shell/documents/NCDocFrame.h"

namespace {

// A program window no lower than this: its title, a few lines of the program and its scroll bar.
constexpr int kLeastHeight = 160;
// The steps a title is moved across by, looking for a place where it can be seen.
constexpr int kAcrossStep = 40;

int TitleStep(const QWidget* frame)
{
    return std::max(18, frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame) + 4);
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
    // The program's other windows on the screen: floating bars, the help window, a dialog left open.
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window == this || !window->isVisible() || window->isMinimized()) continue;
        const Qt::WindowType type = window->windowType();
        if (type != Qt::Window && type != Qt::Tool && type != Qt::Dialog) continue;
        if (const QRect outer = WindowFrameRect(*window); outer.intersects(area)) over.append(outer);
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

void CMainFrame::PlaceNewDocumentFrame(CMDIOwnerDrawChildWnd* frame, CMDIOwnerDrawChildWnd* previous)
{
    const bool wasPlacing = placing_;
    placing_ = true;
    const int step = TitleStep(frame);
    const auto layoutPlace = [this](int type) {
        const PlacedWindow place =
            app_.Build().lathe ? LatheDocumentPlace(type) : ComputeScreenLayout(type, LayoutInput()).documentFrame;
        return place.placed ? QRect(place.rect.x, place.rect.y, place.rect.width, place.rect.height) : QRect();
    };
    QRect place;
    if (screenType_ >= kPreparationScreen && screenType_ <= kRunScreen) place = layoutPlace(screenType_);
    if (place.isNull() && previous && previous->isVisible() && !previous->isMinimized() && !previous->isMaximized())
        place = previous->geometry().adjusted(0, step, 0, 0);
    if (place.isNull()) place = layoutPlace(kRunAndEditScreen);
    if (place.isNull() || frame->isMaximized()) {
        placing_ = wasPlacing;
        return;
    }
    const QRect client = client_->viewport()->rect();
    const QRect bar = GraphicBarStrip();
    const int top = bar.isNull() ? client.top() : std::max(client.top(), bar.bottom() + 1);
    // Inside the client area, as high as there is room for, below the 3D window's tool bar where it stands over it.
    place.setWidth(std::min(place.width(), client.width()));
    place.setHeight(std::min(std::max(place.height(), kLeastHeight), client.height()));
    if (!bar.isNull() && place.intersects(bar)) place.moveTop(top);
    place.moveRight(std::min(place.right(), client.right()));
    place.moveLeft(std::max(place.left(), client.left()));
    place.moveBottom(std::min(place.bottom(), client.bottom()));
    // Where it can be seen, the least way from there: its title uncovered and most of it; failing that, where the
    // least of it is covered.
    const QList<QRect> over = WindowsOverClient();
    const auto hidden = [&](const QRect& candidate) {
        if (TitleCovered(candidate, step, over)) return std::int64_t(candidate.width()) * candidate.height() + 1;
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
    frame->setGeometry(best);
    placing_ = wasPlacing;
}
