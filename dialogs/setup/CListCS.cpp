#include "dialogs/setup/CListCS.h"

#include <QPainter>
#include <QStyledItemDelegate>

// Each line on the window colour at its top-left, the active system's in bold; the selected line inverted while
// the list has the focus, and framed.
class CListCS::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(CListCS& list) : QStyledItemDelegate(&list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPalette& palette = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        const bool inverted = selected && list_.hasFocus();
        painter->save();
        painter->fillRect(option.rect, inverted ? palette.highlight() : palette.base());
        painter->setPen(inverted ? palette.highlightedText().color() : palette.text().color());
        QFont font = option.font;
        if (index.row() == list_.ActiveIndex()) font.setBold(true);
        painter->setFont(font);
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data().toString());
        if (selected) {
            QStyleOptionFocusRect focus;
            focus.rect = option.rect;
            focus.palette = palette;
            list_.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, &list_);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QFont font = option.font;
        font.setBold(true);
        const QFontMetrics metrics(font);
        return {metrics.horizontalAdvance(index.data().toString()) + 6, metrics.height() + 2};
    }

private:
    CListCS& list_;
};

CListCS::CListCS(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new Delegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void CListCS::SetActiveIndex(int index)
{
    if (index == active_) return;
    active_ = index;
    viewport()->update();
}
