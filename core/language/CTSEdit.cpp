/*
 * Passes line queries and edits on to an EditText, and answers with fixed values while there is
 * none.
 */
#include "core/language/CTSEdit.h"

#include <new>

CTSEdit::~CTSEdit() { Release(); }

void CTSEdit::Release()
{
    if (owned_) delete edit_;
    edit_ = nullptr;
    owned_ = false;
}

int CTSEdit::CreateHiddenEdit()
{
    // Released first, so a failed allocation leaves no buffer and the result is 0.
    Release();
    edit_ = new (std::nothrow) EditText();
    owned_ = edit_ != nullptr;
    return edit_ ? 1 : 0;
}

int CTSEdit::GetLineCount() { return edit_ ? edit_->LineCount() : 1; }
int CTSEdit::LineIndex(int line) { return edit_ ? edit_->LineIndex(line) : -1; }
int CTSEdit::LineLength(int position) { return edit_ ? edit_->LineLength(position) : 0; }
int CTSEdit::GetLine(int line, char* buffer, int length)
{
    return edit_ ? edit_->GetLine(line, buffer, length) : 0;
}

int CTSEdit::SetSel(int start, int end, int)
{
    if (!edit_) return 0;
    edit_->SetSel(start, end);
    return 1;
}

int CTSEdit::ReplaceSel(const char* text)
{
    if (!edit_) return 0;
    // A null text is passed on as an empty one.
    edit_->ReplaceSel(text ? text : "");
    return 1;
}
