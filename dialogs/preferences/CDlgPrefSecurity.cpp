/*
 * Lets an administrator edit which commands users may run, on a copy of the security table. The
 * sheet fills the public members first; the first activation then connects the table to the list
 * and sets the controls. After that, list signals lead to OnToggle and ShowDescription, and the
 * mode button to OnChangeMode, with the page's own mode deciding what is permitted. Table and mode
 * changes stay in the page until the sheet copies them back, whereas a new password is stored at
 * once.
 */
#include "dialogs/preferences/CDlgPrefSecurity.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/base/CommandText.h"
#include "core/base/IOperator.h"
#include "dialogs/preferences/CDlgPassword.h"
#include "dialogs/preferences/CListFns.h"
#include "shell/base/ShellStrings.h"

namespace {

QPushButton* NewButton(QWidget* parent, int id, const char* text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

}  // namespace

CDlgPrefSecurity::CDlgPrefSecurity(AppProfile* profile, QWidget* parent)
    : CPropertyPageBase(190, "Security", parent), profile_(profile), list_(new CListFns(this))
{
    auto* layout = new QGridLayout(this);
    auto* listLabel = new QLabel("Allowed &Commands:", this);
    listLabel->setObjectName("1238");
    listLabel->setBuddy(list_);
    list_->setObjectName(QString::number(kCommands));
    layout->addWidget(listLabel, 0, 0);
    // The list spans rows 1 to 3 beside the group box and the buttons; row 3 takes the spare
    // height.
    layout->addWidget(list_, 1, 0, 3, 1);
    auto* note = new QLabel("(Double-Click to enable/disable)", this);
    note->setObjectName(QString::number(kDoubleClickNote));
    layout->addWidget(note, 4, 0);

    auto* defaults = new QGroupBox("Default Mode", this);
    defaults->setObjectName(QString::number(kDefaultGroup));
    auto* defaultsLayout = new QVBoxLayout(defaults);
    user_ = new QRadioButton("&User", defaults);
    user_->setObjectName(QString::number(kUser));
    administrator_ = new QRadioButton("&Administrator", defaults);
    administrator_->setObjectName(QString::number(kAdministrator));
    // The group makes the two buttons exclusive, which DoDataExchange relies on when it checks
    // just one of them.
    auto* group = new QButtonGroup(this);
    group->addButton(user_, 0);
    group->addButton(administrator_, 1);
    defaultsLayout->addWidget(user_);
    defaultsLayout->addWidget(administrator_);
    layout->addWidget(defaults, 1, 1);

    auto* buttons = new QVBoxLayout;
    auto* changeMode = NewButton(this, kChangeMode, "Change &Mode");
    auto* changePassword = NewButton(this, kChangePassword, "Change &Password");
    buttons->addWidget(changeMode);
    buttons->addWidget(changePassword);
    modeLine_ = new QLabel("Current Mode", this);
    modeLine_->setObjectName(QString::number(kModeLine));
    buttons->addWidget(modeLine_);
    buttons->addStretch(1);
    layout->addLayout(buttons, 2, 1);

    auto* about = new QGroupBox("Command Description", this);
    about->setObjectName("1237");
    auto* aboutLayout = new QVBoxLayout(about);
    description_ = new QLabel(about);
    description_->setObjectName(QString::number(kDescription));
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Space for three lines is reserved, because the wrapped description varies in length with the
    // selected command.
    description_->setMinimumHeight(description_->fontMetrics().lineSpacing() * 3);
    aboutLayout->addWidget(description_);
    layout->addWidget(about, 5, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(3, 1);

    connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowDescription(); });
    connect(list_, &CListFns::toggleRequested, this, [this] { OnToggle(); });
    connect(changeMode, &QPushButton::clicked, this, [this] { OnChangeMode(); });
    connect(changePassword, &QPushButton::clicked, this, [this] {
        // This goes straight to the profile, so cancelling the sheet afterwards does not bring the
        // old password back. Without a profile the button does nothing.
        if (profile_) SetAdminPassword(*profile_, this);
    });
}

void CDlgPrefSecurity::OnSetActive()
{
    // Later visits to the tab return here, so the radio buttons are not reset from defaultMode and
    // the list is not given its table again.
    if (filled_) return;
    filled_ = true;
    list_->SetTable(&table);
    // The copy answers with its permissions, whatever mode the page shows.
    table.SetMode(0);
    DoDataExchange(false);
    ShowDescription();
    UpdateModeControls();
}

bool CDlgPrefSecurity::DoDataExchange(bool save)
{
    if (save)
        defaultMode = administrator_->isChecked() ? 1 : 0;
    else
        (defaultMode ? administrator_ : user_)->setChecked(true);
    return true;
}

void CDlgPrefSecurity::UpdateModeControls()
{
    const bool administrator = mode == 1;
    // The mode button and the list are left out on purpose: the first is the way back to
    // administrator mode, and the second must stay usable for OnToggle to explain a refusal.
    for (int id : {int(kUser), int(kAdministrator), int(kChangePassword), int(kDoubleClickNote)})
        findChild<QWidget*>(QString::number(id))->setEnabled(administrator);
    modeLine_->setText(QString::fromStdString(StdStr(administrator ? 2029 : 2028)));
}

void CDlgPrefSecurity::ShowDescription()
{
    const QListWidgetItem* item = list_->currentItem();
    // With no current row the text is cleared, so no description of an earlier command remains.
    description_->setText(item ? QString::fromStdString(LoadCommandPrompt(CListFns::CommandOf(item))) : QString());
}

void CDlgPrefSecurity::OnToggle()
{
    if (mode == 1) {
        QListWidgetItem* item = list_->currentItem();
        if (!item) return;
        const std::uint16_t id = CListFns::CommandOf(item);
        // The new state is the opposite of what the table answers now: an allowed command gets 0,
        // a forbidden one 1.
        table.SetAllowed(id, table.IsAllowed(id) ? 0 : 1);
        list_->update(list_->visualItemRect(item));
        return;
    }
    if (!refusalShown) {
        // Set once and not reset by a change of mode, so the message appears at most once in the
        // life of the page.
        refusalShown = 1;
        ::Operator().MessageBox({StdStr(2030), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
    } else {
        ::Operator().Beep();
    }
}

void CDlgPrefSecurity::OnChangeMode()
{
    if (mode == 1) {
        mode = 0;
        // Having been in administrator mode counts as proof, so a page opened in that mode can
        // leave and return without a password.
        adminProven = 1;
    } else if (adminProven || (profile_ && CheckAdminPassword(*profile_, this))) {
        mode = 1;
        adminProven = 1;
    }
    UpdateModeControls();
}
