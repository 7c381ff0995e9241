/*
 * Offers three ways to establish the machine's reference point and reports the one picked. Each
 * button made by AddChoice stores its action code and accepts the dialog; Cancel rejects it and
 * leaves the code at -1.
 */
#include "dialogs/setup/CDlgRefPt.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include "shell/widgets/ButtonBoxTexts.h"

CDlgRefPt::CDlgRefPt(bool homed, QWidget* parent) : QDialog(parent)
{
    setObjectName("184");
    setWindowTitle("Machine Home / Reference Point");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    AddChoice(1010, "Set &Home", "Find the machine's home and set the reference point.", kSetHome);
    // Moving home needs a known reference point, so the button is greyed out until the machine is
    // homed.
    AddChoice(1012, "&Move Home", "Move to the reference point and check it.", kMoveHome)->setEnabled(homed);
    AddChoice(1013, "&Use Current", "Take the current reference point as it is.", kUseCurrent);
    auto* buttons = WithPlainTexts(new QDialogButtonBox(QDialogButtonBox::Cancel, this));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QPushButton* CDlgRefPt::AddChoice(int id, const QString& text, const QString& help, int action)
{
    // The grid is found as the first item of the dialog's layout, so it must be added before any
    // choice.
    auto* grid = static_cast<QGridLayout*>(layout()->itemAt(0)->layout());
    const int row = grid->rowCount();
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    auto* label = new QLabel(help, this);
    label->setBuddy(button);
    grid->addWidget(button, row, 0);
    grid->addWidget(label, row, 1);
    connect(button, &QPushButton::clicked, this, [this, action] {
        // The code is stored before accept(), so Action() is valid once exec() returns.
        action_ = action;
        accept();
    });
    return button;
}
