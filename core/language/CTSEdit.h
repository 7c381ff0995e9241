#pragma once
// CTSEdit: a text server over an edit buffer. A buffer given at construction is not owned; CreateHiddenEdit
// makes a private one that the server owns and deletes.

#include "core/language/CTextServer.h"
#include "core/language/EditText.h"

class CTSEdit : public CTextServer {
public:
    explicit CTSEdit(EditText* edit = nullptr) : edit_(edit) {}
    ~CTSEdit() override;
    CTSEdit(const CTSEdit&) = delete;
    CTSEdit& operator=(const CTSEdit&) = delete;

    // Releases the current buffer (deleting it when owned) and makes a new, owned one; 1 when it has one.
    int CreateHiddenEdit();
    EditText* Edit() const { return edit_; }

    int GetLineCount() override;
    int LineIndex(int line) override;
    int LineLength(int position) override;
    int GetLine(int line, char* buffer, int length) override;
    int SetSel(int start, int end, int noScroll) override;
    int ReplaceSel(const char* text) override;

private:
    void Release();
    EditText* edit_ = nullptr;
    bool owned_ = false;
};
