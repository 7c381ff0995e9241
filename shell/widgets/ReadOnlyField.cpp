/*
 * Locks an edit field and copies the window colour over the base colour in all three palette
 * groups, so the look survives a loss of focus.
 */
#include "shell/widgets/ReadOnlyField.h"

#include <QLineEdit>
#include <QPalette>

void ShowAsReadOnly(QLineEdit* edit, const QString& whereSet)
{
    if (!edit) return;
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
    edit->setPalette(palette);
    if (!whereSet.isEmpty()) edit->setToolTip(whereSet);
}
