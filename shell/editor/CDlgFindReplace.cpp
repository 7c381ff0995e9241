/*
 * Builds one dialog in two shapes, Find or Replace, and passes its buttons' work to whatever
 * editor the target callback returns at that moment. The fields start from the shared editor
 * settings. Each button first writes the fields back through Keep, then has Flags turn the boxes
 * into a flag word, calls the editor and puts the outcome in one note label. Widgets that belong
 * only to the other shape stay null.
 */
#include "shell/editor/CDlgFindReplace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/editor/EditorControl.h"
#include "shell/editor/EditorSettings.h"

CDlgFindReplace::CDlgFindReplace(bool replace, std::function<CTedraEdit*()> target, QWidget* parent)
    : QDialog(parent), replace_(replace), target_(std::move(target))
{
    setWindowTitle(replace ? "Replace" : "Find");
    setModal(false);
    const EditorSettings& settings = EditorSettings::Instance();
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* fields = new QGridLayout;
    find_ = new QLineEdit(replace ? settings.replaceString : settings.searchString, this);
    auto* findLabel = new QLabel("Fi&nd what:", this);
    findLabel->setBuddy(find_);
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(find_, 0, 1);
    // with_ exists only in the Replace shape; Replace and ReplaceAll read it unchecked, so they
    // need a dialog built with replace set.
    if (replace) {
        with_ = new QLineEdit(settings.replaceWithString, this);
        auto* withLabel = new QLabel("Re&place with:", this);
        withLabel->setBuddy(with_);
        fields->addWidget(withLabel, 1, 0);
        fields->addWidget(with_, 1, 1);
    }
    left->addLayout(fields);
    auto* options = new QHBoxLayout;
    auto* boxes = new QVBoxLayout;
    wholeWord_ = new QCheckBox("Match &whole word only", this);
    wholeWord_->setChecked(settings.flags & EditorSettings::kWholeWord);
    matchCase_ = new QCheckBox("Match &case", this);
    matchCase_->setChecked(settings.flags & EditorSettings::kMatchCase);
    boxes->addWidget(wholeWord_);
    boxes->addWidget(matchCase_);
    options->addLayout(boxes);
    if (!replace) {
        auto* direction = new QGroupBox("Direction", this);
        auto* row = new QHBoxLayout(direction);
        up_ = new QRadioButton("&Up", direction);
        down_ = new QRadioButton("&Down", direction);
        (settings.flags & EditorSettings::kSearchDown ? down_ : up_)->setChecked(true);
        row->addWidget(up_);
        row->addWidget(down_);
        options->addWidget(direction);
    }
    left->addLayout(options);
    note_ = new QLabel(this);
    left->addWidget(note_);
    left->addStretch(1);
    layout->addLayout(left, 1);

    auto* buttons = new QVBoxLayout;
    auto* next = new QPushButton("&Find Next", this);
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, [this] { FindNext(); });
    buttons->addWidget(next);
    if (replace) {
        auto* one = new QPushButton("&Replace", this);
        connect(one, &QPushButton::clicked, this, [this] { Replace(); });
        auto* all = new QPushButton("Replace &All", this);
        connect(all, &QPushButton::clicked, this, [this] { ReplaceAll(); });
        buttons->addWidget(one);
        buttons->addWidget(all);
    }
    auto* cancel = new QPushButton("Cancel", this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

// Without a direction group up_ is null, so a Replace dialog reports down. With Up chosen and only
// the case box ticked the result is 0x4; with Down it is 0x5.
int CDlgFindReplace::Flags() const
{
    int flags = 0;
    if (!up_ || !up_->isChecked()) flags |= EditorSettings::kSearchDown;
    if (wholeWord_->isChecked()) flags |= EditorSettings::kWholeWord;
    if (matchCase_->isChecked()) flags |= EditorSettings::kMatchCase;
    return flags;
}

void CDlgFindReplace::Keep()
{
    EditorSettings& settings = EditorSettings::Instance();
    // F3 finds what either dialog looked for last.
    settings.searchString = find_->text();
    if (replace_) {
        settings.replaceString = find_->text();
        settings.replaceWithString = with_->text();
        // Replace has no direction of its own, so the stored down bit is kept and only the other
        // two come from the boxes. With 0x4 stored (up) and only whole word ticked here, Flags
        // gives 0x3 and 0x2 is stored, still up.
        settings.flags = (settings.flags & EditorSettings::kSearchDown) | (Flags() & ~EditorSettings::kSearchDown);
    } else {
        settings.flags = Flags();
    }
}

bool CDlgFindReplace::FindNext()
{
    Keep();
    // Asked anew on each press, because the dialog is modeless and the target may change in
    // between; no callback or no editor counts as not found.
    CTedraEdit* editor = target_ ? target_() : nullptr;
    const bool found = editor && editor->FindNext(find_->text(), Flags(), Flags() & EditorSettings::kSearchDown);
    note_->setText(found ? QString() : QString("Cannot find \"%1\".").arg(find_->text()));
    return found;
}

bool CDlgFindReplace::Replace()
{
    Keep();
    CTedraEdit* editor = target_ ? target_() : nullptr;
    const bool replaced = editor && editor->ReplaceNext(find_->text(), with_->text(), Flags());
    // ReplaceNext also returns false when it only selected a match for the next press; the
    // selection it leaves keeps the note empty then.
    note_->setText(replaced || (editor && editor->hasSelectedText()) ? QString()
                                                                     : QString("Cannot find \"%1\".").arg(find_->text()));
    return replaced;
}

int CDlgFindReplace::ReplaceAll()
{
    Keep();
    CTedraEdit* editor = target_ ? target_() : nullptr;
    // A read-only editor or an empty search text gives 0 too, and so the same note as no match.
    const int count = editor ? editor->ReplaceAll(find_->text(), with_->text(), Flags()) : 0;
    note_->setText(count ? QString("%1 replaced.").arg(count) : QString("Cannot find \"%1\".").arg(find_->text()));
    return count;
}

QString CDlgFindReplace::Note() const
{
    return note_->text();
}
