/*
 * Asks how the turret is to be homed and returns the answer as a turret code. Each button ends the
 * modal loop with its own result, which Run translates. Nothing here moves the turret; that is
 * left to whoever reads the answer.
 */
#include "dialogs/tools/CDlgTurretSetHome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "lathe/Turret.h"

CDlgTurretSetHome::CDlgTurretSetHome(int station, QWidget* parent) : QDialog(parent)
{
    setObjectName("307");
    setWindowTitle("Set Turret Home Position");
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel("The turret turns forward until its home sensor finds station 1.\nKeep clear of the turret "
                            "while it turns.",
                            this);
    layout->addWidget(note);
    auto* home = new QPushButton("Move Turret &Home", this);
    home->setObjectName(QString::number(kHome));
    home->setDefault(true);
    auto* back = new QPushButton(QString("&Move Turret Home, then\nMove Back to Station %1").arg(station), this);
    back->setObjectName(QString::number(kHomeAndReturn));
    // The button is made even when hidden, so Button still finds it; a caption with station 0 is
    // not seen.
    back->setVisible(station >= 1);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName(QString::number(kCancel));
    auto* column = new QVBoxLayout;
    column->addWidget(home);
    column->addWidget(back);
    auto* row = new QHBoxLayout;
    row->addLayout(column, 1);
    row->addWidget(cancel, 0, Qt::AlignTop);
    layout->addLayout(row);
    connect(home, &QPushButton::clicked, this, [this] { done(kHome); });
    connect(back, &QPushButton::clicked, this, [this] { done(kHomeAndReturn); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QPushButton* CDlgTurretSetHome::Button(int id) const
{
    // The constructor names each button by its decimal id; an id without a button gives null.
    return findChild<QPushButton*>(QString::number(id));
}

int CDlgTurretSetHome::Run()
{
    switch (exec()) {
    case kHome: return kTurretHomeOnly;
    case kHomeAndReturn: return kTurretHomeAndReturn;
    // Cancel and Escape end in QDialog::Rejected, which is 0 and not kCancel, so the default
    // branch has to catch them.
    default: return kTurretHomeCancel;
    }
}
