/*
 * Builds a dialog with two groups of controls, a table of positions for eight turret stations and
 * the settings of a manual tool post. The constructor reads the post's settings from the program
 * profile, registers the fields, and then connects the radios to the preview. DoDataExchange moves
 * numbers between the fields and stations_, post_ and angle_, while the radios hold their own
 * state. WriteToolPost therefore needs a saving exchange before it for angle_, but reads the
 * radios directly.
 */
#include "dialogs/setup/CDlgSetupTT.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/base/AppProfile.h"
#include "dialogs/common/DialogButtons.h"
#include "dialogs/common/MachineUnits.h"
#include "dialogs/setup/CTurretPreview.h"
#include "platform/Profile.h"

namespace {

constexpr double kKavPositionLimit = 4.0;
constexpr int kKavPositionDecimals = 8;

// The object name lets Radio() find the button by id. The group keeps each choice separate: under
// one parent without groups, Qt would let just one of the seven radios be checked.
QRadioButton* KavRadio(QWidget* parent, const char* text, int id, QButtonGroup* group)
{
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::number(id));
    group->addButton(radio, id);
    return radio;
}

// The ids do not form one run (station 1 has 1526 and 1554, station 2 has 1558 and 1562), so the
// tables are searched.
bool IsKavPosition(int id)
{
    if (id == CDlgSetupTT::kPostZ || id == CDlgSetupTT::kPostX) return true;
    for (int s = 0; s < 8; ++s)
        if (id == CDlgSetupTT::kStationZ[static_cast<std::size_t>(s)] ||
            id == CDlgSetupTT::kStationX[static_cast<std::size_t>(s)])
            return true;
    return false;
}

}  // namespace

CDlgSetupTT::CDlgSetupTT(MachineContext* context, AppProfile* profile, bool runwell, QWidget* parent)
    : TurretSetupDialogBase(352, context, profile, runwell, TurretInputSign::Left, parent)
{
    int place = 0, direct = 0, position = 0;
    if (profile_) {
        const plat::Profile ini = profile_->ProgramProfile();
        place = ini.GetInt("Graphic", "ToolPostPos", 0);
        angle_ = ini.GetInt("Graphic", "ToolPostAngle", 0);
        position = ini.GetInt("Graphic", "ToolPostToolPos", 0);
        direct = ini.GetInt("Graphic", "ToolPostToolDirect", 0);
    }

    QVBoxLayout* layout = EnableColumn();
    auto* body = new QHBoxLayout;

    // The turret: every station's tool position at once.
    turretGroup_ = new QGroupBox("Tool Positions in the Turret Stations", this);
    auto* turretGrid = new QGridLayout(turretGroup_);
    // One unit for the whole table, in its column heads.
    const QString unit = ShownLengthUnit(context);
    turretGrid->addWidget(new QLabel(QString("Z (%1)").arg(unit), turretGroup_), 0, 1, Qt::AlignHCenter);
    turretGrid->addWidget(new QLabel(QString("X (%1)").arg(unit), turretGroup_), 0, 2, Qt::AlignHCenter);
    // Row 0 holds the column heads, so index s goes into row s + 1: index 2 is Station #3, with
    // ids 1527 and 1555.
    for (int s = 0; s < 8; ++s) {
        turretGrid->addWidget(new QLabel(QString("Station #%1:").arg(s + 1), turretGroup_), s + 1, 0);
        turretGrid->addWidget(PositionField(turretGroup_, kStationZ[static_cast<std::size_t>(s)]), s + 1, 1);
        turretGrid->addWidget(PositionField(turretGroup_, kStationX[static_cast<std::size_t>(s)]), s + 1, 2);
    }
    body->addWidget(turretGroup_, 1);

    // The manual tool post, in the same place.
    postGroup_ = new QGroupBox("Manual Tool Post", this);
    auto* postGrid = new QGridLayout(postGroup_);
    auto* places = new QButtonGroup(postGroup_);
    postGrid->addWidget(new QLabel("Post position:", postGroup_), 0, 0);
    postGrid->addWidget(KavRadio(postGroup_, "&Bottom", kBottom, places), 0, 1);
    postGrid->addWidget(KavRadio(postGroup_, "&Middle", kMiddle, places), 0, 2);
    postGrid->addWidget(KavRadio(postGroup_, "To&p", kTop, places), 0, 3);
    AddAngleRow(postGrid, 1, kAngle);
    auto* directions = new QButtonGroup(postGroup_);
    postGrid->addWidget(new QLabel("Tool direction:", postGroup_), 2, 0);
    postGrid->addWidget(KavRadio(postGroup_, "&Vertical", kVertical, directions), 2, 1);
    postGrid->addWidget(KavRadio(postGroup_, "&Horizontal", kHorizontal, directions), 2, 2, 1, 2);
    auto* positions = new QButtonGroup(postGroup_);
    postGrid->addWidget(new QLabel("Tool position:", postGroup_), 3, 0);
    postGrid->addWidget(KavRadio(postGroup_, "Top", kToolFirst, positions), 3, 1);
    postGrid->addWidget(KavRadio(postGroup_, "Bottom", kToolSecond, positions), 3, 2, 1, 2);
    AddPostPositionRows(postGrid, 4, kPostZ, kPostX, unit);
    body->addWidget(postGroup_, 1);

    preview_ = new CTurretPreview(this);
    body->addWidget(preview_, 0, Qt::AlignTop);
    layout->addLayout(body);
    layout->addStretch(1);
    layout->addWidget(OkCancelButtons(this));

    // A stored place other than 1 or 2 selects Bottom. The radios are set before toggled is
    // connected, so UpdatePreview does not ask for the angle before its field is registered.
    Radio(place == 1 ? kMiddle : place == 2 ? kTop : kBottom)->setChecked(true);
    Radio(direct ? kHorizontal : kVertical)->setChecked(true);
    Radio(position ? kToolSecond : kToolFirst)->setChecked(true);
    for (int s = 0; s < 8; ++s) {
        AddField(kStationZ[static_cast<std::size_t>(s)], kExpression | kLength, 0);
        AddField(kStationX[static_cast<std::size_t>(s)], kExpression | kLength, 0);
    }
    AddField(kPostZ, kExpression | kLength, 0);
    AddField(kPostX, kExpression | kLength, 0);
    AddField(kAngle, kExpression, angle_);
    FollowEnableBox();
    // The bottom, middle and top radios are left out because UpdatePreview does not use the post's
    // place.
    for (int id : {int(kVertical), int(kHorizontal), int(kToolFirst), int(kToolSecond)})
        connect(Radio(id), &QRadioButton::toggled, this, [this] { UpdatePreview(); });
    UpdatePreview();
    ShowGroups();
}

// Searches the children at any depth by name and type. The result is null for an id without a
// radio, so pass one of the seven ids given to KavRadio.
QRadioButton* CDlgSetupTT::Radio(int id) const
{
    return findChild<QRadioButton*>(QString::number(id));
}

// The tool's two places on the post read top and bottom for a vertical tool, left and right for a horizontal one.
void CDlgSetupTT::UpdatePreview()
{
    const bool horizontal = Radio(kHorizontal)->isChecked();
    Radio(kToolFirst)->setText(horizontal ? "Left" : "Top");
    Radio(kToolSecond)->setText(horizontal ? "Right" : "Bottom");
    // No station is chosen in the table, so the turret is shown with index 0. For the post, the
    // first two values are the side and the up or down direction that CDlgSetupTT2 passes, which
    // stay false here.
    if (enabled_)
        preview_->ShowTurret(0);
    else
        preview_->ShowToolPost({false, false, Value(kAngle), horizontal, Radio(kToolSecond)->isChecked()});
}

// Exchanges both groups, whichever is shown, and stops at the first field that fails. On saving,
// stations before that field may already hold new values.
bool CDlgSetupTT::DoDataExchange(bool save)
{
    for (int s = 0; s < 8; ++s) {
        ToolPair& pair = stations_[static_cast<std::size_t>(s)];
        if (!DDX_SmartEdit(save, kStationZ[static_cast<std::size_t>(s)], pair.z) ||
            !DDX_SmartEdit(save, kStationX[static_cast<std::size_t>(s)], pair.x))
            return false;
    }
    return DDX_SmartEdit(save, kPostZ, post_.z) && DDX_SmartEdit(save, kPostX, post_.x) &&
           DDX_SmartEdit(save, kAngle, angle_);
}

double CDlgSetupTT::GetMaxValue(int id) const
{
    if (id == kAngle) return 360;
    return IsKavPosition(id) ? kKavPositionLimit : CDlgBase::GetMaxValue(id);
}

double CDlgSetupTT::GetMinValue(int id) const
{
    if (id == kAngle) return 0;
    return IsKavPosition(id) ? -kKavPositionLimit : CDlgBase::GetMinValue(id);
}

int CDlgSetupTT::GetPrecision(int id) const
{
    if (IsKavPosition(id)) return kKavPositionDecimals;
    if (id == kAngle) return 0;
    return CDlgBase::GetPrecision(id);
}

void CDlgSetupTT::WriteToolPost(plat::ProfileBatch& post)
{
    // Must mirror the constructor's mapping (1 Middle, 2 Top, 0 Bottom), or a saved post comes
    // back in another place.
    post.WriteInt("Graphic", "ToolPostPos", Radio(kMiddle)->isChecked() ? 1 : Radio(kTop)->isChecked() ? 2 : 0);
    // The profile keeps a whole number, so 44.6 is stored as 45, where a plain cast would give 44.
    post.WriteInt("Graphic", "ToolPostAngle", static_cast<int>(std::lround(angle_)));
    post.WriteInt("Graphic", "ToolPostToolPos", Radio(kToolSecond)->isChecked() ? 1 : 0);
    post.WriteInt("Graphic", "ToolPostToolDirect", Radio(kHorizontal)->isChecked() ? 1 : 0);
}
