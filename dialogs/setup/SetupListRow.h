#pragma once
// A row of the set-up dialogs' own lists (the coordinate systems, the offset registers) as they draw it: on the
// window colour, inverted while it is selected in the list that has the focus, and framed by a focus rectangle
// while it is selected.

#include <QStyleOptionViewItem>
#include <functional>

class QPainter;
class QWidget;

// The row's ground and frame; `drawText` draws its texts with the painter's pen set for them (the painter's
// state is put back afterwards).
void PaintSetupListRow(QPainter* painter, const QStyleOptionViewItem& option, const QWidget& list,
                       const std::function<void()>& drawText);
