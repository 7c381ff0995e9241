/*
 * Lets the user set up the stock and a kit of step clamps on a mill table, with one scene object
 * as the state behind the widgets. The constructor reads the stored settings into the scene,
 * builds and connects the controls, then shows the first place. A change of use or size goes into
 * the current place's record, that set is rebuilt, ShowPlace refreshes the controls from the
 * record, and Render redraws. The updating_ count keeps such refreshes from being taken for user
 * edits. OK reads the fields back, checks them if the settings ask for it, and writes the scene.
 */
#include "cellview/setup/CDlgSetupClamps.h"

#include "cellview/setup/FixtureDialogParts.h"
#include "cellview/setup/StepClampKitSettings.h"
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
#include <cmath>
#include <cstdlib>

using clampkit::StepClampSet;

namespace {

// The scene holds stud lengths in millimetres; dividing by this gives the inch text, so 127 mm
// shows as "5.00 in".
constexpr double kKitMmPerInch = 25.4;

}  // namespace

CDlgSetupClamps::CDlgSetupClamps(StockSetupEnvironment environment, QWidget* parent)
    : MillClampsDialog(382, std::move(environment), clampkit::kTableLength, parent)
{
    setWindowTitle("Setup Stock and Step Clamps");
    stocksetup::ReadStepClampKit(env_.programIni, scene_);
    const QString unit = UnitName();

    auto* left = new QVBoxLayout;
    type_ = FixtureTypeList(this, left);
    // The shared list is refilled with this dialog's own choices. Their order matters, because
    // OnType receives the bare index.
    type_->clear();
    type_->addItems({"Step Clamps", "Manual", "Dual axis", "Single axis", "Low Profile Clamping Kit"});
    type_->setCurrentIndex(0);

    const int unitIds[] = {kUnitX, kUnitY};
    QGroupBox* part = CornerGroup(this, "Part Position:", unit, partEdits_, unitIds);
    // What the corner fields allow for the stock as it now stands, so that a stock too big says so while edited.
    rangeNote_ = new QLabel(part);
    rangeNote_->setWordWrap(true);
    // The cast holds only while CornerGroup lays its box out with a QGridLayout. The note goes
    // into row 3 and spans three columns.
    static_cast<QGridLayout*>(part->layout())->addWidget(rangeNote_, 3, 0, 1, 3);
    left->addWidget(part);
    left->addWidget(StockGroup(this, unit, stockEdits_));
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    AddPreviewFrame(right, {420, 260});

    auto* setsBox = new QGroupBox("Step Clamps", this);
    auto* setsGrid = new QGridLayout(setsBox);
    setsGrid->addWidget(new QLabel("Left", setsBox), 0, 0, Qt::AlignHCenter);
    setsGrid->addWidget(new QLabel("Right", setsBox), 0, 1, Qt::AlignHCenter);
    const char* rows[] = {"Rear", "Middle", "Front"};
    for (int i = 0; i < clampkit::kPlaces; ++i) {
        // Places run left, right, then down a row: i = 3 gives row text 3 / 2 = 1, "Middle", in
        // column 3 % 2 = 1, "Right". The object names count up from kLeftRear in the same order,
        // so a sixth place ends at 1434, just below kInUse.
        places_[i] = new QRadioButton(rows[i / 2], setsBox);
        places_[i]->setObjectName(QString::number(kLeftRear + i));
        places_[i]->setToolTip(QString("The %1 clamp").arg(clampkit::PlaceName(i)));
        setsGrid->addWidget(places_[i], 1 + i / 2, i % 2);
        connect(places_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // toggled also fires for the button that loses its check, hence the test of on. The
            // updating_ test stops ShowPlace from calling itself when it checks the button.
            if (on && !updating_) ShowPlace(i);
        });
    }
    auto* sizes = new QGridLayout;
    inUse_ = new QCheckBox("In Use:", setsBox);
    inUse_->setObjectName(QString::number(kInUse));
    inUse_->setLayoutDirection(Qt::RightToLeft);
    lockStud_ = new QCheckBox("Lock Stud:", setsBox);
    lockStud_->setObjectName(QString::number(kLockStud));
    lockStud_->setLayoutDirection(Qt::RightToLeft);
    clampSize_ = SizeList(setsBox, kClampSize);
    blockSize_ = SizeList(setsBox, kBlockSize);
    auto* clampLabel = new QLabel("&Step Clamp:", setsBox);
    clampLabel->setBuddy(clampSize_);
    auto* blockLabel = new QLabel("Step &Block:", setsBox);
    blockLabel->setBuddy(blockSize_);
    stud_ = new QLabel(setsBox);
    stud_->setObjectName(QString::number(kStudText));
    sizes->addWidget(inUse_, 0, 0, 1, 2);
    sizes->addWidget(lockStud_, 0, 2, 1, 2);
    sizes->addWidget(clampLabel, 1, 0);
    sizes->addWidget(clampSize_, 1, 1);
    sizes->addWidget(blockLabel, 1, 2);
    sizes->addWidget(blockSize_, 1, 3);
    sizes->addWidget(new QLabel("Stud:", setsBox), 2, 0);
    sizes->addWidget(stud_, 2, 1);
    setsGrid->addLayout(sizes, 1, 2, 3, 1);

    auto* placeGrid = new QGridLayout;
    placePos_ = NumberField(setsBox, kSetPos);
    placeAngle_ = NumberField(setsBox, kSetAngle);
    posBar_ = PlaceBar(setsBox, kPosBar, 0, int(clampkit::kTableLength));
    angleBar_ = PlaceBar(setsBox, kAngleBar, -90, 90);
    auto* posLabel = new QLabel("&Position:", setsBox);
    posLabel->setBuddy(placePos_);
    auto* angleLabel = new QLabel("An&gle:", setsBox);
    angleLabel->setBuddy(placeAngle_);
    placeGrid->addWidget(posLabel, 0, 0);
    placeGrid->addWidget(placePos_, 0, 1);
    placeGrid->addWidget(UnitLabel(setsBox, kUnitPos, unit), 0, 2);
    auto* moveLabel = new QLabel("&Move:", setsBox);
    moveLabel->setBuddy(posBar_);
    placeGrid->addWidget(moveLabel, 0, 3);
    placeGrid->addWidget(posBar_, 0, 4);
    placeGrid->addWidget(angleLabel, 1, 0);
    placeGrid->addWidget(placeAngle_, 1, 1);
    placeGrid->addWidget(UnitLabel(setsBox, 0, "deg"), 1, 2);
    auto* rotateLabel = new QLabel("&Rotate:", setsBox);
    rotateLabel->setBuddy(angleBar_);
    placeGrid->addWidget(rotateLabel, 1, 3);
    placeGrid->addWidget(angleBar_, 1, 4);
    placeGrid->setColumnStretch(4, 1);
    setsGrid->addLayout(placeGrid, 4, 0, 1, 3);
    right->addWidget(setsBox);

    TwoColumnsOverOkCancel(this, left, right, [this] { OnOk(); });

    AddStockFields();
    FollowPartAndPlace();
    connect(inUse_, &QCheckBox::toggled, this, [this](bool on) { OnInUse(on); });
    connect(lockStud_, &QCheckBox::toggled, this, [this](bool on) { scene_.lockStud = on; });
    connect(clampSize_, &QComboBox::currentIndexChanged, this, [this](int v) { OnSize(false, v); });
    connect(blockSize_, &QComboBox::currentIndexChanged, this, [this](int v) { OnSize(true, v); });
    connect(type_, &QComboBox::activated, this, [this](int index) { OnType(index); });

    // The box starts unchecked, so this emits toggled and the handler connected above sets
    // scene_.lockStud as well. Placed before the connection, it would change the box alone.
    lockStud_->setChecked(true);
    StandOnTable();
    places_[0]->setChecked(true);
    ShowPlace(0);
    Render();
}

CDlgSetupClamps::~CDlgSetupClamps() = default;

// Makes place i current and fills the controls from its record. The record itself is not changed
// here, so it can be called after any change to the scene. i must be a valid place, as it indexes
// both arrays unchecked.
void CDlgSetupClamps::ShowPlace(int i)
{
    current_ = i;
    const StepClampSet& s = scene_.sets[std::size_t(i)];
    // Setting the boxes and lists below emits the same signals as a user's edit. While the count
    // is above zero OnInUse and OnSize return at once, so showing a place causes no rebuild.
    ++updating_;
    if (!places_[i]->isChecked()) places_[i]->setChecked(true);
    inUse_->setChecked(s.inUse);
    // A stored size outside 0 to 2 is shown as the nearest entry, so 5 selects entry 2, while the
    // record keeps its own number.
    clampSize_->setCurrentIndex(std::clamp(s.clampSize, 0, 2));
    blockSize_->setCurrentIndex(std::clamp(s.blockSize, 0, 2));
    ShowPlaceFields();
    --updating_;
    stud_->setText(Metric() ? QString::asprintf("%.0f mm", s.stud) : QString::asprintf("%.2f in", s.stud / kKitMmPerInch));
    // The "In Use" box is left out of this list on purpose: it has to stay enabled, or an unused
    // place could not be switched on again.
    for (QWidget* w : std::initializer_list<QWidget*>{clampSize_, blockSize_, placePos_, placeAngle_, posBar_, angleBar_,
                                                      lockStud_, stud_})
        w->setEnabled(s.inUse);
}

void CDlgSetupClamps::OnInUse(bool checked)
{
    if (updating_) return;
    scene_.sets[std::size_t(current_)].inUse = checked;
    scene_.BuildSet(current_);
    ShowPlace(current_);
    Render();
}

// One handler serves both size lists, and block tells which field of the record to write. A
// negative index means that the list has no selection, and it must not reach the record.
void CDlgSetupClamps::OnSize(bool block, int index)
{
    if (updating_ || index < 0) return;
    StepClampSet& s = scene_.sets[std::size_t(current_)];
    (block ? s.blockSize : s.clampSize) = index;
    scene_.BuildSet(current_);
    // Shown after the build, so that the stud text is taken from the record as the build left it.
    ShowPlace(current_);
    Render();
}

// Range() is in millimetres, so the note gets MmLength as its converter. rangeNote_ is used
// without a null test, so the label has to exist before the part is first shown.
void CDlgSetupClamps::PartShown()
{
    rangeNote_->setText(PartRangeNote(scene_.Range(), [this](double mm) { return MmLength(mm); }, UnitName()));
}

// The order matters: the new sizes must be in the scene before the part is limited, and the part
// must be in its final place before the clamps are built round it. ShowPart runs whether or not
// the part moved, since the room left for it depends on the stock.
void CDlgSetupClamps::OnStockChanged()
{
    ReadStockFields();
    scene_.LimitPart();
    ShowPart();
    scene_.BuildAll();
    ShowPlace(current_);
    Render();
}

// A field that fails UpdateData, or a check that is not accepted, returns early and leaves the
// dialog open with nothing written. With checks switched off the values go straight from the
// fields to the settings.
void CDlgSetupClamps::OnOk()
{
    if (!UpdateData(true)) return;
    if (stocksetup::ChecksWanted(env_.programIni)) {
        scene_.LimitPart();
        scene_.BuildAll();
        // Drawn before the check, so that the picture behind any question already shows the set-up
        // being judged.
        Render();
        if (!ClampCheckAccepted(scene_.Check(stockMax_, spacerMax_, Metric()))) return;
    }
    AcceptWritten(stocksetup::WriteStepClampKit(env_.programIni, scene_));
}
