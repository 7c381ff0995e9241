/*
 * Sets up the stock and the clamps at four fixed corners of a mill table. The scene holds the
 * values, current_ names the clamp being edited, and ShowClamp copies that clamp's record into the
 * shared controls. Changing its use or the stock updates the scene, rebuilds what depends on it,
 * shows the clamp again and renders. The handlers are connected before the first values are set,
 * because the constructor relies on one of them to carry the lock setting into the scene. OK reads
 * the fields, runs the checks if the settings want them, and writes the scene.
 */
#include "cellview/setup/CDlgSetupSmallClamps.h"

#include "cellview/setup/FixtureDialogParts.h"
#include "cellview/setup/StockSetupSettings.h"

#include "shell/base/ShellUtilities.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

using clampsetup::ClampRecord;

CDlgSetupSmallClamps::CDlgSetupSmallClamps(StockSetupEnvironment environment, QWidget* parent)
    : MillClampsDialog(389, std::move(environment), clampsetup::kTableLength, parent)
{
    setWindowTitle("Setup Stock and Clamps");
    // Read before any control is made, since the fields and the picture are later filled from the
    // scene.
    stocksetup::ReadClampSetup(env_.programIni, scene_);
    const QString unit = UnitName();

    auto* left = new QVBoxLayout;
    type_ = FixtureTypeList(this, left);

    const int unitIds[] = {kUnitX, kUnitY};
    left->addWidget(CornerGroup(this, "Part Position:", unit, partEdits_, unitIds));
    left->addWidget(StockGroup(this, unit, stockEdits_));
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    AddPreviewFrame(right, {400, 250});

    auto* clampsBox = new QGroupBox("Clamps", this);
    auto* clampGrid = new QGridLayout(clampsBox);
    clampGrid->addWidget(new QLabel("Left", clampsBox), 0, 0, Qt::AlignHCenter);
    clampGrid->addWidget(new QLabel("Right", clampsBox), 0, 1, Qt::AlignHCenter);
    // The order gives the clamp index: 0 left rear, 1 right rear, 2 left front, 3 right front. The
    // same index selects the record in scene_.clamps, so the two must agree.
    const int choiceIds[] = {kLeftRear, kRightRear, kLeftFront, kRightFront};
    for (int k = 0; k < 4; ++k) {
        clampChoice_[k] = new QRadioButton(k < 2 ? "Rear" : "Front", clampsBox);
        clampChoice_[k]->setObjectName(QString::number(choiceIds[k]));
        clampChoice_[k]->setToolTip(QString("The %1 clamp").arg(clampsetup::ClampName(k)));
        // Index 2 gives row 1 + 2 / 2 = 2 and column 2 % 2 = 0, the front button under "Left".
        clampGrid->addWidget(clampChoice_[k], 1 + k / 2, k % 2);
        connect(clampChoice_[k], &QRadioButton::toggled, this, [this, k](bool on) {
            // This has no updating_ test, so when ShowClamp checks the button itself it is entered
            // once more from here. The button is checked by then, and the recursion ends.
            if (on) ShowClamp(k);
        });
    }
    auto* useBox = new QGroupBox("In Use:", clampsBox);
    auto* useLayout = new QHBoxLayout(useBox);
    inUse_ = new QCheckBox("Used", useBox);
    inUse_->setObjectName(QString::number(kInUse));
    useLayout->addWidget(inUse_);
    auto* lockBox = new QGroupBox("Lock Stud:", clampsBox);
    auto* lockLayout = new QHBoxLayout(lockBox);
    lockStud_ = new QCheckBox("Locked", lockBox);
    lockStud_->setObjectName(QString::number(kLockStud));
    lockLayout->addWidget(lockStud_);
    clampGrid->addWidget(useBox, 1, 2, 2, 1);
    clampGrid->addWidget(lockBox, 1, 3, 2, 1);

    auto* placeGrid = new QGridLayout;
    placePos_ = NumberField(clampsBox, kClampPos);
    placeAngle_ = NumberField(clampsBox, kClampAngle);
    // A scroll bar works in whole numbers, so the table length is cut to an integer for its range.
    posBar_ = PlaceBar(clampsBox, kPosBar, 0, int(clampsetup::kTableLength));
    angleBar_ = PlaceBar(clampsBox, kAngleBar, -90, 90);
    auto* posLabel = new QLabel("&Position:", clampsBox);
    posLabel->setBuddy(placePos_);
    auto* angleLabel = new QLabel("A&ngle:", clampsBox);
    angleLabel->setBuddy(placeAngle_);
    placeGrid->addWidget(posLabel, 0, 0);
    placeGrid->addWidget(placePos_, 0, 1);
    placeGrid->addWidget(UnitLabel(clampsBox, kUnitClamp, unit), 0, 2);
    placeGrid->addWidget(posBar_, 0, 3);
    placeGrid->addWidget(angleLabel, 1, 0);
    placeGrid->addWidget(placeAngle_, 1, 1);
    placeGrid->addWidget(UnitLabel(clampsBox, 0, "deg"), 1, 2);
    placeGrid->addWidget(angleBar_, 1, 3);
    placeGrid->setColumnStretch(3, 1);
    clampGrid->addLayout(placeGrid, 3, 0, 1, 4);
    right->addWidget(clampsBox);

    TwoColumnsOverOkCancel(this, left, right, [this] { OnOk(); });

    AddStockFields();
    FollowPartAndPlace();
    connect(inUse_, &QCheckBox::toggled, this, [this](bool on) { OnInUse(on); });
    connect(lockStud_, &QCheckBox::toggled, this, [this](bool on) { scene_.lockStud = on; });
    connect(type_, &QComboBox::activated, this, [this](int index) { OnType(index); });

    // The box starts unchecked, so this fires the handler above and sets scene_.lockStud too.
    lockStud_->setChecked(true);
    StandOnTable();
    clampChoice_[0]->setChecked(true);
    ShowClamp(0);
    Render();
}

CDlgSetupSmallClamps::~CDlgSetupSmallClamps() = default;

// Makes clamp k current and shows its record without changing it. k indexes the arrays unchecked
// and must be a valid clamp.
void CDlgSetupSmallClamps::ShowClamp(int k)
{
    current_ = k;
    const ClampRecord& c = scene_.clamps[std::size_t(k)];
    // Keeps OnInUse from treating the new state of the box as an edit and rebuilding the clamp. A
    // count is needed instead of a flag, because checking the button below can nest a second call:
    // the count goes to 2 and back to 1, and the outer call stays guarded.
    ++updating_;
    if (!clampChoice_[k]->isChecked()) clampChoice_[k]->setChecked(true);
    inUse_->setChecked(c.inUse);
    ShowPlaceFields();
    --updating_;
    // The "In Use" box is not in the list, since it is the way to bring an unused clamp back.
    for (QWidget* w : std::initializer_list<QWidget*>{placePos_, placeAngle_, posBar_, angleBar_, lockStud_})
        w->setEnabled(c.inUse);
}

// The record is changed before BuildClamp, which works from it. ShowClamp then enables or greys
// the place controls to match.
void CDlgSetupSmallClamps::OnInUse(bool checked)
{
    if (updating_) return;
    scene_.clamps[std::size_t(current_)].inUse = checked;
    scene_.BuildClamp(current_);
    ShowClamp(current_);
    Render();
}

void CDlgSetupSmallClamps::OnStockChanged()
{
    ReadStockFields();
    // The part stays within what the new stock leaves of the table.
    if (scene_.LimitPart()) ShowPart();
    // Built only after the part has been limited, so that the clamps are placed for its final
    // position.
    scene_.BuildAll();
    ShowClamp(current_);
    Render();
}

// Each early return keeps the dialog open and writes nothing: one for a field that cannot be read,
// one for a check that is not accepted. Without checks the scene is written without a rebuild, as
// the settings take its values and not the picture.
void CDlgSetupSmallClamps::OnOk()
{
    if (!UpdateData(true)) return;
    if (stocksetup::ChecksWanted(env_.programIni)) {
        // The checks look at the scene as the values now stand.
        scene_.BuildAll();
        Render();
        if (!ClampCheckAccepted(scene_.Check(stockMax_, spacerMax_, Metric()))) return;
    }
    AcceptWritten(stocksetup::WriteClampSetup(env_.programIni, scene_));
}
