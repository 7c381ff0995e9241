/*
 * Holds the one list of command keys and answers three questions from it: the whole table, the
 * keys of one command, and the keys an editor has to leave alone. The list is built on the first
 * call and not changed afterwards, so the three answers agree and keep the same order.
 */
#include "shell/base/CommandKeys.h"

#include <vector>

#include "shell/base/CommandIds.h"

namespace {

const std::vector<CommandKey>& Table()
{
    // A function-local static is built once, on first use and not at program start, and lives
    // until exit. The span AcceleratorTable returns points into it and stays valid for that long.
    static const std::vector<CommandKey> table = [] {
        const struct {
            int id;
            const char* keys;
        } named[] = {
            {cmd::EditSelectAll, "Ctrl+A"}, {cmd::EditCopy, "Ctrl+C"}, {cmd::EditCopy, "Ctrl+Ins"},
            {cmd::Show3D, "Ctrl+D"}, {cmd::EvaluateSelection, "Ctrl+E"}, {cmd::EditFind, "Ctrl+F"},
            {cmd::GoToLine, "Ctrl+G"}, {cmd::SetCheckHome, "Ctrl+H"}, {cmd::Lock, "Ctrl+L"}, {cmd::FileNew, "Ctrl+N"},
            {cmd::FileOpen, "Ctrl+O"}, {cmd::FilePrint, "Ctrl+P"}, {cmd::RunSettings, "Ctrl+R"},
            {cmd::FileSave, "Ctrl+S"}, {cmd::ToolLibrary, "Ctrl+T"}, {cmd::EditPaste, "Ctrl+V"},
            {cmd::EditPaste, "Shift+Ins"}, {cmd::EditCut, "Ctrl+X"}, {cmd::EditCut, "Shift+Del"},
            {cmd::EditRedo, "Ctrl+Y"}, {cmd::EditUndo, "Ctrl+Z"}, {cmd::EditUndo, "Alt+Backspace"},
            {cmd::ZeroPosition, "Ctrl+Shift+Z"}, {cmd::Help, "F1"}, {cmd::ContextHelp, "Shift+F1"},
            {cmd::DeleteLine, "F2"}, {cmd::SearchForward, "F3"}, {cmd::SearchBackward, "Shift+F3"},
            {cmd::ActivateJog, "F4"}, {cmd::RunContinue, "F5"}, {cmd::QuickRun, "Ctrl+F5"}, {cmd::Verify, "F6"},
            {cmd::QuickVerify, "Ctrl+F6"}, {cmd::PreviousPane, "Shift+F6"}, {cmd::GoToPosition, "F8"},
            {cmd::OperateAtc, "F12"}, {cmd::Drawbar, "Ctrl+F12"}, {cmd::Pause, "Pause"},
        };
        std::vector<CommandKey> keys;
        // A command with two keys has two rows, so EditUndo yields Ctrl+Z and then Alt+Backspace.
        for (const auto& n : named) keys.push_back({n.id, QKeySequence(QString::fromLatin1(n.keys))});
        // The numeric keypad's + and - carry the keypad modifier: no text names them apart from the main keys.
        keys.push_back({cmd::FeedOverrideUp,
                        QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))});
        keys.push_back({cmd::FeedOverrideDown,
                        QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))});
        return keys;
    }();
    return table;
}

}  // namespace

std::span<const CommandKey> AcceleratorTable()
{
    return Table();
}

QList<QKeySequence> AcceleratorKeysOf(int id)
{
    QList<QKeySequence> keys;
    for (const CommandKey& key : Table())
        if (key.id == id) keys.append(key.keys);
    return keys;
}

QList<QKeySequence> CommandKeySequences()
{
    QList<QKeySequence> keys;
    for (const CommandKey& key : Table()) keys.append(key.keys);
    // Added to this answer alone: AcceleratorTable does not list it, and
    // AcceleratorKeysOf(cmd::Stop) comes back empty.
    keys.append(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Space)));
    return keys;
}
