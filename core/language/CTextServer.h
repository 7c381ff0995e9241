#pragma once
// CTextServer: line-by-line access to the text of an NC program wherever that text lives. Line numbers count
// from 0. The run engine reads its program through one (core/language/ProgramText.h); CTSEdit works on an edit buffer,
// CTSTedra on a snapshot of an editor view's text.

class CTextServer {
public:
    virtual ~CTextServer() = default;

    virtual int GetLineCount() = 0;
    // Character position of the line's first character; negative when the line does not exist.
    virtual int LineIndex(int line) = 0;
    // Length of the line that holds the position.
    virtual int LineLength(int position) = 0;
    // Copies at most length characters of the line (without its line end) and returns how many; the buffer
    // holds length + 1 characters.
    virtual int GetLine(int line, char* buffer, int length) = 0;
    virtual int SetSel(int start, int end, int noScroll) = 0;
    virtual int ReplaceSel(const char* text) = 0;

    virtual int SelectLine(int line);
    virtual int ReplaceLine(int line, const char* text);
    // Inserts the text (which carries its own line end) before the line; a negative line appends.
    virtual int InsertLine(int line, const char* text);
    virtual int DeleteSelection();
};
