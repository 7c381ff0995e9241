/*
 * Divides the window's height among stacked rows and paints their frames, leaving the contents to
 * DrawRow. Row count and spans give the total of text lines, from which LineHeightFor derives one
 * line height; painting uses the value kept in lineHeight_, while RowRectFor works it out for a
 * given size. Both walk the rows the same way, so a change to gaps or insets must be made in both.
 */
#include "shell/docking/CWndListView.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "shell/base/ShellStrings.h"

CWndListView::CWndListView(int rows, unsigned flags, QWidget* parent)
    : CDockFloatWnd(parent), flags_(flags), rows_(std::max(rows, 1)), lines_(std::max(rows, 1))
{
}

bool CWndListView::Create(const QString& text, const QRect& rect)
{
    setWindowTitle(text);
    setGeometry(rect);
    return true;
}

bool CWndListView::CreateTitled(int stringId, const QRect& rect)
{
    const QString title = Str(static_cast<std::uint32_t>(stringId));
    if (title.isEmpty()) return false;
    return Create(title, rect);
}

void CWndListView::SetRowCount(int rows)
{
    rows_ = std::max(rows, 1);
    SetRowSpans(spans_);
}

void CWndListView::SetRowSpans(std::span<const std::uint8_t> spans)
{
    spans_.assign(spans.begin(), spans.end());
    lines_ = 0;
    for (int r = 0; r < rows_; ++r) lines_ += RowSpan(r);
    lines_ = std::max(lines_, 1);
    lineHeight_ = LineHeightFor(height());
}

int CWndListView::RowSpan(int row) const
{
    // A span of 0 in the list counts as 1, so each row takes at least one line.
    return row >= 0 && row < static_cast<int>(spans_.size()) ? std::max<int>(spans_[static_cast<std::size_t>(row)], 1) : 1;
}

int CWndListView::LineHeightFor(int height) const
{
    // Two pixels a row cover the gaps between rows and the 1-pixel border at top and bottom.
    // lines_ is kept at 1 or more, so the division holds; a window too low gives 0.
    return std::max(0, (height - 2 * rows_) / lines_);
}

int CWndListView::SnappedHeight(int height) const
{
    // With 3 rows of one line, a height of 64 gives a line height of (64 - 6) / 3 = 19 and snaps
    // to 6 + 57 = 63.
    return 2 * rows_ + lines_ * LineHeightFor(height);
}

QRect CWndListView::RowRectFor(int row, const QSize& size) const
{
    const QRect inner = QRect(QPoint(0, 0), size).adjusted(1, 1, -1, -1);
    const int lineHeight = LineHeightFor(size.height());
    int top = inner.top();
    for (int r = 0; r < row; ++r) top += RowSpan(r) * lineHeight + 2;
    QRect result(inner.left(), top, inner.width(), RowSpan(row) * lineHeight);
    if (flags_ & kSunkenRows) result.adjust(2, 2, -2, -2);
    return result;
}

void CWndListView::DrawRow(QPainter& painter, const QRect& row, int)
{
    painter.fillRect(row, palette().color(QPalette::Button));
}

void CWndListView::resizeEvent(QResizeEvent* event)
{
    CDockFloatWnd::resizeEvent(event);
    const int before = lineHeight_;
    lineHeight_ = LineHeightFor(height());
    // The division drops the remainder, so a resize of a few pixels may keep the line height and
    // skip the hook: 3 one-line rows get 18 at heights 60 and 62 alike.
    if (lineHeight_ != before) OnLineHeightChanged();
}

void CWndListView::paintEvent(QPaintEvent* event)
{
    if (!isVisible()) return;
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const QRect client = rect();
    if (!(flags_ & kNoBackground)) painter.fillRect(client, face);
    // A raised frame, then a face-coloured one inside it.
    const auto frame = [&painter](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    };
    frame(client, light, shadow);
    frame(client.adjusted(1, 1, -1, -1), face, face);
    BeginPaintRows(painter);
    const QRect inner = client.adjusted(1, 1, -1, -1);
    int top = inner.top();
    for (int r = 0; r < rows_; ++r) {
        QRect row(inner.left(), top, inner.width(), RowSpan(r) * lineHeight_);
        // Moved on before the region test, since a skipped row still takes up its room.
        top = row.top() + row.height() + 2;
        if (!event->region().intersects(row)) continue;
        if (flags_ & kSunkenRows) {
            frame(row.adjusted(0, 0, -1, -1), shadow, light);
            row.adjust(2, 2, -2, -2);
        }
        DrawRow(painter, row, r);
    }
    EndPaintRows(painter);
}

QFont FitFont(QFont font, std::span<const std::pair<QString, QRect>> texts, double minPoints, double maxPoints)
{
    const auto fits = [&texts](const QFont& f) {
        const QFontMetrics metrics(f);
        for (const auto& [text, room] : texts) {
            if (metrics.height() > room.height()) return false;
            if (!text.isEmpty() && metrics.horizontalAdvance(text) > room.width()) return false;
        }
        return true;
    };
    // Half points down from the largest size allowed; the smallest when nothing larger fits.
    for (double points = maxPoints; points > minPoints; points -= 0.5) {
        font.setPointSizeF(points);
        if (fits(font)) return font;
    }
    // Taken without a test: from 10 down to 8 the loop tries 10, 9.5, 9 and 8.5, then 8 is
    // returned even if a text overflows.
    font.setPointSizeF(minPoints);
    return font;
}
