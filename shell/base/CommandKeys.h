#pragma once
// The keys of the main window's commands (the accelerator table): each runs its command wherever the keyboard is,
// in a program window too, so the editor gives up its own binding of any of them.

#include <QKeySequence>
#include <QList>
#include <span>

struct CommandKey {
    int id;             // the command
    QKeySequence keys;  // one key of it; a command may have two
};

// The accelerator table in its order, the numeric keypad's + and - (the feed override) among them.
std::span<const CommandKey> AcceleratorTable();
// The keys of one command in the table, in its order; none for a command the table does not name.
QList<QKeySequence> AcceleratorKeysOf(int id);
// Every key that runs a command of the main window: the table's, and Ctrl+Space (Stop), which the operator's key
// filter takes before any window sees it.
QList<QKeySequence> CommandKeySequences();
