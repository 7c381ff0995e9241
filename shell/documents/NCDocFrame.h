#pragma once
// CMDIOwnerDrawChildWnd: the window of one NC program in the main window's MDI area: the editor, its
// document and the document's commands (save, close, lock, delete line, go to line, the edit commands,
// find and replace, evaluate selection, printing). When the main frame saves its window settings it
// writes its file and place as "NCDOC<n>" (a document with a file only).

#include <QMdiSubWindow>
#include <functional>

#include "shell/base/CommandTable.h"
#include "shell/editor/CNCTedraView.h"
#include "shell/editor/Renumber.h"

class CNCDoc;
class CDlgFindReplace;
class QPrinter;

// What Save As asks for: the title, the name proposed (a full path, in the document's folder or the
// default folder) and the file filters.
struct SaveAsRequest {
    QString title;
    QString proposed;
    QString filters;
};

class CMDIOwnerDrawChildWnd final : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CMDIOwnerDrawChildWnd(QWidget* parent = nullptr);
    ~CMDIOwnerDrawChildWnd() override;

    CNCDoc* Document() const { return document_; }
    CNCTedraView* Editor() const { return editor_; }
    CommandTarget& Target() { return target_; }

    // Asks for a file name (Save As) and for the Go To Line value; tests replace them.
    std::function<std::string(const SaveAsRequest& request)> askSaveName;
    std::function<int(int line, bool* ok)> askLine;
    std::function<bool(RenumberOptions&)> askRenumber;
    // Prints on the printer (after the print dialog); tests replace the dialog.
    std::function<bool(QPrinter& printer)> askPrint;
    std::string defaultExt = "NC";
    std::string defaultDir;  // where an untitled program is saved first

    bool Save();
    bool SaveAs();
    SaveAsRequest SaveAsProposal() const;
    void GoToLine();
    void DeleteLine();
    // The find and replace dialogs (modeless, one at a time); F3 and Shift+F3 find again.
    CDlgFindReplace* ShowFindDialog(bool replace);
    bool FindAgain(bool forward);
    void Print();

    // Activations and moves since the window was made (the main frame's layouts follow them).
    int EventCount() const { return events_; }

    // Before the program closes: a document in use refuses; a changed one asks "Save changes to ...?" and saves
    // (Save As for one without a file). False: the closing is off. Once answered the window closes without asking
    // again, unless ForgetCloseAnswer() (the closing was called off by another window).
    bool QueryClose();
    void ForgetCloseAnswer() { closeAnswered_ = false; }

signals:
    // The window's second activation: the main frame may lay the screen out for running and editing.
    void secondActivation();
    // Moved after its first activations: the screen layout is the user's own.
    void movedByUser();
    // Maximised (true) or restored (false).
    void maximizedChanged(bool maximized);
    // Saved under a new name.
    void savedAs(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void BuildCommands();

    CNCTedraView* editor_;
    CNCDoc* document_;
    CommandTarget target_;
    int events_ = 0;
    bool closeAnswered_ = false;
};
