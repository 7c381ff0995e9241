#include "shell/base/CommandKeyFilter.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>

#include "shell/base/CommandKeys.h"
#include "shell/base/CommandTable.h"

CommandKeyFilter::CommandKeyFilter(CommandTable& table) : QObject(&table), table_(table)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool CommandKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (const CommandKey& entry : AcceleratorTable()) {
        if (entry.keys != pressed) continue;
        // The override is asked of the focus widget once per key press, before the shortcuts are looked up.
        if (type == QEvent::ShortcutOverride) {
            table_.Update(entry.id);
        } else if (key->modifiers() & Qt::KeypadModifier) {
            // A keypad key that comes as a key press found no shortcut: it is the command's all the same. (Where the
            // shortcut was found, as on platforms that keep the keypad modifier, no key press comes.)
            table_.Update(entry.id);
            if (QAction* action = table_.Action(entry.id); action && action->isEnabled()) action->trigger();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
