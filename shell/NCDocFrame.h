#pragma once
// CMDIOwnerDrawChildWnd: the window of one NC program in the main window's MDI area: the editor, its
// document and the document's commands (save, close, lock, delete line, go to line, the edit commands).

#include <QMdiSubWindow>
#include <functional>

#include "shell/CommandTable.h"
#include "shell/Renumber.h"

class CNCDoc;
class CTedraEdit;

class CMDIOwnerDrawChildWnd final : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CMDIOwnerDrawChildWnd(QWidget* parent = nullptr);
    ~CMDIOwnerDrawChildWnd() override;

    CNCDoc* Document() const { return document_; }
    CTedraEdit* Editor() const { return editor_; }
    CommandTarget& Target() { return target_; }

    // Asks for a file name (Save As) and for the Go To Line value; tests replace them.
    std::function<std::string(const std::string& proposed)> askSaveName;
    std::function<int(int line, bool* ok)> askLine;
    std::function<bool(RenumberOptions&)> askRenumber;
    std::string defaultExt = "NC";

    bool Save();
    bool SaveAs();
    void GoToLine();
    void DeleteLine();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildCommands();

    CTedraEdit* editor_;
    CNCDoc* document_;
    CommandTarget target_;
};
