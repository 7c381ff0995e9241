#pragma once
// CWizardSheet: the modeless wizard of the set-up wizards, a window over the main window that stays open
// while the operator goes on using the main window (the jog bar, the message bar). Its pages follow one
// another in the order added; a page's Next or Back may stay (-1), go on in order (0) or jump to the page of
// a template id. The buttons are set as the pages say: 1 Back, 2 Next, 4 Finish (Finish in Next's place),
// 0 none.
//
//   class CWizRefPt1 : public CWizardPage {
//       void OnSetActive() override { Sheet()->SetWizardButtons(CWizardSheet::kNext); }
//   };
//   sheet->AddPage(new CWizRefPt1(sheet));   sheet->Start();

#include <QDialog>
#include <vector>

class CWizardSheet;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class CWizardPage : public QWidget {
    Q_OBJECT
public:
    CWizardPage(CWizardSheet* sheet, int templateId, const QString& caption);
    int TemplateId() const { return templateId_; }
    QString Caption() const { return caption_; }
    CWizardSheet* Sheet() const { return sheet_; }

    // The page becomes the active one / is left.
    virtual void OnSetActive();
    virtual void OnKillActive() {}
    // -1 stays, 0 goes on in order, a template id jumps there.
    virtual int OnWizardNext() { return 0; }
    virtual int OnWizardBack() { return 0; }
    // True ends the wizard (the sheet's Cancel closes it then).
    virtual bool OnWizardFinish() { return true; }

protected:
    // A paragraph of the page's text, wrapped, added to the column.
    QLabel* AddText(const QString& text, QVBoxLayout* column);

private:
    CWizardSheet* sheet_;
    int templateId_;
    QString caption_;
};

class CWizardSheet : public QDialog {
    Q_OBJECT
public:
    enum Buttons { kBack = 0x1, kNext = 0x2, kFinish = 0x4 };

    CWizardSheet(const QString& title, QWidget* parent);

    void AddPage(CWizardPage* page);
    // Shows the sheet on its first page.
    void Start();
    void SetWizardButtons(int buttons);
    int WizardButtons() const { return buttons_; }
    CWizardPage* ActivePage() const;
    int ActivePageId() const;
    CWizardPage* Page(int templateId) const;
    QPushButton* BackButton() const { return back_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* FinishButton() const { return finish_; }
    QPushButton* CancelButton() const { return cancel_; }

    // The buttons' actions (as clicks give them).
    void Next();
    void Back();
    void Finish();
    // Cancel: the sheet's own clean-up, then the window goes.
    void Cancel();

protected:
    virtual void OnCancel() {}
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Activate(int index);
    int IndexOf(int templateId) const;
    void Go(int result, int step);

    std::vector<CWizardPage*> pages_;
    QStackedWidget* stack_;
    QLabel* caption_;
    QPushButton* back_;
    QPushButton* next_;
    QPushButton* finish_;
    QPushButton* cancel_;
    int buttons_ = 0;
    int active_ = -1;
    bool closing_ = false;
};
