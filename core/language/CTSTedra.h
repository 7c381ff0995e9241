#pragma once
// CTSTedra: a text server over an NC editor view. It takes a snapshot of the whole text when made, so the run
// thread reads lines from memory and never waits on the editor, which belongs to the user-interface thread.
// The snapshot is one block: the text (lines ended by CR LF, the last by NUL) padded to a multiple of 4 bytes,
// then a table of one 32-bit start offset per line, filled lazily as lines are reached. Lines are cut by the
// text's length, not by the NUL: a NUL byte inside a line reaches the reader, which refuses the line.

#include "core/language/CTextServer.h"
#include "platform/LargeBuffer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// What the text server asks of an editor view (the editor's messages). Lines here count from 1.
class ITedraView {
public:
    virtual ~ITedraView() = default;
    virtual int LineCount() = 0;
    // The whole text with CR LF line ends; 0 on success.
    virtual int GetText(std::string& text) = 0;
    virtual int LineLength(int line1) = 0;
    // Copies the line into the 1024-byte buffer and returns its length.
    virtual int GetLine(int line1, char* buffer1024) = 0;
    virtual void SelectAll() = 0;
    virtual void SetSelection(int startLine, int startColumn, int endLine, int endColumn) = 0;
};

class CTSTedra : public CTextServer {
public:
    explicit CTSTedra(ITedraView* view);
    // A snapshot of a text handed over as a string (line ends LF, CR LF or CR), without a view.
    explicit CTSTedra(std::string_view text);
    ~CTSTedra() override = default;
    CTSTedra(const CTSTedra&) = delete;
    CTSTedra& operator=(const CTSTedra&) = delete;

    bool HasSnapshot() const { return table_ != nullptr; }
    // Size of the snapshot's text area (text + NUL, padded to 4 bytes).
    int TextAreaSize() const { return textArea_; }

    int GetLineCount() override { return lineCount_; }
    int LineIndex(int) override { return 0; }
    int LineLength(int line) override;
    int GetLine(int line, char* buffer, int length) override;
    int SetSel(int start, int end, int noScroll) override;
    int ReplaceSel(const char*) override { return 0; }
    int SelectLine(int line) override;
    int InsertLine(int, const char*) override { return 1; }
    int DeleteSelection() override { return 0; }

private:
    void TakeSnapshot(const std::string& text);
    void CopyLineFeedText(std::string_view text);
    // The snapshot's block for a text of the length (NUL and padding written); null when it cannot be had.
    char* Allocate(int length);
    const char* StartOfLine(int line);  // under the lock; null when the text ends before it

    std::mutex lock_;
    ITedraView* view_ = nullptr;
    int lineCount_ = 0;
    plat::LargeBuffer section_;
    int textArea_ = 0;
    int textLength_ = 0;                // the text's own bytes, before the NUL and the padding
    uint32_t* table_ = nullptr;
    int highestKnown_ = 0;
};
