/*
 * Connects each QAction to whichever target handles its id at that moment. A triggered action goes
 * to Execute, which finds the target, checks its state and runs the handler; Update takes the same
 * route to the state and copies it to the action. Targets are looked up anew each time, so a
 * change of active document needs no reconnecting.
 */
#include "shell/base/CommandTable.h"

void CommandTarget::On(int id, Handler handler, Update update)
{
    // A second On for the same id replaces both the handler and the update.
    handlers_[id] = Entry{std::move(handler), std::move(update)};
}

void CommandTarget::Run(int id) const
{
    if (auto it = handlers_.find(id); it != handlers_.end() && it->second.handler) it->second.handler();
}

CommandUi CommandTarget::State(int id) const
{
    CommandUi ui;
    if (auto it = handlers_.find(id); it != handlers_.end() && it->second.update) it->second.update(ui);
    return ui;
}

CommandTable::CommandTable(QObject* parent) : QObject(parent) {}

QAction* CommandTable::Add(int id, const QString& text, const QList<QKeySequence>& keys)
{
    // The first call decides: a later text or key list for the same id is ignored.
    if (auto it = actions_.find(id); it != actions_.end()) return it->second;
    auto* action = new QAction(text, this);
    action->setData(id);
    action->setObjectName(QString::number(id));
    if (!keys.isEmpty()) {
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    actions_[id] = action;
    return action;
}

QAction* CommandTable::Action(int id) const
{
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

CommandTarget* CommandTable::TargetOf(int id) const
{
    for (const auto& target : targets_)
        if (CommandTarget* t = target ? target() : nullptr; t && t->Handles(id)) return t;
    return nullptr;
}

CommandUi CommandTable::State(int id) const
{
    if (CommandTarget* target = TargetOf(id)) return target->State(id);
    CommandUi ui;
    ui.enabled = false;
    return ui;
}

bool CommandTable::Execute(int id)
{
    CommandTarget* target = TargetOf(id);
    // Asked again here because the action may still show the state of the last update pass.
    if (!target || !target->State(id).enabled) return false;
    target->Run(id);
    return true;
}

void CommandTable::Update(int id)
{
    QAction* action = Action(id);
    if (!action) return;
    const CommandUi ui = State(id);
    if (action->isEnabled() != ui.enabled) action->setEnabled(ui.enabled);
    if (ui.checkable && !action->isCheckable()) action->setCheckable(true);
    // setChecked does not emit triggered, so this does not run the command.
    if (action->isCheckable() && action->isChecked() != ui.checked) action->setChecked(ui.checked);
}

void CommandTable::UpdateAll()
{
    for (const auto& entry : actions_) Update(entry.first);
}
