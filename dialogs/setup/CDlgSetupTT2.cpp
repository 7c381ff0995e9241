/*
 * Builds a dialog for eight turret stations, a manual tool post and an offset, in which one pair
 * of Z and X fields serves all the stations. station_ says which entry of stations_ the pair
 * stands for; SelectStation saves the pair into the old entry before it shows the new one.
 * DoDataExchange thus handles just the current station, together with the post, angle and offset.
 * The write methods store the values of the last saving exchange, but read the radios directly.
 */
#include "dialogs/setup/CDlgSetupTT2.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdio>

#include "core/base/AppProfile.h"
#include "core/context/MachineContext.h"
#include "dialogs/common/DialogButtons.h"
#include "dialogs/common/MachineUnits.h"
#include "dialogs/setup/CTurretPreview.h"
#include "platform/Profile.h"

namespace {

constexpr double kPositionLimit = 4.0;
// Covers the angle as well as the offset, so the angle is not held to one turn.
constexpr double kOtherLimit = 1000000.0;
constexpr int kPositionDecimals = 8;

QRadioButton* TurretRadio(QWidget* parent, const char* text, int id)
{
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::number(id));
    return radio;
}

}  // namespace

CDlgSetupTT2::CDlgSetupTT2(MachineContext* context, AppProfile* profile, bool runwell, QWidget* parent)
    : TurretSetupDialogBase(378, context, profile, runwell, TurretInputSign::Written, parent)
{
    if (profile_) {
        const plat::Profile ini = profile_->ProgramProfile();
        angle_ = ini.GetDouble("Graphic", "ToolPostAngle", 0);
        // The profile keeps millimetres and the member inches: a stored 50.8 becomes 2.
        // WriteEither converts back.
        offsetInches_ = ini.GetDouble("Graphic", "TTPos", 0) / kMillimetresPerInch;
    }

    QVBoxLayout* layout = EnableColumn();

    auto* body = new QHBoxLayout;
    auto* column = new QVBoxLayout;
    // The turret: the station list and the chosen station's tool position.
    turretGroup_ = new QGroupBox("Tool Position in Turret Station", this);
    auto* turretGrid = new QGridLayout(turretGroup_);
    stationList_ = new QListWidget(turretGroup_);
    stationList_->setObjectName(QString::number(kStations));
    for (int s = 1; s <= 8; ++s) stationList_->addItem(QString::number(s));
    stationList_->setMaximumWidth(stationList_->fontMetrics().horizontalAdvance("Station 8") + 24);
    // All eight stations without scrolling, and no more.
    stationList_->setFixedHeight(stationList_->sizeHintForRow(0) * 8 + 2 * stationList_->frameWidth() + 2);
    auto* stationLabel = new QLabel("&Station:", turretGroup_);
    stationLabel->setBuddy(stationList_);
    turretGrid->addWidget(stationLabel, 0, 0);
    turretGrid->addWidget(stationList_, 1, 0, 3, 1);
    for (int axis = 0; axis < 2; ++axis) {
        auto* label = new QLabel(axis == 0 ? "&Z:" : "&X:", turretGroup_);
        QLineEdit* field = PositionField(turretGroup_, axis == 0 ? kStationZ : kStationX);
        label->setBuddy(field);
        turretGrid->addWidget(label, axis + 1, 1);
        turretGrid->addWidget(field, axis + 1, 2);
        turretGrid->addWidget(new QLabel(ShownLengthUnit(context), turretGroup_), axis + 1, 3);
    }
    turretGrid->setRowStretch(3, 1);
    column->addWidget(turretGroup_);

    // The manual tool post.
    postGroup_ = new QGroupBox("Manual Tool Post", this);
    auto* postGrid = new QGridLayout(postGroup_);
    sideLeft_ = TurretRadio(postGroup_, "&Left", kSideLeft);
    sideRight_ = TurretRadio(postGroup_, "R&ight", kSideRight);
    toolUp_ = TurretRadio(postGroup_, "&Up", kToolUp);
    toolDown_ = TurretRadio(postGroup_, "&Down", kToolDown);
    // All four radios share one parent, so without the two groups Qt would treat them as one
    // choice, and checking Up would clear Left.
    auto* sides = new QButtonGroup(postGroup_);
    sides->addButton(sideLeft_);
    sides->addButton(sideRight_);
    auto* directions = new QButtonGroup(postGroup_);
    directions->addButton(toolUp_);
    directions->addButton(toolDown_);
    postGrid->addWidget(new QLabel("Side:", postGroup_), 0, 0);
    postGrid->addWidget(sideLeft_, 0, 1);
    postGrid->addWidget(sideRight_, 0, 2);
    postGrid->addWidget(new QLabel("Tool:", postGroup_), 1, 0);
    postGrid->addWidget(toolUp_, 1, 1);
    postGrid->addWidget(toolDown_, 1, 2);
    QLineEdit* angle = AddAngleRow(postGrid, 2, kAngle);
    AddPostPositionRows(postGrid, 3, kPostZ, kPostX, ShownLengthUnit(context));
    column->addWidget(postGroup_);

    // Both: the offset along the cross slide.
    offsetGroup_ = new QGroupBox("Offset Along the Cross Slide", this);
    auto* offsetRow = new QHBoxLayout(offsetGroup_);
    QLineEdit* offset = PositionField(offsetGroup_, kOffset);
    offsetRow->addWidget(offset);
    offsetRow->addWidget(new QLabel(ShownLengthUnit(context), offsetGroup_));
    offsetRow->addStretch(1);
    column->addWidget(offsetGroup_);
    body->addLayout(column, 1);

    preview_ = new CTurretPreview(this);
    body->addWidget(preview_, 0, Qt::AlignTop);
    layout->addLayout(body);
    layout->addStretch(1);
    layout->addWidget(OkCancelButtons(this));

    // The settings are read here because the radios did not exist at the first read. A value other
    // than 0 selects Right or Down.
    if (profile_) {
        const plat::Profile ini = profile_->ProgramProfile();
        (ini.GetInt("Graphic", "ToolPostSide", 0) == 0 ? sideLeft_ : sideRight_)->setChecked(true);
        (ini.GetInt("Graphic", "ToolPostToolDirect", 0) == 0 ? toolUp_ : toolDown_)->setChecked(true);
    } else {
        sideLeft_->setChecked(true);
        toolUp_->setChecked(true);
    }

    // The fields are found by object name, so each must carry its id as text. They start at 0;
    // DoDataExchange(false) brings in the members' values.
    for (int id : {int(kStationZ), int(kStationX), int(kPostZ), int(kPostX), int(kOffset)})
        AddField(id, findChild<QLineEdit*>(QString::number(id)), kExpression | kLength, 0);
    AddField(kAngle, angle, kExpression, angle_);
    {
        // Row 0 matches the initial station_, so there is nothing to exchange and SelectStation
        // must not run.
        const QSignalBlocker block(stationList_);
        stationList_->setCurrentRow(0);
    }
    connect(stationList_, &QListWidget::currentRowChanged, this, [this](int row) { SelectStation(row); });
    FollowEnableBox();
    for (QRadioButton* radio : {sideLeft_, sideRight_, toolUp_, toolDown_})
        connect(radio, &QRadioButton::toggled, this, [this] { UpdatePreview(); });
    ShowGroups();
}

void CDlgSetupTT2::ShowGroups()
{
    // runwell_ alone decides whether the offset is shown, with the turret as with the post.
    offsetGroup_->setVisible(runwell_);
    TurretSetupDialogBase::ShowGroups();
}

void CDlgSetupTT2::UpdatePreview()
{
    if (enabled_)
        preview_->ShowTurret(station_);
    else
        preview_->ShowToolPost({sideRight_->isChecked(), toolDown_->isChecked(), Value(kAngle)});
}

void CDlgSetupTT2::SelectStation(int station)
{
    // Qt reports row -1 when the list has no current item.
    if (station < 0 || station > 7) return;
    // The fields go into the station being left; a field without a valid entry keeps it.
    ToolPair& left = stations_[static_cast<std::size_t>(station_)];
    // The list has already moved when its signal arrives, so a refused entry moves it back to
    // station_. The blocker keeps that from calling SelectStation again.
    if (!DDX_SmartEdit(true, kStationZ, left.z) || !DDX_SmartEdit(true, kStationX, left.x)) {
        const QSignalBlocker block(stationList_);
        stationList_->setCurrentRow(station_);
        return;
    }
    // Changes only after the save. With station_ 0 and row 3 picked, the fields go into
    // stations_[0] and then show stations_[3]; set earlier, it would put the old values into the
    // new station.
    station_ = station;
    {
        // Brings the list along when SelectStation is called from code rather than by the list's
        // signal.
        const QSignalBlocker block(stationList_);
        stationList_->setCurrentRow(station);
    }
    ToolPair& shown = stations_[static_cast<std::size_t>(station_)];
    DDX_SmartEdit(false, kStationZ, shown.z);
    DDX_SmartEdit(false, kStationX, shown.x);
    UpdatePreview();
}

bool CDlgSetupTT2::DoDataExchange(bool save)
{
    // The other seven stations need no exchange here, since SelectStation saved their fields when
    // they were left. The chain stops at the first field that fails.
    ToolPair& station = stations_[static_cast<std::size_t>(station_)];
    return DDX_SmartEdit(save, kStationZ, station.z) && DDX_SmartEdit(save, kStationX, station.x) &&
           DDX_SmartEdit(save, kPostZ, post_.z) && DDX_SmartEdit(save, kPostX, post_.x) &&
           DDX_SmartEdit(save, kAngle, angle_) && DDX_SmartEdit(save, kOffset, offsetInches_);
}

double CDlgSetupTT2::GetMaxValue(int id) const
{
    switch (id) {
    case kStationZ:
    case kStationX:
    case kPostZ:
    case kPostX: return kPositionLimit;
    default: return kOtherLimit;
    }
}

double CDlgSetupTT2::GetMinValue(int id) const
{
    // Ranges are symmetric about zero, so a position runs from -4 to 4.
    return -GetMaxValue(id);
}

int CDlgSetupTT2::GetPrecision(int id) const
{
    if (id == kStationZ || id == kStationX || id == kPostZ || id == kPostX) return kPositionDecimals;
    // Matches the two decimals that WriteToolPost stores.
    if (id == kAngle) return 2;
    return CDlgBase::GetPrecision(id);
}

void CDlgSetupTT2::WriteToolPost(plat::ProfileBatch& post)
{
    post.WriteInt("Graphic", "ToolPostSide", sideRight_->isChecked() ? 1 : 0);
    post.WriteInt("Graphic", "ToolPostToolDirect", toolDown_->isChecked() ? 1 : 0);
    // Written as text to fix two decimals: 12.5 becomes 12.50. Even -1000000.00, the longest angle
    // within the limits, takes 11 characters and fits the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", angle_);
    post.WriteString("Graphic", "ToolPostAngle", text);
}

void CDlgSetupTT2::WriteEither(plat::Profile& ini)
{
    // Stored whether or not runwell_ shows the field.
    ini.WriteDouble("Graphic", "TTPos", offsetInches_ * kMillimetresPerInch);
}
