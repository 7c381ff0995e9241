#pragma once
// CDlgFindReplace: the modeless Find and Replace dialogs of the NC editor. They search the editor the
// owner names (the active program window's) with the texts and flags of the editor settings, which keep
// them for F3 and Shift+F3 and for the next start: "Find" uses "SearchString", "Replace" uses
// "ReplaceString" and "ReplaceWithString"; the flags are 0x1 down, 0x2 whole word, 0x4 match case.

#include <QDialog>
#include <functional>

class CTedraEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDlgFindReplace final : public QDialog {
    Q_OBJECT
public:
    CDlgFindReplace(bool replace, std::function<CTedraEdit*()> target, QWidget* parent = nullptr);

    bool IsReplace() const { return replace_; }
    QLineEdit* FindText() const { return find_; }
    QLineEdit* ReplaceText() const { return with_; }
    QCheckBox* WholeWord() const { return wholeWord_; }
    QCheckBox* MatchCase() const { return matchCase_; }
    QRadioButton* Up() const { return up_; }

    // The buttons' work: false when nothing was found (the "not found" note then shows).
    bool FindNext();
    bool Replace();
    int ReplaceAll();
    QString Note() const;

private:
    int Flags() const;
    void Keep();

    bool replace_;
    std::function<CTedraEdit*()> target_;
    QLineEdit* find_;
    QLineEdit* with_ = nullptr;
    QCheckBox* wholeWord_;
    QCheckBox* matchCase_;
    QRadioButton* up_ = nullptr;
    QRadioButton* down_ = nullptr;
    QLabel* note_;
};
