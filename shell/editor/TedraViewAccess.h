#pragma once
// TedraViewAccess: what the text server of the run (CTSTedra) asks of an NC editor, answered by the
// editor control. The server takes its snapshot through it on the user-interface thread; a call from
// another thread is carried over to the user-interface thread and waits for the answer there. Once the
// editor is gone (or the access is detached from it) every question is answered as by an empty editor,
// so a server that outlives its window keeps its snapshot and reaches nothing.
//
//   TedraViewAccess access(editor);
//   SetProgramTextView(context->program, &access);   // the snapshot is taken here
//   CTSTedra(&access).SelectLine(line);              // whole line, with its line end

#include <QPointer>

#include "core/language/CTSTedra.h"
#include "shell/editor/EditorControl.h"

class TedraViewAccess final : public ITedraView {
public:
    explicit TedraViewAccess(CTedraEdit* editor) : editor_(editor) {}

    int LineCount() override;
    int GetText(std::string& text) override;
    int LineLength(int line1) override;
    int GetLine(int line1, char* buffer1024) override;
    void SelectAll() override;
    void SetSelection(int startLine, int startColumn, int endLine, int endColumn) override;
    // Lets go of the editor: from now on the access answers as an empty editor.
    void Detach();

private:
    template <typename F>
    void OnEditorThread(F&& call);

    QPointer<CTedraEdit> editor_;
};
