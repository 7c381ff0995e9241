#include "shell/base/CommandKeyRefresh.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "shell/base/CommandKeys.h"
#include "shell/base/CommandTable.h"

CommandKeyRefresh::CommandKeyRefresh(CommandTable& table) : QObject(&table), table_(table)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool CommandKeyRefresh::eventFilter(QObject* watched, QEvent* event)
{
    // The override is asked of the focus widget once per key press, before the shortcuts are looked up.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const CommandKey& entry : AcceleratorTable())
            if (entry.keys == pressed) table_.Update(entry.id);
    }
    return QObject::eventFilter(watched, event);
}
