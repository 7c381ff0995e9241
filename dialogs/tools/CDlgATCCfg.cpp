/*
 * Lets the operator assign a tool to each of four stations and mark the one whose tool is in the
 * spindle. The constructor fills the lists from the library and the given configuration, and
 * UpdateInUse enables the radios at opening and after each change of a list. The checks that
 * matter are made again in accept, which reads the spindle sensor afresh and writes the result
 * only when they pass; after Cancel the result is still the configuration passed in.
 */
#include "dialogs/tools/CDlgATCCfg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/toolchanger/AccessoryBoard.h"
#include "dialogs/tools/CStationCombo.h"

CDlgATCCfg::CDlgATCCfg(const CToolLibrary* library, const AtcConfiguration& configuration, QWidget* parent)
    : QDialog(parent), result_(configuration)
{
    setObjectName("181");
    setWindowTitle("Configure ATC");
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel("Select the tool from each station's list which corresponds to the tool currently in that "
                            "station.  The tool must be defined to belong in the selected station.   Use the 'Setup "
                            "Tools' dialog to change a tool's station.",
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* grid = new QGridLayout;
    group_ = new QButtonGroup(this);
    for (int s = 0; s < 4; ++s) {
        auto* label = new QLabel(QString("Station &%1").arg(s + 1), this);
        auto* combo = new CStationCombo(this);
        combo->setObjectName(QString::number(1206 + s));
        label->setBuddy(combo);
        label->setAlignment(Qt::AlignCenter);
        auto* radio = new QRadioButton("In Use", this);
        radio->setObjectName(QString::number(1210 + s));
        grid->addWidget(label, 0, s, Qt::AlignHCenter);
        grid->addWidget(combo, 1, s, Qt::AlignHCenter);
        grid->addWidget(radio, 2, s, Qt::AlignHCenter);
        combos_[static_cast<std::size_t>(s)] = combo;
        radios_[static_cast<std::size_t>(s + 1)] = radio;
        // The group's ids run one ahead of the stations, 1 to 4 for stations 0 to 3, because 0 is
        // the tool plug. accept relies on this offset.
        group_->addButton(radio, s + 1);
        combo->FillForStation(library, s, configuration.stationTools[static_cast<std::size_t>(s)]);
        // Connected only after the list is filled: UpdateInUse uses radios_[0] and all four lists,
        // which do not exist yet while this loop runs.
        connect(combo, &QComboBox::currentIndexChanged, this, &CDlgATCCfg::UpdateInUse);
    }
    layout->addLayout(grid);
    radios_[0] = new QRadioButton("Tool &Plug In Use", this);
    radios_[0]->setObjectName("1214");
    group_->addButton(radios_[0], 0);
    layout->addWidget(radios_[0], 0, Qt::AlignHCenter);
    auto* hint = new QLabel("If the station's tool is in the spindle, make sure the station's 'In Use' button is selected.",
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgATCCfg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Turns the stored station into a radio index: -1 gives 0 (the plug), 2 gives 3, and a value
    // outside -1 to 3, such as 7, falls back to the plug.
    const int index = configuration.inUse >= -1 && configuration.inUse <= 3 ? configuration.inUse + 1 : 0;
    radios_[static_cast<std::size_t>(index)]->setChecked(true);
    combos_[0]->setFocus();
    UpdateInUse();
}

void CDlgATCCfg::UpdateInUse()
{
    const bool toolInSpindle = AccToolInSpindle() != 0;
    radios_[0]->setEnabled(toolInSpindle);
    // Disabling a radio does not uncheck it, so a station whose list is emptied after it was
    // chosen can still be the checked one. accept tests for that case.
    for (int s = 0; s < 4; ++s)
        radios_[static_cast<std::size_t>(s + 1)]->setEnabled(toolInSpindle && combos_[static_cast<std::size_t>(s)]->Tool() != 0);
}

void CDlgATCCfg::accept()
{
    const int index = group_->checkedId();
    if (AccToolInSpindle() != 0) {
        // checkedId gives -1 when no radio is checked.
        if (index < 0 || index > 4) {
            ::Operator().MessageBox({"You must indicate which tool is in the spindle by choosing the appropriate radio "
                                     "button!",
                                     {}, MsgButtons::Ok, MsgIcon::Warning, 0});
            return;
        }
        if (index > 0 && combos_[static_cast<std::size_t>(index - 1)]->Tool() == 0) {
            ::Operator().MessageBox({"There is a tool in the spindle.\nYou must select the 'In Use' button for the "
                                     "station that has this tool assigned.",
                                     {}, MsgButtons::Ok, MsgIcon::Warning, 0});
            return;
        }
    }
    for (int s = 0; s < 4; ++s) result_.stationTools[static_cast<std::size_t>(s)] = combos_[static_cast<std::size_t>(s)]->Tool();
    // Back from radio index to station: 3 becomes 2, while 0 and -1 both become -1.
    result_.inUse = index > 0 ? index - 1 : -1;
    QDialog::accept();
}
