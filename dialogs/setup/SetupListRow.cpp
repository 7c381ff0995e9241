/*
 * Paints a list row in layers: the ground, the caller's text, then the focus frame on top.
 */
#include "dialogs/setup/SetupListRow.h"

#include <QPainter>
#include <QStyle>
#include <QWidget>

void PaintSetupListRow(QPainter* painter, const QStyleOptionViewItem& option, const QWidget& list,
                       const std::function<void()>& drawText)
{
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    // A selected row in a list without focus keeps the plain colours and is told apart by its
    // frame alone.
    const bool inverted = selected && list.hasFocus();
    painter->save();
    painter->fillRect(option.rect, inverted ? palette.highlight() : palette.base());
    painter->setPen(inverted ? palette.highlightedText().color() : palette.text().color());
    drawText();
    if (selected) {
        QStyleOptionFocusRect focus;
        focus.rect = option.rect;
        focus.palette = palette;
        list.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, &list);
    }
    // Also undoes any font or pen the callback set, so the next row starts clean.
    painter->restore();
}
