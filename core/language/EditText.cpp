/*
 * Keeps an edit buffer as one string with a selection of two character offsets into it. Text
 * coming in has its line ends turned into CR LF first, so the line functions search for that pair
 * alone. No line table is kept: each call scans the text again. An edit sets the selection first,
 * then replaces it.
 */
#include "core/language/EditText.h"

#include <algorithm>
#include <cstring>

namespace {
// LF, CR and CR LF each become one CR LF; LF followed by CR counts as two line ends, so "A\n\rB"
// gives "A\r\n\r\nB".
std::string WithCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    size_t i = 0;
    while (i < text.size()) {
        // The characters up to the next line end go over in one piece.
        const size_t end = text.find_first_of("\r\n", i);
        if (end == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, end - i));
        out += "\r\n";
        i = end + 1;
        if (text[end] == '\r' && i < text.size() && text[i] == '\n') ++i;
    }
    return out;
}
}  // namespace

void EditText::SetText(std::string_view text)
{
    text_ = WithCrLf(text);
    selStart_ = selEnd_ = 0;
}

// Counts line ends plus one: an empty text has one line, and "A\r\n" has two, the last empty.
int EditText::LineCount() const
{
    int count = 1;
    for (size_t p = text_.find("\r\n"); p != std::string::npos; p = text_.find("\r\n", p + 2)) ++count;
    return count;
}

// Lines count from 0. The empty line after a final CR LF exists, and its index equals the text
// size; beyond it the result is -1.
int EditText::LineIndex(int line) const
{
    if (line < 0) return -1;
    size_t position = 0;
    for (int n = 0; n < line; ++n) {
        size_t p = text_.find("\r\n", position);
        if (p == std::string::npos) return -1;
        position = p + 2;
    }
    return static_cast<int>(position);
}

int EditText::LineLength(int position) const
{
    if (position < 0 || static_cast<size_t>(position) > text_.size()) return 0;
    // Searching from position - 1 finds the line end just before a line's first character: in
    // "AB\r\nC", position 4 finds the pair at 2, so the line starts at 4 and its length is 1.
    size_t start = text_.rfind("\r\n", position == 0 ? std::string::npos : static_cast<size_t>(position) - 1);
    start = (position == 0 || start == std::string::npos) ? 0 : start + 2;
    if (start > static_cast<size_t>(position)) start = 0;
    size_t end = text_.find("\r\n", start);
    if (end == std::string::npos) end = text_.size();
    return static_cast<int>(end - start);
}

// Writes no NUL; the caller must use the returned count.
int EditText::GetLine(int line, char* buffer, int length) const
{
    int start = LineIndex(line);
    if (start < 0 || length <= 0 || !buffer) return 0;
    int count = std::min(LineLength(start), length);
    std::memcpy(buffer, text_.data() + start, static_cast<size_t>(count));
    return count;
}

void EditText::SetSel(int start, int end)
{
    int size = static_cast<int>(text_.size());
    // The end is settled before the start, because a negative start takes its value: (-1, -1) puts
    // an empty selection at the end of the text.
    if (end < 0 || end > size) end = size;
    if (start < 0) start = end;
    if (start > size) start = size;
    if (start > end) std::swap(start, end);
    selStart_ = start;
    selEnd_ = end;
}

void EditText::ReplaceSel(std::string_view text)
{
    std::string inserted = WithCrLf(text);
    text_.replace(static_cast<size_t>(selStart_), static_cast<size_t>(selEnd_ - selStart_), inserted);
    // The caret moves by the converted size: "G0\n" advances it by 4, not 3. An empty text just
    // deletes the selection.
    selStart_ = selEnd_ = selStart_ + static_cast<int>(inserted.size());
}
