/*
 * Draws a status bar made of panes that are measured, placed and painted here instead of by
 * QStatusBar. SetIndicators turns a table of indicators into panes with fixed widths; Layout then
 * works out their rectangles afresh whenever painting, hit testing or a tooltip needs them, so no
 * positions are stored. Setters address a pane by index, while the mouse and tooltip code works
 * with ids and converts through CommandToIndex. Text and style setters ask for a repaint only when
 * something really changes.
 */
#include "shell/app/CCustomStatBar.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace {

constexpr int kInsetLeft = 4;
constexpr int kInsetTop = 2;
constexpr int kGap = 2;

}  // namespace

// Each row gives the id, the text that sets the width, the tip, the command sent on a double click
// (0 for none) and whether the pane starts blank. The sample text is also the first text shown
// unless the row starts blank: "LOCK" appears at once, while "9999999 : 9999999" only reserves
// room.
const CCustomStatBar::Indicator CCustomStatBar::kMainPanes[8] = {
    {0, nullptr, nullptr, 0},
    {1805, "Homed", "Machine Homed State", 32855},
    {59137, "CAP", "Caps Lock State", 0},
    {59138, "NUM", "Num Lock State", 0},
    {1801, "9999999 : 9999999", "Current Line : Total Lines", 32832, true},
    {1803, "LOCK", "File Locking State", 32781},
    {1806, "MOD", "File Modified State", 0},
    {1804, "HH:MM AM", "Current Time", 0, true},
};

const CCustomStatBar::Indicator CCustomStatBar::kPreviewPanes[3] = {
    {0, nullptr, nullptr, 0},
    {1816, " 999999 Pages", "# Pages", 0, true},
    {1804, "HH:MM AM", "Current Time", 0, true},
};

CCustomStatBar::CCustomStatBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    setMouseTracking(false);
}

// Rebuilds all panes, so texts and styles set earlier are lost and indexes follow the new table.
void CCustomStatBar::SetIndicators(std::span<const Indicator> indicators)
{
    panes_.clear();
    // Widths are measured once with the font of this moment; after a font change the indicators
    // have to be set again.
    const QFontMetrics metrics(font());
    const QScreen* screen = QApplication::primaryScreen();
    const int quarter = (screen ? screen->geometry().width() : 1024) / 4;
    for (std::size_t i = 0; i < indicators.size(); ++i) {
        const Indicator& in = indicators[i];
        Pane pane{in.id, 0, 0, {}, in.tip ? QString::fromLatin1(in.tip) : QString(), in.doubleClickCommand};
        // Id 0 is the message pane. It has no sample text and gets a quarter of the screen's
        // width, 480 on a 1920 pixel screen; in first place it also loses its border and takes up
        // spare room.
        if (in.id == 0) {
            pane.width = quarter;
            if (i == 0) pane.style = kNoBorders | kStretch;
        } else {
            const QString sizeText = QString::fromLatin1(in.sizeText);
            pane.width = metrics.horizontalAdvance(sizeText);
            if (!in.startsBlank) pane.text = sizeText;
        }
        panes_.push_back(pane);
    }
    update();
}

// Gives the first pane with the id, or -1. The index methods accept -1 and answer with an empty
// value or do nothing, so results can be passed on unchecked.
int CCustomStatBar::CommandToIndex(int id) const
{
    for (std::size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i].id == id) return static_cast<int>(i);
    return -1;
}

int CCustomStatBar::GetItemID(int index) const
{
    return index >= 0 && index < PaneCount() ? panes_[static_cast<std::size_t>(index)].id : -1;
}

unsigned CCustomStatBar::GetPaneStyle(int index) const
{
    return index >= 0 && index < PaneCount() ? panes_[static_cast<std::size_t>(index)].style : 0;
}

void CCustomStatBar::SetPaneStyle(int index, unsigned style)
{
    if (index < 0 || index >= PaneCount()) return;
    Pane& pane = panes_[static_cast<std::size_t>(index)];
    if (pane.style == style) return;
    pane.style = style;
    ++repaints_;
    update(GetItemRect(index));
}

// Changes only the disabled bit and keeps the rest of the style. A wrong index reads as style 0
// and is then turned away by SetPaneStyle.
void CCustomStatBar::EnablePane(int index, bool on)
{
    const unsigned style = GetPaneStyle(index);
    SetPaneStyle(index, on ? (style & ~kDisabled) : (style | kDisabled));
}

bool CCustomStatBar::SetPaneText(int index, const QString& text)
{
    if (index < 0 || index >= PaneCount()) return false;
    Pane& pane = panes_[static_cast<std::size_t>(index)];
    if (pane.text == text) return true;
    pane.text = text;
    ++repaints_;
    // The border pixel on each side is left out, as a new text doesn't alter the frame.
    update(GetItemRect(index).adjusted(1, 1, -1, -1));
    return true;
}

QString CCustomStatBar::PaneText(int index) const
{
    return index >= 0 && index < PaneCount() ? panes_[static_cast<std::size_t>(index)].text : QString();
}

// Reading also resets, so the result covers the text and style changes since the last call;
// SetIndicators is not counted.
int CCustomStatBar::TakeRepaintCount()
{
    const int n = repaints_;
    repaints_ = 0;
    return n;
}

void CCustomStatBar::SetMessageText(const QString& text)
{
    SetPaneText(CommandToIndex(0), text);
}

QString CCustomStatBar::MessageText() const
{
    return PaneText(CommandToIndex(0));
}

QString CCustomStatBar::TipOf(int id) const
{
    const int index = CommandToIndex(id);
    return index < 0 ? QString() : panes_[static_cast<std::size_t>(index)].tip;
}

// Places the panes from left to right and gives the room left over to the first stretching pane.
// Panes are never shrunk: when the bar is too narrow, the one crossing the right end is cut there
// and those beyond keep a null rectangle, which painting and hit testing pass over.
std::vector<QRect> CCustomStatBar::Layout() const
{
    QRect r = rect().adjusted(kInsetLeft, kInsetTop, 0, 0);
    const int grip = SizeBoxShown() ? std::min(r.height(), 16) : 0;
    r.setRight(r.right() - grip);
    const int xMax = r.right() + (grip == 0 ? 1 : 0);
    // The 2 gives back the gap counted after the last pane. With 996 pixels from x = 4 and panes
    // of 250 and 40, spare is 998 - 256 - 46 = 696; the first pane covers 4 to 953 and the second
    // 956 to 999, exactly the right edge.
    int spare = r.width() + 2;
    for (const Pane& p : panes_) spare -= p.width + 4 + kGap;
    std::vector<QRect> rects(panes_.size());
    int x = r.left();
    for (std::size_t i = 0; i < panes_.size() && x < xMax; ++i) {
        // The 4 matches the text margin of 2 pixels on each side used when painting, so the sample
        // text just fits.
        int w = panes_[i].width + 4;
        if ((panes_[i].style & kStretch) && spare > 0) {
            w += spare;
            spare = 0;
        }
        rects[i] = QRect(QPoint(x, r.top()), QPoint(std::min(x + w - 1, xMax), r.bottom()));
        x += w + kGap;
    }
    return rects;
}

QRect CCustomStatBar::GetItemRect(int index) const
{
    const auto rects = Layout();
    return index >= 0 && index < static_cast<int>(rects.size()) ? rects[static_cast<std::size_t>(index)] : QRect();
}

// Returns a pane id, not an index; the gaps between panes and the space outside them give -1.
int CCustomStatBar::HitTestPane(const QPoint& point) const
{
    const auto rects = Layout();
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(point)) return panes_[i].id;
    return -1;
}

QSize CCustomStatBar::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(200, metrics.height() + 4 + kInsetTop);
}

// No grip where the window can't be dragged larger: maximized, full screen or of fixed size, or
// when the bar is itself the top-level window.
bool CCustomStatBar::SizeBoxShown() const
{
    const QWidget* frame = window();
    if (!frame || frame == this) return false;
    return !(frame->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
           frame->minimumSize() != frame->maximumSize();
}

void CCustomStatBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    // Maximizing or restoring the window resizes the bar too, so this is where the real grip is
    // brought in line with the room Layout keeps for it.
    if (isSizeGripEnabled() != SizeBoxShown()) setSizeGripEnabled(SizeBoxShown());
}

QString CCustomStatBar::ShownText(std::size_t i, const QRect& room) const
{
    const Pane& pane = panes_[i];
    // An inactive editor's line pane reads zeros; a text longer than its pane ends in "...".
    const QString text = pane.id == 1801 && (pane.style & kDisabled) ? QString::asprintf("%6ld : %6ld", 0L, 0L) : pane.text;
    const QFontMetrics metrics(font());
    return metrics.horizontalAdvance(text) <= room.width() ? text : metrics.elidedText(text, Qt::ElideRight, room.width());
}

// Reports the same text and the same inner rectangle that paintEvent uses; a change to the margins
// has to be made in both.
std::vector<TextCell> CCustomStatBar::TextCells() const
{
    const auto rects = Layout();
    std::vector<TextCell> cells;
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        if (rects[i].isNull()) continue;
        const QRect room = rects[i].adjusted(2, 1, -2, -1);
        cells.push_back({room, ShownText(i, room), font()});
    }
    return cells;
}

void CCustomStatBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const auto rects = Layout();
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        const Pane& pane = panes_[i];
        const QRect r = rects[i];
        if (r.isNull()) continue;
        const bool disabled = pane.style & kDisabled;
        const QString text = ShownText(i, r.adjusted(2, 1, -2, -1));
        // The fill goes first, or it would cover the frame drawn next.
        if (pane.id == 1801 && disabled) painter.fillRect(r, palette().color(QPalette::Button));
        if (!(pane.style & kNoBorders)) {
            QStyleOptionFrame frame;
            frame.initFrom(this);
            frame.rect = r;
            frame.lineWidth = 1;
            frame.state |= (pane.style & kPopOut) ? QStyle::State_Raised : QStyle::State_Sunken;
            style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        }
        // Comes after the frame, so that a blank pane still shows its border.
        if (text.isEmpty()) continue;
        painter.setPen(palette().color(disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText));
        painter.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

void CCustomStatBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A click beside the panes yields id -1, which finds no pane and ends here.
    const int index = CommandToIndex(HitTestPane(event->position().toPoint()));
    if (index < 0) return;
    const int command = panes_[static_cast<std::size_t>(index)].command;
    // Command 0 means the pane does nothing on a double click, as with CAP and NUM; an unset
    // sendCommand is passed over as well.
    if (command && sendCommand) sendCommand(command);
}

bool CCustomStatBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int id = HitTestPane(help->pos());
        const QString tip = id < 0 ? QString() : TipOf(id);
        // Moving to a pane without a tip, such as the message pane, takes down one still showing.
        // The pane's rectangle given to showText makes the tip vanish once the mouse leaves that
        // pane.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this, GetItemRect(CommandToIndex(id)));
        return true;
    }
    return QStatusBar::event(event);
}
