#pragma once
// TedraViewAccess: what the text server of the run (CTSTedra) asks of an NC editor, answered by the
// editor control. The server takes its snapshot through it on the user-interface thread; a call from
// another thread is carried over to the user-interface thread and waits for the answer there.
//
//   TedraViewAccess access(editor);
//   SetProgramTextView(context->program, &access);   // the snapshot is taken here
//   CTSTedra(&access).SelectLine(line);              // whole line, with its line end

#include "core/language/CTSTedra.h"

class CTedraEdit;

class TedraViewAccess final : public ITedraView {
public:
    explicit TedraViewAccess(CTedraEdit* editor) : editor_(editor) {}

    int LineCount() override;
    int GetText(std::string& text) override;
    int LineLength(int line1) override;
    int GetLine(int line1, char* buffer1024) override;
    void SelectAll() override;
    void SetSelection(int startLine, int startColumn, int endLine, int endColumn) override;

private:
    template <typename F>
    void OnEditorThread(F&& call);

    CTedraEdit* editor_;
};
