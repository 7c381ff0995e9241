/*
 * Asks for the tool in one station, with one layout for both kinds of station. Each constructor
 * calls Build first, because Build creates the list, and then fills that list from the tool
 * changer's library or for the turret. The chosen tool is copied out of the list only in accept,
 * so after Cancel Tool() still gives the number passed in.
 */
#include "dialogs/tools/CDlgATCStationTool.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/tools/CStationCombo.h"
#include "shell/widgets/ButtonBoxTexts.h"

CDlgATCStationTool::CDlgATCStationTool(const CToolLibrary* library, int station, int tool, QWidget* parent)
    : QDialog(parent), tool_(tool)
{
    Build(station);
    combo_->FillForStation(library, station, tool);
}

// The TurretStation wrapper selects this constructor, which takes no library and lets the list
// find the turret's tools itself.
CDlgATCStationTool::CDlgATCStationTool(TurretStation turret, int tool, QWidget* parent) : QDialog(parent), tool_(tool)
{
    Build(turret.station);
    combo_->FillForTurretStation(turret.station, tool);
}

void CDlgATCStationTool::Build(int station)
{
    setObjectName("183");
    // Stations count from 0 in the code and from 1 on the screen: station 0 is titled "Station 1".
    setWindowTitle(QString("Select Tool For Station %1").arg(station + 1));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel("The station you selected does not have a tool loaded.\n\nIf you have placed a tool in the "
                            "station, select it from the list.  If the tool is not on the list, use the 'Tool Setup' "
                            "dialog to change the tool's defined station.",
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel("Tool in Station:", this);
    combo_ = new CStationCombo(this);
    combo_->setObjectName("1212");
    label->setBuddy(combo_);
    row->addStretch(1);
    row->addWidget(label);
    row->addWidget(combo_);
    row->addStretch(1);
    layout->addLayout(row);
    auto* buttons = WithPlainTexts(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this));
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgATCStationTool::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    combo_->setFocus();
}

void CDlgATCStationTool::accept()
{
    tool_ = combo_->Tool();
    QDialog::accept();
}
