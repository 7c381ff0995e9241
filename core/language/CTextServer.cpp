#include "core/language/CTextServer.h"

int CTextServer::SelectLine(int line)
{
    int start = LineIndex(line);
    if (start < 0) return start;
    return SetSel(start, start + LineLength(start), 1);
}

int CTextServer::ReplaceLine(int line, const char* text)
{
    SelectLine(line);
    return ReplaceSel(text);
}

int CTextServer::InsertLine(int line, const char* text)
{
    if (line < 0) line = GetLineCount();
    // A line past the end has no index: the text goes before the last line that has one. Texts built line by
    // line end with a line end, so their last line is the empty one and this appends.
    int position = -1;
    for (int n = line; n >= 0 && position < 0; --n) position = LineIndex(n);
    if (position < 0) position = 0;
    SetSel(position, position, 1);
    ReplaceSel(text);
    return 1;
}

int CTextServer::DeleteSelection() { return ReplaceSel(""); }
