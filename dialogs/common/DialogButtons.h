#pragma once
// The OK and Cancel buttons of a settings dialog, known by their ids 1 and 2 and wired to accept and reject.
// Without captions they read "OK" and "Cancel" on every desktop; with captions, the buttons carry those texts
// (their mnemonics).
//
//   layout->addWidget(OkCancelButtons(this));
//   layout->addWidget(OkCancelButtons(this, Qt::Horizontal, "&OK", "&Cancel"));

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "shell/widgets/ButtonBoxTexts.h"

inline QDialogButtonBox* OkCancelButtons(QDialog* dialog, Qt::Orientation orientation = Qt::Horizontal,
                                         const QString& okText = {}, const QString& cancelText = {})
{
    auto* box =
        WithPlainTexts(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, orientation, dialog));
    QPushButton* ok = box->button(QDialogButtonBox::Ok);
    QPushButton* cancel = box->button(QDialogButtonBox::Cancel);
    ok->setObjectName("1");
    cancel->setObjectName("2");
    if (!okText.isEmpty()) ok->setText(okText);
    if (!cancelText.isEmpty()) cancel->setText(cancelText);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}
