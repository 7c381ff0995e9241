#include "core/language/CTSTedra.h"

#include <algorithm>
#include <cstring>
#include <new>

CTSTedra::CTSTedra(ITedraView* view) : view_(view)
{
    if (!view_) return;
    lineCount_ = std::max(view_->LineCount(), 0);
    std::string text;
    if (view_->GetText(text) != 0) return;
    TakeSnapshot(text);
}

CTSTedra::CTSTedra(std::string_view text)
{
    // The snapshot is written in place with CR LF line ends (as EditText keeps them): a program of megabytes is
    // not copied through a normalised string first.
    if (text.empty() || !std::memchr(text.data(), '\r', text.size())) {
        CopyLineFeedText(text);
        return;
    }
    size_t length = 0;
    int ends = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            length += 2;
            ++ends;
        } else {
            ++length;
        }
    }
    if (length > 0x7FFFFFF0u) return;
    lineCount_ = ends + 1;
    char* out = Allocate(static_cast<int>(length));
    if (!out) return;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            *out++ = '\r';
            *out++ = '\n';
        } else {
            *out++ = c;
        }
    }
}

void CTSTedra::CopyLineFeedText(std::string_view text)
{
    // Lines ended by LF alone (the usual text on this platform): whole lines are copied at a time.
    const size_t ends = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    const size_t length = text.size() + ends;
    if (length > 0x7FFFFFF0u) return;
    lineCount_ = static_cast<int>(ends) + 1;
    char* out = Allocate(static_cast<int>(length));
    if (!out) return;
    const char* in = text.data();
    const char* const end = in + text.size();
    while (in < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(in, '\n', static_cast<size_t>(end - in)));
        const size_t n = static_cast<size_t>((lineEnd ? lineEnd : end) - in);
        std::memcpy(out, in, n);
        out += n;
        in += n;
        if (!lineEnd) break;
        *out++ = '\r';
        *out++ = '\n';
        ++in;
    }
}

char* CTSTedra::Allocate(int length)
{
    textLength_ = length;
    textArea_ = (length + 4) & ~3;
    const size_t size = static_cast<size_t>(textArea_) + 4u * static_cast<size_t>(lineCount_);
    // Megabytes for a big program, written once: large pages where the system has them.
    section_ = plat::AllocateLargeBuffer(size);
    if (!section_) return nullptr;
    // The NUL and the padding; the line table is filled as lines are reached, never read ahead of that.
    std::memset(section_.get() + length, 0, static_cast<size_t>(textArea_ - length));
    table_ = reinterpret_cast<uint32_t*>(section_.get() + textArea_);
    if (lineCount_ > 0) table_[0] = 0;
    highestKnown_ = 0;
    return section_.get();
}

void CTSTedra::TakeSnapshot(const std::string& text)
{
    if (text.size() > 0x7FFFFFF0u) return;
    if (char* out = Allocate(static_cast<int>(text.size()))) std::memcpy(out, text.data(), text.size());
}

const char* CTSTedra::StartOfLine(int line)
{
    const char* text = section_.get();
    if (line <= highestKnown_) return text + table_[line];
    const char* p = text + table_[highestKnown_];
    const char* end = text + textLength_;
    while (highestKnown_ < line) {
        p = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
        if (!p) return nullptr;  // the text ends before the line
        p += 2;                  // over the CR and its LF
        table_[++highestKnown_] = static_cast<uint32_t>(p - text);
    }
    return p;
}

int CTSTedra::GetLine(int line, char* buffer, int length)
{
    if (!buffer || length < 0) return 0;
    if (line < 0 || line >= lineCount_) {
        buffer[0] = '\0';
        return 0;
    }
    if (!table_) {
        if (!view_) {
            buffer[0] = '\0';
            return 0;
        }
        char answer[1024] = {};
        int answered = view_->GetLine(line + 1, answer);
        int count = std::clamp(std::min(answered, length), 0, static_cast<int>(sizeof answer) - 1);
        std::memcpy(buffer, answer, static_cast<size_t>(count));
        buffer[count] = '\0';
        return count;
    }
    std::lock_guard<std::mutex> guard(lock_);
    const char* p = StartOfLine(line);
    if (!p) {
        buffer[0] = '\0';
        return 0;
    }
    const size_t left = static_cast<size_t>(section_.get() + textLength_ - p);
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', std::min(left, static_cast<size_t>(length))));
    const int count = cr ? static_cast<int>(cr - p) : static_cast<int>(std::min(left, static_cast<size_t>(length)));
    std::memcpy(buffer, p, static_cast<size_t>(count));
    buffer[count] = '\0';
    if (count < length && p[count] == '\r' && line == highestKnown_ && line + 1 < lineCount_) {
        table_[++highestKnown_] = static_cast<uint32_t>(p + count + 2 - section_.get());
    }
    return count;
}

int CTSTedra::LineLength(int line) { return view_ ? view_->LineLength(line + 1) : 0; }

int CTSTedra::SetSel(int, int, int)
{
    // The only selection asked of this server is the whole text.
    if (view_) view_->SelectAll();
    return 1;
}

int CTSTedra::SelectLine(int line)
{
    if (!view_) return 0;
    if (line + 1 < lineCount_)
        view_->SetSelection(line + 1, 0, line + 2, 0);
    else
        view_->SetSelection(line + 1, 0, line + 1, 1024);
    return 1;
}
