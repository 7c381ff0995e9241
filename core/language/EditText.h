#pragma once
// EditText: the in-memory multi-line edit buffer behind CTSEdit (the hidden edit control that holds a private
// copy of a program's text). Lines are separated by CR LF, as an edit control keeps them; a text handed in with
// bare LF or CR line ends is stored with CR LF.

#include <string>
#include <string_view>

class EditText {
public:
    EditText() = default;
    explicit EditText(std::string_view text) { SetText(text); }

    void SetText(std::string_view text);
    const std::string& Text() const { return text_; }

    int LineCount() const;
    int LineIndex(int line) const;       // -1 when the line does not exist
    int LineLength(int position) const;  // length of the line holding the position
    int GetLine(int line, char* buffer, int length) const;  // no terminator written
    void SetSel(int start, int end);
    void ReplaceSel(std::string_view text);
    int SelStart() const { return selStart_; }
    int SelEnd() const { return selEnd_; }

private:
    std::string text_;
    int selStart_ = 0;
    int selEnd_ = 0;
};
