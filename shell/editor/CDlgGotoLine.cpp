/*
 * Asks for a line number in a small form that starts with the line it was given and closes on OK
 * or Cancel.
 */
#include "shell/editor/CDlgGotoLine.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include "shell/widgets/ButtonBoxTexts.h"

CDlgGotoLine::CDlgGotoLine(int line, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Go To Line");
    auto* layout = new QFormLayout(this);
    field_ = new QLineEdit(QString::number(line), this);
    field_->setObjectName("778");
    field_->setValidator(new QIntValidator(this));
    layout->addRow("&Line:", field_);
    auto* buttons = WithPlainTexts(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this));
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// An empty field converts to 0 and the validator sets no range, so the result can lie outside the
// text's lines.
int CDlgGotoLine::Line() const
{
    return field_->text().toInt();
}
