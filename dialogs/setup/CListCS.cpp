/*
 * Draws the rows of a single-selection list through a delegate that asks the list, at each paint,
 * which row is active and sets that row in bold. PaintSetupListRow supplies the ground, the
 * inversion and the frame, while the delegate adds the text.
 */
#include "dialogs/setup/CListCS.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include "dialogs/setup/SetupListRow.h"

// Each line at its top-left, the active system's in bold.
class CListCS::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(CListCS& list) : QStyledItemDelegate(&list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        PaintSetupListRow(painter, option, list_, [&] {
            QFont font = option.font;
            if (index.row() == list_.ActiveIndex()) font.setBold(true);
            painter->setFont(font);
            painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              index.data().toString());
        });
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Measured in bold for every row, so a row's text still fits and its size stays put when
        // it becomes the active one.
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
    // Item views paint on their viewport, so the repaint is requested there and not on the list
    // widget.
    viewport()->update();
}
