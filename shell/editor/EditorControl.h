#pragma once
// CTedraEdit: the editor control of the NC views, over QScintilla. Lines are 1-based in the selection
// record as the views use them; text goes in and out with CR LF line ends. It finds and replaces text
// (the flags of the find dialogs: 0x1 down, 0x2 whole word, 0x4 match case), and prints its text.

#include <QColor>
#include <QList>
#include <Qsci/qsciscintilla.h>
#include <string>

// The selection: columns and 1-based lines.
struct EditSelection {
    int startColumn = 0;
    int endColumn = 0;
    int startLine = 1;
    int endLine = 1;
    bool operator==(const EditSelection&) const = default;
};

// Commands the control can be asked about and told to do.
enum class EditCommand { Undo = 1011, Redo = 1012, Cut = 1013, Copy = 1014, Paste = 1015, Clear = 1016,
                         SelectAll = 1018, DeleteAll = 1033 };

class CTedraEdit : public QsciScintilla {
    Q_OBJECT
public:
    explicit CTedraEdit(QWidget* parent = nullptr);

    EditSelection GetSel() const;
    void SetSel(const EditSelection& selection);
    std::string GetSelText() const;
    bool GetModify() const;
    void SetModify(bool modified);
    int GetLineCount() const;
    int LineLength(int line) const;      // 0-based line, without its line end
    std::string GetLine(int line) const; // 0-based line, without its line end
    void ReplaceSel(const std::string& text);
    virtual void SetReadOnlyState(bool on);
    // The whole text; line ends become CR LF on the way out.
    void SetWholeText(const std::string& text);
    std::string GetWholeText() const;
    bool QueryCommand(EditCommand command) const;
    void DoCommand(EditCommand command);

    // Selects the next match after the selection (or the one before it), going round the text's end;
    // false when there is none.
    bool FindNext(const QString& text, int flags, bool forward);
    // A selection that is the text is replaced; then the next match is selected. False when nothing was
    // replaced (the first match is then selected, when there is one).
    bool ReplaceNext(const QString& text, const QString& with, int flags);
    // Every match replaced, as one step to undo; the count.
    int ReplaceAll(const QString& text, const QString& with, int flags);

    // The line the machine is carrying out while the program runs, marked with a coloured band (0-based; -1 takes
    // the mark away); the band shows through a locked view's grey face.
    void MarkRunningLine(int line);
    int RunningLine() const { return runningLine_; }
    static QColor RunningLineColour();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Gives up the editor's own keys that belong to the main window's commands, and those that change the text
    // unseen.
    void ReleaseKeys();

    int runningLine_ = -1;
    int runningMarker_ = -1;
    QList<int> releasedKeys_;  // as the editor's commands name keys: the key and its modifiers, no keypad
};
