/*
 * Runs a wizard as a stack of pages with one shared row of buttons. A click goes to Next, Back or
 * Finish, which ask the active page for its answer; Go turns that answer into a page index and
 * Activate makes the change, telling the old page before the new one. Pages choose the buttons
 * through SetWizardButtons, normally from their OnSetActive. Both ways out end in Cancel, which
 * runs the derived sheet's clean-up, releases the active page and lets the window delete itself.
 */
#include "dialogs/wizards/CWizardSheet.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

CWizardPage::CWizardPage(CWizardSheet* sheet, int templateId, const QString& caption)
    : QWidget(sheet), sheet_(sheet), templateId_(templateId), caption_(caption)
{
    setObjectName(QString::number(templateId));
}

void CWizardPage::OnSetActive() {}

QLabel* CWizardPage::AddText(const QString& text, QVBoxLayout* column)
{
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(label);
    return label;
}

CWizardSheet::CWizardSheet(const QString& title, QWidget* parent)
    : QDialog(parent), stack_(new QStackedWidget(this)), caption_(new QLabel(this))
{
    setWindowTitle(title);
    setModal(false);
    QFont bold = caption_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    caption_->setFont(bold);
    caption_->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(caption_);
    column->addWidget(stack_, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);
    auto* row = new QHBoxLayout;
    back_ = new QPushButton("< &Back", this);
    next_ = new QPushButton("&Next >", this);
    finish_ = new QPushButton("Finish", this);
    cancel_ = new QPushButton("Cancel", this);
    back_->setObjectName("12323");
    next_->setObjectName("12324");
    finish_->setObjectName("12325");
    cancel_->setObjectName("2");
    row->addStretch(1);
    for (QPushButton* b : {back_, next_, finish_, cancel_}) {
        // Without this, Enter would press whichever button has the focus instead of the default
        // that SetWizardButtons picks.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    finish_->hide();
    column->addLayout(row);
    connect(back_, &QPushButton::clicked, this, &CWizardSheet::Back);
    connect(next_, &QPushButton::clicked, this, &CWizardSheet::Next);
    connect(finish_, &QPushButton::clicked, this, &CWizardSheet::Finish);
    connect(cancel_, &QPushButton::clicked, this, &CWizardSheet::Cancel);
}

// The order of the calls is the order in which Next and Back move. The stack becomes the page's
// parent and deletes it with the sheet.
void CWizardSheet::AddPage(CWizardPage* page)
{
    pages_.push_back(page);
    stack_->addWidget(page);
}

void CWizardSheet::Start()
{
    show();
    if (!pages_.empty()) Activate(0);
}

// Finish and Next share one place: a value of 5 (Back and Finish) hides Next, shows Finish and
// makes it the default button. The value is kept because the button actions test it too.
void CWizardSheet::SetWizardButtons(int buttons)
{
    buttons_ = buttons;
    back_->setEnabled(buttons & kBack);
    const bool finish = buttons & kFinish;
    next_->setVisible(!finish);
    finish_->setVisible(finish);
    next_->setEnabled(buttons & kNext);
    finish_->setEnabled(finish);
    (finish ? finish_ : next_)->setDefault(true);
}

CWizardPage* CWizardSheet::ActivePage() const
{
    return active_ >= 0 ? pages_[static_cast<std::size_t>(active_)] : nullptr;
}

int CWizardSheet::ActivePageId() const
{
    return ActivePage() ? ActivePage()->TemplateId() : 0;
}

CWizardPage* CWizardSheet::Page(int templateId) const
{
    const int index = IndexOf(templateId);
    return index >= 0 ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

int CWizardSheet::IndexOf(int templateId) const
{
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i]->TemplateId() == templateId) return static_cast<int>(i);
    return -1;
}

// An index out of range is refused before the old page is told anything, so the sheet stays fully
// on its page. The new page's OnSetActive comes last, when active_ and the visible widget already
// point to it.
void CWizardSheet::Activate(int index)
{
    if (index < 0 || index >= static_cast<int>(pages_.size())) return;
    if (CWizardPage* old = ActivePage()) old->OnKillActive();
    active_ = index;
    CWizardPage* page = pages_[static_cast<std::size_t>(index)];
    stack_->setCurrentWidget(page);
    caption_->setText(page->Caption());
    page->OnSetActive();
}

// Turns a page's answer into a move: from index 3, an answer of 0 with step -1 leads to index 2. A
// template id that no page has becomes -1, which Activate ignores.
void CWizardSheet::Go(int result, int step)
{
    if (result < 0) return;
    Activate(result == 0 ? active_ + step : IndexOf(result));
}

// Tests the button bits because the method is public and can be called without a click on an
// enabled button.
void CWizardSheet::Next()
{
    if (CWizardPage* page = ActivePage(); page && (buttons_ & kNext)) Go(page->OnWizardNext(), 1);
}

void CWizardSheet::Back()
{
    if (CWizardPage* page = ActivePage(); page && (buttons_ & kBack)) Go(page->OnWizardBack(), -1);
}

// Closes through Cancel, so OnCancel runs here too; a sheet that must tell the two apart has to
// record the finish in its page's OnWizardFinish.
void CWizardSheet::Finish()
{
    if (CWizardPage* page = ActivePage(); page && (buttons_ & kFinish) && page->OnWizardFinish()) Cancel();
}

void CWizardSheet::Cancel()
{
    // OnCancel may open a message box, whose event loop could bring a second Cancel while the
    // first is still at work.
    if (closing_) return;
    closing_ = true;
    OnCancel();
    if (CWizardPage* page = ActivePage()) page->OnKillActive();
    // With no active page, Next, Back and Finish do nothing until the deferred deletion takes
    // place.
    active_ = -1;
    // The window goes: its owner learns it from its destruction.
    hide();
    deleteLater();
}

// Escape and the window's close box are the Cancel button: nothing while it is disabled (a tool change
// running for a page).
void CWizardSheet::reject()
{
    if (cancel_->isEnabled()) Cancel();
}

void CWizardSheet::closeEvent(QCloseEvent* event)
{
    // The event is refused so that closing goes through Cancel and its clean-up, or does not
    // happen at all.
    event->ignore();
    reject();
}
