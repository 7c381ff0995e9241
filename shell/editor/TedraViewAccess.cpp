#include "shell/editor/TedraViewAccess.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cstring>

// The editor lives on the user-interface thread: the question is asked there, and only there is it
// known whether the editor still exists.
template <typename F>
void TedraViewAccess::OnEditorThread(F&& call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        if (editor_) call();
        return;
    }
    QMetaObject::invokeMethod(app, [this, &call] { if (editor_) call(); }, Qt::BlockingQueuedConnection);
}

void TedraViewAccess::Detach()
{
    editor_.clear();
}

int TedraViewAccess::LineCount()
{
    int count = 0;
    OnEditorThread([&] { count = editor_->GetLineCount(); });
    return count;
}

int TedraViewAccess::GetText(std::string& text)
{
    int result = 1;
    OnEditorThread([&] {
        text = editor_->GetWholeText();
        result = 0;
    });
    return result;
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
