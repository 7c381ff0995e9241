/*
 * Searches the whole top-level window rather than the field's parent, and compares places in that
 * window's coordinates, so labels in other containers count too.
 */
#include "shell/widgets/FieldLabel.h"

#include <QLabel>
#include <QLineEdit>

QString FieldLabel(const QLineEdit* edit)
{
    if (!edit) return {};
    const auto clean = [](QString text) {
        text.remove('&');
        text = text.trimmed();
        while (text.endsWith(':')) text.chop(1);
        return text.trimmed();
    };
    QWidget* top = edit->window();
    // The label that names the field as its buddy.
    for (const QLabel* label : top->findChildren<QLabel*>())
        if (label->buddy() == edit && !clean(label->text()).isEmpty()) return clean(label->text());
    // Else the nearest text label on the field's left, on its line.
    const QRect place(edit->mapTo(top, QPoint(0, 0)), edit->size());
    const QLabel* best = nullptr;
    int bestGap = 0;
    for (const QLabel* label : top->findChildren<QLabel*>()) {
        // isHidden is true only for a label hidden explicitly, so this also works before the
        // window is shown. A "<" is taken as markup.
        if (label->isHidden() || clean(label->text()).isEmpty() || label->text().contains('<')) continue;
        const QRect r(label->mapTo(top, QPoint(0, 0)), label->size());
        const int middle = r.center().y();
        if (middle < place.top() || middle > place.bottom() || r.left() >= place.left()) continue;
        const int gap = place.left() - r.right();
        // For a field starting at x = 200, labels ending at 120 and 190 give gaps of 80 and 10,
        // and the second wins. On equal gaps the first one found stays.
        if (!best || gap < bestGap) {
            best = label;
            bestGap = gap;
        }
    }
    if (best) return clean(best->text());
    return clean(edit->accessibleName());
}
