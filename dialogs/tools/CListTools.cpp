/*
 * Draws a tool library as a list of silhouettes at one shared scale. Fill stores only a tool
 * number in each line and keeps a pointer to the library; painting looks the tool up again, so an
 * edited tool shows at the next repaint. Rescale derives the scale from the largest sizes and the
 * shaft height, so the shaft height has to be set before it. Rows and tool numbers differ as soon
 * as the fill leaves a tool out.
 */
#include "dialogs/tools/CListTools.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "core/base/GeomLib.h"
#include "core/machine/CToolLibrary.h"
#include "dialogs/tools/ToolPainterCanvas.h"

namespace {

constexpr int kCaptionBand = 15;
// In a line of 80 pixels the picture covers pixels 2 to 64 and the caption 65 to 79. This cut plus
// the picture's inset of 2 makes the band's 15, so the two constants must change together.
constexpr int kPictureCut = 13;

}  // namespace

// Paints one line from the list's present scale, shaft height and library, holding no drawing
// state of its own. The list is its parent and deletes it.
class CListTools::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(CListTools& list) : QStyledItemDelegate(&list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {list_.viewport()->width(), kItemHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect line = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const bool focused = option.state & QStyle::State_HasFocus;
        // A selected line is shown inverted while the list has the focus, else framed.
        const bool inverted = selected && list_.hasFocus();
        const QColor face = inverted ? option.palette.color(QPalette::Highlight) : option.palette.color(QPalette::Base);
        const QColor ink = inverted ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::Text);
        painter->save();
        painter->fillRect(line, face);
        painter->setPen(ink);
        // A line whose tool is gone from the library still gets its background and caption.
        if (const CTool* tool = list_.ToolAt(index.row())) {
            const QRect area = PictureArea(line);
            ToolPainterCanvas canvas(*painter);
            DrawToolProfile(*tool, canvas, {area.left(), area.top(), area.right(), area.bottom()}, list_.Scale(),
                            list_.ShaftHeight());
        }
        // QRect::bottom() is the last pixel inside the line, hence the 1 added before the band is
        // taken off.
        const QRect band(line.left(), line.bottom() + 1 - kCaptionBand, line.width(), kCaptionBand);
        painter->drawText(band, Qt::AlignCenter, QString::asprintf("Tool %02d", list_.ToolNumberAt(index.row())));
        if (selected && !inverted) {
            QPen dotted(ink, 1, Qt::DotLine);
            painter->setPen(dotted);
            // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's
            // size; the adjustment keeps the frame inside the line.
            painter->drawRect(line.adjusted(0, 0, -1, -1));
        } else if (focused && !selected) {
            painter->setPen(QPen(ink, 1, Qt::DotLine));
            painter->drawRect(line.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

private:
    CListTools& list_;
};

CListTools::CListTools(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new Delegate(*this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// A null library leaves an empty list and still counts as success.
int CListTools::Fill(CToolLibrary* library, int flags)
{
    clear();
    library_ = library;
    if (!library) return 1;
    for (int i = (flags & kFromOne) ? 1 : 0; i < library->ToolCount(); ++i) {
        if ((flags & kDefinedOnly) && !library->GetTool(i).IsDefined()) continue;
        auto* item = new QListWidgetItem(QString::number(i));
        // The number is kept as data because the row cannot stand for it: with kFromOne, row 0 is
        // tool 1.
        item->setData(Qt::UserRole, i);
        addItem(item);
        if (row(item) < 0) return 0;
    }
    return 1;
}

int CListTools::ToolNumberAt(int row) const
{
    const QListWidgetItem* line = item(row);
    return line ? line->data(Qt::UserRole).toInt() : -1;
}

CTool* CListTools::ToolAt(int row) const
{
    const int number = ToolNumberAt(row);
    // The number is checked against the library's present count, not the count at the time of the
    // fill.
    return library_ && number >= 0 && number < library_->ToolCount() ? &library_->GetTool(number) : nullptr;
}

int CListTools::RowOfTool(int tool) const
{
    for (int row = 0; row < count(); ++row)
        if (ToolNumberAt(row) == tool) return row;
    return -1;
}

// The common scale stays as it is, so a changed diameter or height needs Rescale as well.
void CListTools::RedrawLine(int row)
{
    if (QListWidgetItem* line = item(row)) viewport()->update(visualItemRect(line));
}

QRect CListTools::PictureArea(const QRect& line)
{
    return QRect(line.left(), line.top(), line.width(), line.height() - kPictureCut).adjusted(2, 2, -2, -2);
}

// The largest height and the largest width are gathered separately and may come from two different
// tools, so each tool fits at the resulting scale.
void CListTools::Rescale()
{
    if (count() == 0) return;
    double largestHeight = 0;
    double largestWidth = 0;
    for (int row = 0; row < count(); ++row) {
        const CTool* tool = ToolAt(row);
        if (!tool) continue;
        largestHeight = std::max(largestHeight, tool->height);
        // A Tapered End Mill counts with the wider of its two diameters: 3 and 10 count as 10.
        const double across =
            tool->type == kToolTaperedEndMill ? std::max(tool->diameter, tool->extra2) : tool->diameter;
        largestWidth = std::max(largestWidth, across);
    }
    // The first visible line's picture area; the lines all have one size.
    QRect line = visualItemRect(item(std::max(0, indexAt(QPoint(0, 0)).row())));
    if (line.width() <= 0) line = QRect(0, 0, viewport()->width(), kItemHeight);
    const QRect area = PictureArea(line);
    const double scale = ToolPictureScale(largestWidth, largestHeight, area.width(), area.height(), shaftHeight_);
    // A change within the tolerance keeps the old scale and saves the repaint.
    if (std::fabs(scale - scale_) <= GetTolerance()) return;
    scale_ = scale;
    viewport()->update();
}

void CListTools::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    // With no line to carry the focus mark, the frame goes around the whole viewport.
    if (count() == 0 && hasFocus()) {
        QPainter painter(viewport());
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
    }
}
