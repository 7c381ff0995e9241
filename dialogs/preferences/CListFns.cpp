/*
 * Builds a list with one line per command of a security table and draws each line from the table's
 * present state, not from a stored check mark. SetTable keeps the command id in the line's user
 * role; CommandOf reads it back, Allowed looks it up in the table, and the delegate asks Allowed
 * whenever it paints. A change in the table therefore shows at the next repaint. The table is only
 * pointed to, never copied or deleted here, so it must outlive its use by the list.
 */
#include "dialogs/preferences/CListFns.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "core/base/CommandText.h"
#include "core/machine/SecurityTable.h"

namespace {

// A line: the box (crossed while allowed) and the name, greyed while forbidden.
class CommandDelegate final : public QStyledItemDelegate {
public:
    explicit CommandDelegate(CListFns* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QListWidgetItem* item = list_->item(index.row());
        if (!item) return;
        const bool allowed = list_->Allowed(item);
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        painter->save();
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        const QRect inner = option.rect.adjusted(5, 2, -2, -2);
        // A square as high as the line less 4 pixels. With a font height of 16 the line is 20
        // high, the box 16 wide, and the name starts at 16 + 12 = 28, 7 pixels right of the box.
        const QRect box(inner.left(), inner.top(), inner.height(), inner.height());
        const QColor ink = selected ? palette.highlightedText().color() : palette.text().color();
        painter->setPen(ink);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        if (allowed) {
            painter->drawLine(box.topLeft(), box.bottomRight());
            painter->drawLine(QPoint(box.left(), box.bottom()), QPoint(box.right(), box.top()));
        }
        const QColor grey = palette.color(QPalette::Disabled, QPalette::Text);
        painter->setPen(allowed ? ink : (selected ? palette.highlightedText().color() : grey));
        const QRect text = option.rect.adjusted(box.width() + 12, 0, 0, 0);
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, item->text());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int height = option.fontMetrics.height() + 4;
        // The base size knows nothing of the box, so its width is added here; the constants must
        // match those in paint. As item sizes are uniform, one line's height serves for the whole
        // list.
        size.setHeight(height);
        size.setWidth(size.width() + height + 12);
        return size;
    }

private:
    CListFns* list_;
};

}  // namespace

CListFns::CListFns(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new CommandDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { emit toggleRequested(); });
}

void CListFns::SetTable(SecurityTable* table)
{
    table_ = table;
    clear();
    setSortingEnabled(false);
    if (!table) return;
    for (int slot = 0; slot < table->Count(); ++slot) {
        const std::uint16_t id = table->GetId(slot);
        // Id 0 marks a slot without a command, and CommandOf returns the same 0 for no line, so
        // such a slot must not become a line.
        if (id == 0) continue;
        auto* item = new QListWidgetItem(QString::fromStdString(LoadCommandName(id)).remove('&'), this);
        item->setData(Qt::UserRole, id);
    }
    // Sorted once after filling, with automatic sorting off, so the lines aren't moved about while
    // they are added. Row order then differs from slot order: find a command by its stored id, not
    // by its row.
    sortItems();
    if (count() > 0) setCurrentRow(0);
}

std::uint16_t CListFns::CommandOf(const QListWidgetItem* item)
{
    return item ? static_cast<std::uint16_t>(item->data(Qt::UserRole).toUInt()) : 0;
}

bool CListFns::Allowed(const QListWidgetItem* item) const
{
    return table_ && item && table_->IsAllowed(CommandOf(item)) != 0;
}

void CListFns::keyPressEvent(QKeyEvent* event)
{
    // The page switches the command; the list moves on as usual.
    if (event->key() == Qt::Key_Space) emit toggleRequested();
    QListWidget::keyPressEvent(event);
}
