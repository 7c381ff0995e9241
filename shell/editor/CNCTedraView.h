#pragma once
// CNCTedraView: the editor view of an NC program. Over the editor control it adds the program's own look
// (line numbers in the margin, the syntax colouring of NC words, comments and errors when it is switched
// on, a grey face while the program is locked), the editor font shared by every view, the context menus
// of an editable and a locked view with and without a selection (plus Quick Run, Quick Verify and the
// estimate while nothing runs), Evaluate Selection, and printing.
//
//   auto* view = new CNCTedraView(frame);
//   view->commandAction = [&](int id) { return commands.Action(id); };   // the menus' actions
//   view->running = [&] { return Running(); };

#include <QFont>
#include <QPointer>
#include <functional>

#include "shell/editor/EditorControl.h"

class NCLexer;
class QMenu;
class QPrinter;

class CNCTedraView final : public CTedraEdit {
    Q_OBJECT
public:
    enum class Popup { NoSel, Sel, LockNoSel, LockSel };

    explicit CNCTedraView(QWidget* parent = nullptr);

    void SetReadOnlyState(bool on) override;
    // The editor font, for the text and the line numbers.
    void SetEditorFont(const QFont& font);
    QFont EditorFont() const { return font_; }
    NCLexer* Lexer() const { return lexer_; }
    // The colouring as the editor settings have it (they announce changes themselves).
    void ApplySyntaxSettings();
    int SyntaxRepaints() const { return syntaxRepaints_; }

    // The popup the view's state calls for, and the menu it opens (owned by the caller).
    Popup ContextPopup() const;
    QMenu* BuildContextMenu(QWidget* parent);

    // Evaluate Selection: a selected expression on one line becomes its value ("%g"); an invalid one only
    // beeps. False when nothing was replaced.
    bool CanEvaluateSelection() const;
    bool EvaluateSelection();

    // Prints the text (on white, whatever the face); 1 page at least.
    void PrintTo(QPrinter& printer);

    // The main window's commands (the menus' actions) and whether a program runs.
    std::function<QAction*(int id)> commandAction;
    std::function<bool()> running;
    // The beep of an invalid expression (tests count it).
    std::function<void()> beep;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void UpdateMarginWidth();
    QColor PaperColour() const;

    NCLexer* lexer_;
    QFont font_;
    int syntaxRepaints_ = 0;
};
