/*
 * Loads the turret switch, eight station positions and the post position from the program profile,
 * lets a derived dialog edit them, and writes them back on OK. The switch decides which of two
 * groups is visible and also which set is saved. Derived dialogs create the switch with
 * EnableColumn, and need both groups and the preview in place before ShowGroups runs.
 */
#include "dialogs/setup/TurretSetupDialogBase.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/base/AppProfile.h"
#include "core/base/IOperator.h"
#include "dialogs/setup/CTurretPreview.h"

TurretSetupDialogBase::TurretSetupDialogBase(int templateId, MachineContext* context, AppProfile* profile,
                                             bool runwell, TurretInputSign inputSign, QWidget* parent)
    : CDlgBase(templateId, parent), profile_(profile), runwell_(runwell), inputSign_(inputSign)
{
    setObjectName(QString::number(templateId));
    setWindowTitle("Setup Tool Turret");
    InitSite(this, context, profile);
    // Without a profile the members keep their defaults, and accept() writes nothing.
    if (profile_) {
        const plat::Profile ini = profile_->ProgramProfile();
        for (int s = 0; s < 8; ++s) stations_[static_cast<std::size_t>(s)] = ReadToolPair(ini, StationPositionKey(s + 1));
        post_ = ReadToolPair(ini, "ToolPosOnPost");
        // The stored state is kept beside the edited one, so accept() can tell a real change from
        // a box switched on and off again.
        wasEnabled_ = enabled_ = ini.GetInt("Settings", "EnableATC", 0) != 0;
    }
}

QVBoxLayout* TurretSetupDialogBase::EnableColumn()
{
    // Constructed with the dialog as parent, the layout becomes the dialog's own top-level layout.
    auto* layout = new QVBoxLayout(this);
    enable_ = new QCheckBox("Enable &Tool Turret", this);
    enable_->setObjectName(QString::number(kEnable));
    enable_->setChecked(enabled_);
    layout->addWidget(enable_);
    return layout;
}

QLineEdit* TurretSetupDialogBase::PositionField(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance("-0.00000000") + 12);
    return edit;
}

QLineEdit* TurretSetupDialogBase::AddAngleRow(QGridLayout* grid, int row, int id)
{
    // The grid must already be installed on its group box, since the new widgets take their parent
    // from it.
    QWidget* group = grid->parentWidget();
    auto* angleLabel = new QLabel("&Angle:", group);
    QLineEdit* angle = PositionField(group, id);
    angleLabel->setBuddy(angle);
    grid->addWidget(angleLabel, row, 0);
    grid->addWidget(angle, row, 1, 1, 2);
    grid->addWidget(new QLabel("deg", group), row, 3);
    return angle;
}

void TurretSetupDialogBase::AddPostPositionRows(QGridLayout* grid, int row, int zId, int xId, const QString& unit)
{
    QWidget* group = grid->parentWidget();
    grid->addWidget(new QLabel("Tool position on post:", group), row, 0, 1, 4);
    grid->addWidget(new QLabel("Z:", group), row + 1, 0);
    grid->addWidget(PositionField(group, zId), row + 1, 1, 1, 2);
    grid->addWidget(new QLabel(unit, group), row + 1, 3);
    grid->addWidget(new QLabel("X:", group), row + 2, 0);
    grid->addWidget(PositionField(group, xId), row + 2, 1, 1, 2);
    grid->addWidget(new QLabel(unit, group), row + 2, 3);
}

void TurretSetupDialogBase::FollowEnableBox()
{
    connect(enable_, &QCheckBox::toggled, this, [this](bool on) {
        enabled_ = on;
        ShowGroups();
    });
}

void TurretSetupDialogBase::ShowGroups()
{
    turretGroup_->setVisible(runwell_ && enabled_);
    postGroup_->setVisible(runwell_ && !enabled_);
    preview_->setVisible(runwell_);
    // The preview follows the switch too, so it is refreshed whenever the groups change.
    UpdatePreview();
    // The dialog takes the size of the set shown, once the layout has seen the change.
    QTimer::singleShot(0, this, [this] { adjustSize(); });
}

void TurretSetupDialogBase::accept()
{
    // A refused field stops here, before the warning and before anything is written.
    if (!UpdateData(true)) return;
    changed_ = enabled_ != wasEnabled_;
    if (changed_) {
        const MessageBoxRequest ask{kTurretRestartWarning, {}, MsgButtons::YesNo, MsgIcon::Warning, 1};
        if (::Operator().MessageBox(ask) != AnswerYes) {
            // Cleared because the dialog stays open: if the operator then cancels, TurretChanged()
            // must not report a change that was not saved.
            changed_ = false;
            return;
        }
    }
    if (profile_) {
        plat::Profile ini = profile_->ProgramProfile();
        // Written just for a real change, so an OK with the switch untouched leaves the enable
        // setting and its related axis settings alone.
        if (changed_) WriteTurretEnable(ini, enabled_, inputSign_);
        if (runwell_) {
            // Only the set matching the switch is saved; edits made to the other one before
            // switching are dropped. Array entry 0 goes under the key of station 1.
            if (enabled_) {
                for (int s = 0; s < 8; ++s)
                    WriteToolPair(ini, StationPositionKey(s + 1), stations_[static_cast<std::size_t>(s)]);
            } else {
                // The derived dialog's post settings are collected and applied as one batch, then
                // the shared tool position is written by itself.
                plat::ProfileBatch post;
                WriteToolPost(post);
                ini.Apply(post);
                WriteToolPair(ini, "ToolPosOnPost", post_);
            }
            WriteEither(ini);
        }
    }
    QDialog::accept();
}
