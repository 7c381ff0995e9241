/*
 * Joins one program document and its editor in an MDI window and carries out the commands on them.
 * The constructor makes editor, document and command table; the table's entries then call the
 * methods below, each with a query that sets the command's state. Saving, printing and going to a
 * line ask through a callback where one is set and through a dialog otherwise. Closing runs
 * through QueryClose, which relies on Save and SaveAs returning false for a cancel as well as a
 * failure. The printer and the find dialog are shared by all these windows.
 */
#include "shell/documents/NCDocFrame.h"

#include "core/base/AppProfile.h"
#include "shell/base/FrameMessages.h"
#include "shell/base/WindowPlacement.h"
#include "shell/widgets/ProgramFileIconProvider.h"

#include <Qsci/qsciprinter.h>

#include <QCloseEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QApplication>
#include <QDir>
#include <QMdiArea>

#include "core/base/IOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/base/ShellStrings.h"
#include "shell/documents/NCDocument.h"
#include "shell/documents/RenumberDocument.h"
#include "shell/editor/CDlgFindReplace.h"
#include "shell/editor/CDlgGotoLine.h"
#include "shell/editor/CNCTedraView.h"
#include "shell/editor/EditorControl.h"
#include "shell/editor/EditorSettings.h"

namespace {

// One printer for the program: Print Setup chooses its page, every print uses it.
QsciPrinter& SharedPrinter()
{
    // Built on first use rather than at program start, because a QPrinter needs the application
    // object to exist.
    static QsciPrinter printer(QPrinter::HighResolution);
    return printer;
}

// The find or replace dialog that is open (one at a time, for the active program window).
QPointer<CDlgFindReplace> g_findDialog;

}  // namespace

CMDIOwnerDrawChildWnd::CMDIOwnerDrawChildWnd(QWidget* parent) : QMdiSubWindow(parent)
{
    // The editor comes first because the document is built on it.
    editor_ = new CNCTedraView(this);
    document_ = new CNCDoc(editor_, this);
    setWidget(editor_);
    setAttribute(Qt::WA_DeleteOnClose);
    auto title = [this] {
        // The star marks unsaved changes, but not while the document is in use. The title is
        // worked out again only on modifiedChanged and after a Save As.
        setWindowTitle(document_->Title() + (document_->IsModified() && !document_->InUse() ? " *" : ""));
    };
    connect(document_, &CNCDoc::modifiedChanged, this, title);
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        // events_ counts activations and moves together, and an activation that finds it at 1
        // emits secondActivation. The increment stands behind the state tests, so a state change
        // that does not activate the window is not counted.
        if ((now & Qt::WindowActive) && !(before & Qt::WindowActive) && events_++ == 1) emit secondActivation();
        if ((now & Qt::WindowMaximized) != (before & Qt::WindowMaximized))
            emit maximizedChanged(now & Qt::WindowMaximized);
    });
    BuildCommands();
}

bool CMDIOwnerDrawChildWnd::event(QEvent* event)
{
    if (event->type() == frame_msg::kWindowSettings) {
        auto* settings = static_cast<WindowSettingsEvent*>(event);
        AppProfile* profile = settings->Profile();
        // The section number is asked for only once the document is known to have a path, so an
        // untitled program takes no number. The event counts as handled either way.
        if (settings->Save() && profile && !document_->Path().empty()) {
            const std::string section = NumberedName("NCDOC%d", settings->NextDocument());
            profile->WriteProfileString(section, "FilePath", document_->Path().string());
            profile->WriteProfilePlacement(PlacementOf(this), section, "WindowPos");
        }
        return true;
    }
    return QMdiSubWindow::event(event);
}

void CMDIOwnerDrawChildWnd::moveEvent(QMoveEvent* event)
{
    QMdiSubWindow::moveEvent(event);
    // Shares its counter with the activations: the first three counted events pass silently, for
    // example two moves and an activation, and from then on each move emits the signal.
    if (events_++ > 2) emit movedByUser();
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
    // Leaves ui as it was handed in, so these commands set no state of their own.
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
        // Copied so that the lambdas hold the value itself: edits is gone when this method
        // returns, while the handlers stay in target_.
        const EditCommand command = e.command;
        target_.On(e.id, [this, command] { editor_->DoCommand(command); },
                   [this, command](CommandUi& ui) { ui.enabled = editor_->QueryCommand(command); });
    }
    target_.On(cmd::EditFind, [this] { ShowFindDialog(false); }, always);
    target_.On(cmd::EditReplace, [this] { ShowFindDialog(true); }, writable);
    target_.On(cmd::SearchForward, [this] { FindAgain(true); }, always);
    target_.On(cmd::SearchBackward, [this] { FindAgain(false); }, always);
    target_.On(cmd::EvaluateSelection, [this] { editor_->EvaluateSelection(); },
               [this](CommandUi& ui) { ui.enabled = editor_->CanEvaluateSelection(); });
    target_.On(cmd::FilePrint, [this] { Print(); }, always);
    target_.On(cmd::FilePrintSetup, [this] { QPageSetupDialog(&SharedPrinter(), this).exec(); }, always);
    target_.On(cmd::FilePrintPreview, [this] {
        QPrintPreviewDialog preview(&SharedPrinter(), this);
        // The preview emits paintRequested whenever it needs its pages, such as after a change of
        // page layout, so the text is printed anew into the printer it passes.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
            editor_->PrintTo(*printer);
        });
        preview.exec();
    }, always);
    target_.On(cmd::FileSave, [this] { Save(); }, always);
    target_.On(cmd::FileSaveAs, [this] { SaveAs(); }, always);
    target_.On(cmd::FileClose, [this] { close(); }, always);
    target_.On(cmd::GoToLine, [this] { GoToLine(); }, always);
    target_.On(cmd::DeleteLine, [this] { DeleteLine(); }, writable);
    target_.On(cmd::Renumber, [this] { RenumberDocument(document_, askRenumber); }, writable);
    // Locking is the editor's read-only state turned over, and the check mark shows that state.
    // While the document is in use the command is disabled, so the operator cannot unlock a
    // program from here during that time.
    target_.On(cmd::Lock, [this] { editor_->SetReadOnlyState(!editor_->isReadOnly()); },
               [this](CommandUi& ui) {
                   ui.enabled = !document_->InUse();
                   ui.checkable = true;
                   ui.checked = editor_->isReadOnly();
               });
}

bool CMDIOwnerDrawChildWnd::Save()
{
    // A document without a path has nowhere to be written yet, so the answer is that of SaveAs,
    // false on a cancel included.
    if (document_->Path().empty()) return SaveAs();
    if (document_->SaveTo(document_->Path(), true)) return true;
    Operator().MessageBox({"Cannot save " + document_->Path().string() + ".", {}, MsgButtons::Ok, MsgIcon::Error, 0});
    return false;
}

SaveAsRequest CMDIOwnerDrawChildWnd::SaveAsProposal() const
{
    // The document's own name in its own folder; an untitled one a name made from its title, in the
    // default folder. Never the program's settings folder, which the program runs in.
    std::filesystem::path proposed;
    if (!document_->Path().empty()) {
        proposed = document_->Path();
    } else {
        const std::string name = ProposedSaveName(document_->Title().toStdString(), defaultExt);
        proposed = defaultDir.empty() ? std::filesystem::path(name) : std::filesystem::path(defaultDir) / name;
    }
    // With no default folder a bare name such as PART.NC is still relative here and becomes
    // PART.NC in the home folder.
    if (proposed.is_relative()) proposed = std::filesystem::path(QDir::homePath().toStdString()) / proposed;
    const QString ext = QString::fromStdString(defaultExt.empty() ? std::string("NC") : defaultExt);
    SaveAsRequest request;
    request.title = "Save As";
    request.proposed = QString::fromStdString(proposed.string());
    // For the extension NC the first filter ends in (*.NC *.nc), both spellings because file names
    // may be case-sensitive; ;; separates it from the second filter, which shows every file.
    request.filters = Str(2018).replace("%1", ext) + " (*." + ext + " *." + ext.toLower() + ");;" + Str(61442) + " (*)";
    return request;
}

bool CMDIOwnerDrawChildWnd::SaveAs()
{
    const SaveAsRequest request = SaveAsProposal();
    std::string name;
    if (askSaveName) {
        name = askSaveName(request);
    } else {
        name = AskProgramFileToSave(this, request.title, request.proposed, request.filters).toStdString();
    }
    // An empty name means the operator cancelled, which is no error and so brings no message.
    if (name.empty()) return false;
    if (document_->SaveTo(name, true)) {
        setWindowTitle(document_->Title());
        // The path is read back from the document rather than taken from the name asked for, so
        // listeners get what the document now holds.
        emit savedAs(QString::fromStdString(document_->Path().string()));
        return true;
    }
    Operator().MessageBox({"Cannot save " + name + ".", {}, MsgButtons::Ok, MsgIcon::Error, 0});
    return false;
}

CDlgFindReplace* CMDIOwnerDrawChildWnd::ShowFindDialog(bool replace)
{
    // One dialog, kept while hidden; the other kind replaces it.
    if (g_findDialog && g_findDialog->IsReplace() != replace) delete g_findDialog.data();
    // The QPointer turns null when its dialog is deleted, so the deletion above leads straight
    // into making the other kind.
    if (!g_findDialog) {
        // The dialog searches whichever program window is active when a button is pressed.
        QWidget* main = window();
        // The search target captures the main window and not this frame, because the dialog may
        // outlive the frame that opened it. It takes the active program window, else the first one
        // found, and null when there is none.
        g_findDialog = new CDlgFindReplace(replace, [main]() -> CTedraEdit* {
            for (auto* frame : main->findChildren<CMDIOwnerDrawChildWnd*>())
                if (frame->mdiArea() && frame->mdiArea()->activeSubWindow() == frame) return frame->Editor();
            auto frames = main->findChildren<CMDIOwnerDrawChildWnd*>();
            return frames.isEmpty() ? nullptr : frames.front()->Editor();
        }, main);
    }
    // A selection on one line is what is looked for.
    if (editor_->hasSelectedText() && !editor_->selectedText().contains('\n'))
        g_findDialog->FindText()->setText(editor_->selectedText());
    g_findDialog->show();
    g_findDialog->raise();
    g_findDialog->activateWindow();
    return g_findDialog;
}

bool CMDIOwnerDrawChildWnd::FindAgain(bool forward)
{
    const EditorSettings& settings = EditorSettings::Instance();
    // With nothing searched for yet the dialog opens instead, and false tells the caller that no
    // match was selected. A search without a match beeps.
    if (settings.searchString.isEmpty()) {
        ShowFindDialog(false);
        return false;
    }
    if (!editor_->FindNext(settings.searchString, settings.flags, forward)) {
        QApplication::beep();
        return false;
    }
    return true;
}

void CMDIOwnerDrawChildWnd::Print()
{
    QsciPrinter& printer = SharedPrinter();
    if (askPrint) {
        if (!askPrint(printer)) return;
    } else {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted) return;
    }
    editor_->PrintTo(printer);
}

void CMDIOwnerDrawChildWnd::GoToLine()
{
    int line = 0, column = 0;
    editor_->getCursorPosition(&line, &column);
    bool ok = false;
    int value = 0;
    if (askLine) {
        // The editor counts lines from 0 and the operator from 1: with the cursor on index 11 the
        // number offered is 12. GoToLineTarget turns the answer back into an index.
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
    // Tested before the selection is touched, so a locked program keeps its cursor and selection.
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

bool CMDIOwnerDrawChildWnd::QueryClose()
{
    // A yes is remembered, so when the question was already answered before the window closes,
    // closeEvent does not ask a second time.
    if (closeAnswered_) return true;
    if (document_->InUse()) {
        Operator().MessageBox({"You can't close a file while it is in use!", {}, MsgButtons::Ok, MsgIcon::Warning, 0});
        return false;
    }
    if (document_->IsModified()) {
        MessageBoxRequest ask{"Save changes to " + document_->Title().toStdString() + "?", {},
                              MsgButtons::YesNoCancel, MsgIcon::Question, 0};
        const int answer = Operator().MessageBox(ask);
        // Yes closes only if the save succeeded; a failed one, or a cancelled Save As, keeps the
        // window open with its changes. No goes on and drops them.
        if (answer == AnswerCancel || (answer == AnswerYes && !Save())) return false;
    }
    closeAnswered_ = true;
    return true;
}

void CMDIOwnerDrawChildWnd::closeEvent(QCloseEvent* event)
{
    if (!QueryClose()) {
        // Ignoring the event keeps the window open. An accepted close deletes it through
        // WA_DeleteOnClose, and the document with it.
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
