#pragma once
// A dialog's standard buttons with the program's own texts, "OK", "Cancel", "Help" and "Close", on every desktop.
// Some desktops' platform themes name them "&OK" and "&Cancel", and Alt+O and Alt+C then went back and forth
// between them and the dialog's own controls (Copy Offsets, Diameter Offset, Outline...).
//
//   auto* buttons = WithPlainTexts(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this));

#include <QDialogButtonBox>
#include <QPushButton>

inline QDialogButtonBox* WithPlainTexts(QDialogButtonBox* box)
{
    const struct {
        QDialogButtonBox::StandardButton button;
        const char* text;
    } texts[] = {{QDialogButtonBox::Ok, "OK"},
                 {QDialogButtonBox::Cancel, "Cancel"},
                 {QDialogButtonBox::Help, "Help"},
                 {QDialogButtonBox::Close, "Close"}};
    for (const auto& t : texts)
        if (QPushButton* button = box->button(t.button)) button->setText(QString::fromLatin1(t.text));
    return box;
}
