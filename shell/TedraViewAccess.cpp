/*
 * Answers a text server's questions about an editor by running each one on the editor's own thread
 * and waiting for the result. The interface counts lines from 1 and the editor from 0, so line
 * numbers are shifted by one on the way in.
 */
#include "shell/TedraViewAccess.h"

#include <QThread>
#include <algorithm>
#include <cstring>

#include "shell/EditorControl.h"

// A blocking queued call to one's own thread would deadlock, hence the direct call. From another
// thread the wait is essential: the lambdas write to the caller's local variables. The editor's
// thread must be processing events, or the caller never wakes.
template <typename F>
void TedraViewAccess::OnEditorThread(F&& call)
{
    if (QThread::currentThread() == editor_->thread())
        call();
    else
        QMetaObject::invokeMethod(editor_, std::forward<F>(call), Qt::BlockingQueuedConnection);
}

int TedraViewAccess::LineCount()
{
    int count = 0;
    OnEditorThread([&] { count = editor_->GetLineCount(); });
    return count;
}

int TedraViewAccess::GetText(std::string& text)
{
    OnEditorThread([&] { text = editor_->GetWholeText(); });
    return 0;
}

int TedraViewAccess::LineLength(int line1)
{
    int length = 0;
    OnEditorThread([&] { length = editor_->LineLength(line1 - 1); });
    return length;
}

int TedraViewAccess::GetLine(int line1, char* buffer1024)
{
    std::string line;
    OnEditorThread([&] { line = editor_->GetLine(line1 - 1); });
    // The editor's buffer is 1024 bytes: a longer line is cut there.
    const std::size_t n = std::min<std::size_t>(line.size(), 1023);
    std::memcpy(buffer1024, line.data(), n);
    buffer1024[n] = '\0';
    // Returns the full length, not the copied one: a line of 1500 bytes gives 1023 in the buffer
    // and 1500 here.
    return static_cast<int>(line.size());
}

void TedraViewAccess::SelectAll()
{
    OnEditorThread([&] { editor_->selectAll(true); });
}

void TedraViewAccess::SetSelection(int startLine, int startColumn, int endLine, int endColumn)
{
    OnEditorThread([&] {
        // Column 1024 stands for the end of the line; a line past the text is its last line.
        const int last = std::max(editor_->GetLineCount() - 1, 0);
        const int toLine = std::min(endLine - 1, last);
        const int toColumn = endColumn >= 1024 || endLine - 1 > last ? editor_->LineLength(toLine) : endColumn;
        editor_->setSelection(std::min(startLine - 1, last), startColumn, toLine, toColumn);
    });
}
