/*
 * Ties one editor and its document to a table of commands and guards the closing of the window.
 * The constructor makes the editor first, because the document is built on it, and then registers
 * handlers that capture the window and reach editor and document when they run. Saving reports
 * success as a bool, and closeEvent relies on it to decide whether the window may go. Save As and
 * Go To Line use their ask hook when one is set and a dialog otherwise.
 */
#include "shell/NCDocFrame.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QMessageBox>

#include "core/base/IOperator.h"
#include "shell/CDlgGotoLine.h"
#include "shell/CDlgRenumber.h"
#include "shell/CommandIds.h"
#include "shell/EditorControl.h"
#include "shell/NCDocument.h"

CMDIOwnerDrawChildWnd::CMDIOwnerDrawChildWnd(QWidget* parent) : QMdiSubWindow(parent)
{
    editor_ = new CTedraEdit(this);
    document_ = new CNCDoc(editor_, this);
    setWidget(editor_);
    // An accepted close deletes the window and with it the document and editor, so pointers taken
    // from Document() or Editor() are not valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // The star marks unsaved changes, but is held back while the document is in use.
    auto title = [this] {
        setWindowTitle(document_->Title() + (document_->IsModified() && !document_->InUse() ? " *" : ""));
    };
    connect(document_, &CNCDoc::modifiedChanged, this, title);
    BuildCommands();
}

CMDIOwnerDrawChildWnd::~CMDIOwnerDrawChildWnd()
{
    // The document goes first: while it closes (autosave copy, the engine's hold on its text) its editor
    // still exists; the window's children, the editor among them, go after this body.
    delete document_;
    document_ = nullptr;
}

void CMDIOwnerDrawChildWnd::BuildCommands()
{
    auto always = [](CommandUi&) {};
    auto writable = [this](CommandUi& ui) { ui.enabled = !editor_->isReadOnly(); };
    const struct {
        int id;
        EditCommand command;
    } edits[] = {{cmd::EditUndo, EditCommand::Undo},   {cmd::EditRedo, EditCommand::Redo},
                 {cmd::EditCut, EditCommand::Cut},     {cmd::EditCopy, EditCommand::Copy},
                 {cmd::EditPaste, EditCommand::Paste}, {cmd::EditClear, EditCommand::Clear},
                 {cmd::EditSelectAll, EditCommand::SelectAll}};
    for (const auto& e : edits) {
        // The handlers outlive this loop and its local table, so they capture a copy of the
        // command and not the reference e.
        const EditCommand command = e.command;
        target_.On(e.id, [this, command] { editor_->DoCommand(command); },
                   [this, command](CommandUi& ui) { ui.enabled = editor_->QueryCommand(command); });
    }
    target_.On(cmd::FileSave, [this] { Save(); }, always);
    target_.On(cmd::FileSaveAs, [this] { SaveAs(); }, always);
    target_.On(cmd::FileClose, [this] { close(); }, always);
    target_.On(cmd::GoToLine, [this] { GoToLine(); }, always);
    target_.On(cmd::DeleteLine, [this] { DeleteLine(); }, writable);
    // askRenumber is read when the command runs, so the hook can be set after construction.
    target_.On(cmd::Renumber, [this] { RenumberDocument(document_, askRenumber); }, writable);
    target_.On(cmd::Lock, [this] { editor_->SetReadOnlyState(!editor_->isReadOnly()); },
               [this](CommandUi& ui) {
                   // The lock can't be switched while the document is in use; the check mark still
                   // shows the read-only state.
                   ui.enabled = !document_->InUse();
                   ui.checkable = true;
                   ui.checked = editor_->isReadOnly();
               });
}

bool CMDIOwnerDrawChildWnd::Save()
{
    // A document without a path has to be named first, so the result is then that of Save As,
    // false if the user cancels.
    if (document_->Path().empty()) return SaveAs();
    if (document_->SaveTo(document_->Path(), true)) return true;
    Operator().MessageBox({"Cannot save " + document_->Path().string() + ".", {}, MsgButtons::Ok, MsgIcon::Error, 0});
    return false;
}

bool CMDIOwnerDrawChildWnd::SaveAs()
{
    const std::string proposed = ProposedSaveName(document_->Title().toStdString(), defaultExt);
    std::string name;
    if (askSaveName) {
        name = askSaveName(proposed);
    } else {
        name = QFileDialog::getSaveFileName(this, "Save As", QString::fromStdString(proposed)).toStdString();
    }
    // An empty name means the question was cancelled: nothing is written and no error is shown.
    if (name.empty()) return false;
    if (document_->SaveTo(name, true)) {
        setWindowTitle(document_->Title());
        return true;
    }
    Operator().MessageBox({"Cannot save " + name + ".", {}, MsgButtons::Ok, MsgIcon::Error, 0});
    return false;
}

void CMDIOwnerDrawChildWnd::GoToLine()
{
    int line = 0, column = 0;
    editor_->getCursorPosition(&line, &column);
    bool ok = false;
    int value = 0;
    if (askLine) {
        value = askLine(line + 1, &ok);
    } else {
        CDlgGotoLine dialog(line + 1, this);
        ok = dialog.exec() == QDialog::Accepted;
        value = dialog.Line();
    }
    if (!ok) return;
    const int target = GoToLineTarget(value, editor_->GetLineCount());
    editor_->setCursorPosition(target, 0);
    editor_->ensureLineVisible(target);
}

void CMDIOwnerDrawChildWnd::DeleteLine()
{
    // The command is disabled for a read-only editor, but this method is public and can be called
    // without the command table, so it checks again.
    if (editor_->isReadOnly()) return;
    int line = 0, column = 0;
    editor_->getCursorPosition(&line, &column);
    const int last = editor_->GetLineCount() - 1;
    // The whole line with its line end; the last line takes the line end before it.
    if (line < last)
        editor_->setSelection(line, 0, line + 1, 0);
    else if (line > 0)
        editor_->setSelection(line - 1, editor_->LineLength(line - 1), line, editor_->LineLength(line));
    else
        editor_->setSelection(line, 0, line, editor_->LineLength(line));
    editor_->removeSelectedText();
}

void CMDIOwnerDrawChildWnd::closeEvent(QCloseEvent* event)
{
    // Tested before the question about changes, so a file in use is neither saved nor asked about
    // here.
    if (document_->InUse()) {
        Operator().MessageBox({"You can't close a file while it is in use!", {}, MsgButtons::Ok, MsgIcon::Warning, 0});
        event->ignore();
        return;
    }
    if (document_->IsModified()) {
        MessageBoxRequest ask{"Save changes to " + document_->Title().toStdString() + "?", {},
                              MsgButtons::YesNoCancel, MsgIcon::Question, 0};
        const int answer = Operator().MessageBox(ask);
        // Cancel keeps the window open, and so does Yes when the save fails or its Save As is
        // cancelled, so that the changes are not lost. No goes on and drops them.
        if (answer == AnswerCancel || (answer == AnswerYes && !Save())) {
            event->ignore();
            return;
        }
    }
    QMdiSubWindow::closeEvent(event);
}
