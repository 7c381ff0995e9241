/*
 * Lets the operator pick a tool for each of eight turret stations and collects the picks in one
 * array. The constructor fills a combo per station and preselects the tool passed in; accept reads
 * the combos back. Until then the result is the caller's own array, so a cancelled dialog hands
 * back what it was given.
 */
#include "dialogs/tools/CDlgTurretCfg.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "dialogs/common/DialogButtons.h"
#include "dialogs/tools/CStationCombo.h"

CDlgTurretCfg::CDlgTurretCfg(const std::array<int, 8>& stationTools, QWidget* parent)
    : QDialog(parent), result_(stationTools)
{
    setObjectName("181");
    setWindowTitle("Configure Turret");
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel("Select the tool from each station's list which corresponds to the tool currently in that "
                            "station.  The tool must be defined to belong in the selected station.  Use the 'Setup "
                            "Library' dialog to change a tool's station.",
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    // Two rows of four: stations 1 to 4 above, 5 to 8 below.
    auto* grid = new QGridLayout;
    for (int s = 0; s < 8; ++s) {
        auto* label = new QLabel(QString("Station &%1").arg(s + 1), this);
        auto* combo = new CStationCombo(this);
        combo->setObjectName(QString::number(kStationIds[static_cast<std::size_t>(s)]));
        label->setBuddy(combo);
        combo->FillForTurretStation(s, stationTools[static_cast<std::size_t>(s)]);
        // Each block of four takes a label row and a combo row: s = 5 gives row 2, column 1, with
        // its combo in row 3.
        const int row = (s / 4) * 2, column = s % 4;
        grid->addWidget(label, row, column, Qt::AlignHCenter | Qt::AlignBottom);
        grid->addWidget(combo, row + 1, column, Qt::AlignHCenter | Qt::AlignTop);
        combos_[static_cast<std::size_t>(s)] = combo;
    }
    grid->setVerticalSpacing(4);
    layout->addLayout(grid);
    layout->addWidget(OkCancelButtons(this));
    combos_[0]->setFocus();
}

void CDlgTurretCfg::accept()
{
    // A tool that its station's list did not offer was shown as Empty, so OK turns it into 0.
    for (int s = 0; s < 8; ++s) result_[static_cast<std::size_t>(s)] = combos_[static_cast<std::size_t>(s)]->Tool();
    QDialog::accept();
}
