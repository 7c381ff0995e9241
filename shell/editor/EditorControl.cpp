#include "shell/editor/EditorControl.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QKeyEvent>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <algorithm>

#include "shell/base/CommandKeys.h"

CTedraEdit::CTedraEdit(QWidget* parent) : QsciScintilla(parent)
{
    setEolMode(QsciScintilla::EolWindows);
    setUtf8(false);
    setMarginWidth(0, 0);
    setMarginWidth(1, 0);
    ReleaseKeys();
}

void CTedraEdit::ReleaseKeys()
{
    // A key QScintilla binds wins over every shortcut while the editor has the keyboard. The keys of the main
    // window's commands are the commands' wherever the keyboard is (Ctrl+L locks, it does not cut the line;
    // Ctrl+Shift+Z is Zero Position, not a second Redo), so the editor drops them.
    QList<int> taken;
    for (const QKeySequence& keys : CommandKeySequences()) {
        // The editor's keys carry no keypad modifier: Ctrl and the keypad's + is its Ctrl and +.
        const QKeyCombination key = keys[0];
        taken.append(key.key() | static_cast<int>(key.keyboardModifiers() & ~Qt::KeypadModifier));
    }
    // What changes the text where the user does not look: a line cut, copied below, swapped with the one above or
    // deleted, and the selection's case changed. A program changed that way ran with a block moved.
    const QsciCommand::Command unseen[] = {QsciCommand::LineCut, QsciCommand::LineDuplicate,
                                           QsciCommand::LineTranspose, QsciCommand::LineDelete,
                                           QsciCommand::SelectionLowerCase, QsciCommand::SelectionUpperCase,
                                           QsciCommand::SelectionDuplicate, QsciCommand::MoveSelectedLinesUp,
                                           QsciCommand::MoveSelectedLinesDown, QsciCommand::ReverseLines};
    for (QsciCommand* command : standardCommands()->commands()) {
        const bool off = std::find(std::begin(unseen), std::end(unseen), command->command()) != std::end(unseen);
        for (const int key : {command->key(), command->alternateKey()})
            if (key && (off || taken.contains(key)) && !releasedKeys_.contains(key)) releasedKeys_.append(key);
        if (off || taken.contains(command->key())) command->setKey(0);
        if (off || taken.contains(command->alternateKey())) command->setAlternateKey(0);
    }
    for (const int key : taken)
        if (!releasedKeys_.contains(key)) releasedKeys_.append(key);
}

void CTedraEdit::keyPressEvent(QKeyEvent* event)
{
    // A released key reaches the editor only when its command is greyed: it does nothing then, and never types the
    // letter it carries.
    const int key = event->key() | static_cast<int>(event->modifiers() & ~Qt::KeypadModifier);
    if (releasedKeys_.contains(key)) {
        event->accept();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

EditSelection CTedraEdit::GetSel() const
{
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    if (lineFrom < 0) {
        getCursorPosition(&lineFrom, &indexFrom);
        lineTo = lineFrom;
        indexTo = indexFrom;
    }
    return {indexFrom, indexTo, lineFrom + 1, lineTo + 1};
}

void CTedraEdit::SetSel(const EditSelection& s)
{
    setSelection(s.startLine - 1, s.startColumn, s.endLine - 1, s.endColumn);
}

std::string CTedraEdit::GetSelText() const
{
    return selectedText().toStdString();
}

bool CTedraEdit::GetModify() const
{
    return isModified();
}

void CTedraEdit::SetModify(bool modified)
{
    setModified(modified);
}

int CTedraEdit::GetLineCount() const
{
    return lines();
}

std::string CTedraEdit::GetLine(int line) const
{
    if (line < 0 || line >= lines()) return {};
    QByteArray bytes = text(line).toLatin1();
    while (!bytes.isEmpty() && (bytes.endsWith('\n') || bytes.endsWith('\r'))) bytes.chop(1);
    return bytes.toStdString();
}

int CTedraEdit::LineLength(int line) const
{
    return static_cast<int>(GetLine(line).size());
}

void CTedraEdit::ReplaceSel(const std::string& text)
{
    replaceSelectedText(QString::fromStdString(text));
}

void CTedraEdit::SetReadOnlyState(bool on)
{
    setReadOnly(on);
}

void CTedraEdit::SetWholeText(const std::string& text)
{
    setText(QString::fromLatin1(text.data(), static_cast<int>(text.size())));
}

std::string CTedraEdit::GetWholeText() const
{
    const QByteArray bytes = text().toLatin1();
    std::string out;
    out.reserve(static_cast<std::size_t>(bytes.size()) + 16);
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

bool CTedraEdit::QueryCommand(EditCommand command) const
{
    switch (command) {
    case EditCommand::Undo: return isUndoAvailable() && !isReadOnly();
    case EditCommand::Redo: return isRedoAvailable() && !isReadOnly();
    case EditCommand::Cut:
    case EditCommand::Clear: return hasSelectedText() && !isReadOnly();
    case EditCommand::Copy: return hasSelectedText();
    case EditCommand::Paste: return !isReadOnly() && !QApplication::clipboard()->text().isEmpty();
    case EditCommand::SelectAll: return length() > 0;
    case EditCommand::DeleteAll: return !isReadOnly();
    }
    return false;
}

void CTedraEdit::DoCommand(EditCommand command)
{
    if (!QueryCommand(command)) return;
    switch (command) {
    case EditCommand::Undo: undo(); break;
    case EditCommand::Redo: redo(); break;
    case EditCommand::Cut: cut(); break;
    case EditCommand::Copy: copy(); break;
    case EditCommand::Paste: paste(); break;
    case EditCommand::Clear: removeSelectedText(); break;
    case EditCommand::SelectAll: selectAll(true); break;
    case EditCommand::DeleteAll: clear(); break;
    }
}

namespace {

bool MatchesSelection(const QsciScintilla& editor, const QString& text, int flags)
{
    const Qt::CaseSensitivity cs = (flags & 0x4) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return editor.hasSelectedText() && editor.selectedText().compare(text, cs) == 0;
}

}  // namespace

bool CTedraEdit::FindNext(const QString& text, int flags, bool forward)
{
    if (text.isEmpty()) return false;
    int line = 0, index = 0;
    if (hasSelectedText()) {
        int fromLine = 0, fromIndex = 0, toLine = 0, toIndex = 0;
        getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
        // Forward from the selection's end, backward from its start: never the match already selected.
        line = forward ? toLine : fromLine;
        index = forward ? toIndex : fromIndex;
    } else {
        getCursorPosition(&line, &index);
    }
    return findFirst(text, false, (flags & 0x4) != 0, (flags & 0x2) != 0, true, forward, line, index);
}

bool CTedraEdit::ReplaceNext(const QString& text, const QString& with, int flags)
{
    if (isReadOnly() || text.isEmpty()) return false;
    if (!MatchesSelection(*this, text, flags)) {
        FindNext(text, flags, true);
        return false;
    }
    replaceSelectedText(with);
    FindNext(text, flags, true);
    return true;
}

int CTedraEdit::ReplaceAll(const QString& text, const QString& with, int flags)
{
    if (isReadOnly() || text.isEmpty()) return 0;
    int count = 0;
    beginUndoAction();
    bool found = findFirst(text, false, (flags & 0x4) != 0, (flags & 0x2) != 0, false, true, 0, 0);
    while (found) {
        replace(with);
        ++count;
        found = findNext();
    }
    endUndoAction();
    return count;
}

QColor CTedraEdit::RunningLineColour()
{
    // Amber: plain to see on a locked view's grey and on white, and black text stays easy to read on it.
    return QColor(255, 214, 110);
}

void CTedraEdit::MarkRunningLine(int line)
{
    if (runningMarker_ < 0) {
        runningMarker_ = markerDefine(QsciScintilla::Background);
        if (runningMarker_ < 0) return;
        setMarkerBackgroundColor(RunningLineColour(), runningMarker_);
    }
    line = std::min(line, lines() - 1);
    if (line < 0) line = -1;
    if (line == runningLine_) return;
    markerDeleteAll(runningMarker_);
    runningLine_ = line;
    if (line >= 0) markerAdd(line, runningMarker_);
}
