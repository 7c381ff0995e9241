/*
 * Edits which of two outputs the shield opener and the air chuck use, and which stock holder a
 * manual chuck has. The constructor fills the controls from the settings file and remembers the
 * values it read. UpdateControls then runs after each click or choice and keeps the two
 * accessories on different outputs. accept() asks about a shield change before its first write,
 * then either calls the restart callback or sets the flag behind Changed(), never both.
 */
#include "cellview/setup/CDlgSetupACC.h"

#include "core/base/IOperator.h"
#include "dialogs/common/DialogButtons.h"
#include "platform/Profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kShieldWarning =
    "Warning: If you change the Shield Opener setting, the application\nwill be restarted for the changes to take "
    "effect.\nAre you sure you want to change the Shield Opener setting?";

// The list index is the output number less one: "Acc 1" is index 0 and is stored as 1. No parent
// is given here; the dialog's layout takes the list over.
QComboBox* OutputList(int id)
{
    auto* list = new QComboBox;
    list->setObjectName(QString::number(id));
    list->addItems({"Acc 1", "Acc 2"});
    return list;
}

QCheckBox* Box(int id, const char* text)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(QString::number(id));
    return box;
}

}  // namespace

CDlgSetupACC::CDlgSetupACC(std::filesystem::path programIni, int edition, bool kavlathe, std::function<void()> restart,
                           QWidget* parent)
    : QDialog(parent), programIni_(std::move(programIni)), restart_(std::move(restart))
{
    setWindowTitle("Setup ACC");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    shield_ = Box(kShieldBox, "&Shield Opener Installed on Output:");
    chuck_ = Box(kChuckBox, "&Air Chuck Installed on Output:");
    shieldList_ = OutputList(kShieldList);
    chuckList_ = OutputList(kChuckList);
    grid->addWidget(shield_, 0, 0);
    grid->addWidget(shieldList_, 0, 1);
    grid->addWidget(chuck_, 1, 0);
    grid->addWidget(chuckList_, 1, 1);
    layout->addLayout(grid);
    holderGroup_ = new QGroupBox("Select Manual Chuck:");
    holderGroup_->setObjectName(QString::number(kHolderGroup));
    auto* holders = new QVBoxLayout(holderGroup_);
    const char* captions[2][2] = {{"Com&pact Stock Holder", "&Full Size Stock Holder"},
                                  {"&Manual Stock Holder", "&5C Collet Stock Holder"}};
    for (int i = 0; i < 2; ++i) {
        holders_[i] = new QRadioButton(captions[kavlathe ? 1 : 0][i]);
        holders_[i]->setObjectName(QString::number(kHolderFirst + i));
        holders->addWidget(holders_[i]);
    }
    layout->addWidget(holderGroup_);
    layout->addWidget(OkCancelButtons(this, Qt::Horizontal, "&OK", "&Cancel"));

    const plat::Profile settings(programIni_);
    startHolder_ = settings.GetInt("Graphic", "StockHolder", 0);
    // A stored value other than 1 selects the first holder, so one of the two buttons starts out
    // checked.
    holders_[startHolder_ == 1 ? 1 : 0]->setChecked(true);
    // Hidden controls are still filled from the file, because accept() writes their values
    // whatever the edition.
    if (edition == 0) {
        // The plain program has the manual chuck only.
        chuck_->hide();
        chuckList_->hide();
        holderGroup_->hide();
    }
    shield_->setChecked(settings.GetInt("Settings", "Options", 0) != 0);
    startShieldOutput_ = settings.GetInt("Graphic", "ShieldACC", 1);
    // A value outside 1 and 2 falls back to the accessory's default: 3 shows the shield on Acc 1
    // and, below, the chuck on Acc 2.
    shieldList_->setCurrentIndex(startShieldOutput_ == 2 ? 1 : 0);
    startChuck_ = settings.GetInt("Graphic", "ChuckType", 0);
    chuck_->setChecked(startChuck_ != 0);
    startChuckOutput_ = settings.GetInt("Graphic", "ChuckACC", 2);
    chuckList_->setCurrentIndex(startChuckOutput_ == 1 ? 0 : 1);
    // Kind 0 only sets what is enabled; two equal outputs in the file stay equal until the user
    // changes something.
    UpdateControls(0);

    // clicked and activated come from the user's actions alone, so the list changes made inside
    // UpdateControls don't call it again.
    connect(shield_, &QCheckBox::clicked, this, [this] { UpdateControls(1); });
    connect(shieldList_, &QComboBox::activated, this, [this] { UpdateControls(1); });
    connect(chuck_, &QCheckBox::clicked, this, [this] { UpdateControls(2); });
    connect(chuckList_, &QComboBox::activated, this, [this] { UpdateControls(2); });
}

void CDlgSetupACC::UpdateControls(int kind)
{
    shieldList_->setEnabled(shield_->isChecked());
    chuckList_->setEnabled(chuck_->isChecked());
    // The stock holder only matters for a manual chuck.
    const bool manual = !chuck_->isChecked();
    holderGroup_->setEnabled(manual);
    for (QRadioButton* radio : holders_) radio->setEnabled(manual);
    // One output drives one accessory: the one not just chosen gives way.
    if (shieldList_->currentIndex() != chuckList_->currentIndex()) return;
    // With two entries, 1 minus the index is the other output: if the shield moves to Acc 2 (index
    // 1) where the chuck is, the chuck goes to index 0, Acc 1. This holds even while the other
    // accessory's box is not ticked.
    if (kind == 1) chuckList_->setCurrentIndex(1 - shieldList_->currentIndex());
    if (kind == 2) shieldList_->setCurrentIndex(1 - chuckList_->currentIndex());
}

void CDlgSetupACC::accept()
{
    const int chuck = chuck_->isChecked() ? 1 : 0;
    const int chuckOutput = chuckList_->currentIndex() + 1;
    const int shieldOutput = shieldList_->currentIndex() + 1;
    const int holder = holders_[1]->isChecked() ? 1 : 0;
    plat::Profile settings(programIni_);
    const int options = settings.GetInt("Settings", "Options", 0);
    const bool shieldChanged = shield_->isChecked() != ((options & 1) != 0);
    // Returning before QDialog::accept() keeps the dialog open after a No.
    if (shieldChanged &&
        ::Operator().MessageBox({kShieldWarning, {}, MsgButtons::YesNo, MsgIcon::Question, 1}) != AnswerYes)
        return;
    settings.WriteInt("Graphic", "ChuckType", chuck);
    settings.WriteInt("Graphic", "ChuckACC", chuckOutput);
    settings.WriteInt("Graphic", "ShieldACC", shieldOutput);
    settings.WriteInt("Graphic", "StockHolder", holder);
    if (shieldChanged) {
        // Flips bit 0 and leaves the higher bits as read; shieldChanged guarantees that the box
        // differs from that bit.
        settings.WriteInt("Settings", "Options", options ^ 1);
        settings.WriteInt("Graphic", "ShieldType", shield_->isChecked() ? 1 : 0);
        // The program starts again with the new shield: the cell is not reset now.
        if (restart_) restart_();
    } else {
        // Compared with the values as read, not as shown: a stored ChuckType of 2 appears ticked,
        // is written as 1 and so counts as a change.
        changed_ = chuck != startChuck_ || chuckOutput != startChuckOutput_ || shieldOutput != startShieldOutput_ ||
                   holder != startHolder_;
    }
    QDialog::accept();
}
