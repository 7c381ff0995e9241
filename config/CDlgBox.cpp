/*
 * Shows a fixed explanation of how to choose the controller box setting, with an OK button that
 * closes it. It takes no input and hands nothing back to the page that opens it.
 */
#include "config/CDlgBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>
#include "shell/widgets/ButtonBoxTexts.h"

CDlgBox::CDlgBox(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("How Can I Tell?"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        QStringLiteral("The controller box is connected to the interface card in the computer.\n\n"
                       "Leave \"New Controller Box\" ticked for the current controller box. Clear it only for a "
                       "controller box of the older generation; the machine's documentation says which one "
                       "came with your machine."),
        this);
    // Without wrapping, the label would grow as wide as its longest paragraph.
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = WithPlainTexts(new QDialogButtonBox(QDialogButtonBox::Ok, this));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}
