/*
 * Edits the stock and the clamps on a router table, where each mounting place can hold a step
 * clamp or a grip clamp. The scene keeps separate records for the two kinds, and scene_.kind
 * decides which of them the handlers read and write. A place is chosen from the list or by a pick
 * in the preview; both end in Select, which loads its record into the controls. Edits then change
 * the record, update the scene and render. The preview is optional, so the code that drives the
 * camera or picks tests for it first. OK limits and rebuilds the scene before checking and writing
 * it.
 */
#include "cellview/setup/CDlgSetupRouterClamps.h"

#include "cellview/setup/C3DWnd.h"
#include "cellview/setup/FixtureDialogParts.h"
#include "cellview/setup/RouterClampSettings.h"
#include "cellview/setup/StockSetupSettings.h"

#include "core/base/IOperator.h"
#include "shell/base/ShellPictures.h"
#include "shell/widgets/CToolTipButton.h"
#include "sim3d/qt/QtWindowSystem.h"
#include "sim3d/engine/ViewNavigation.h"
#include "sim3d/qt/Wy3DSimWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

CDlgSetupRouterClamps::CDlgSetupRouterClamps(StockSetupEnvironment environment, int kind, QWidget* parent)
    : StockClampsDialog(360, std::move(environment), kind, parent)
{
    setWindowTitle("Setup Stock and Clamps");
    scene_.kind = kind;
    // viseType is what the caller reads after the dialog ends, so it has to follow scene_.kind
    // from the start, even if the user does not touch the type list.
    viseType = kind;
    stocksetup::ReadRouterClamps(env_.programIni, scene_);
    const QString unit = UnitName();

    auto* left = new QVBoxLayout;
    type_ = FixtureTypeList(this, left);
    type_->clear();
    type_->addItems({"Step Clamps", "Grip Clamps", "CO2 Car Jig"});
    // The entries stand in the order of the kind numbers: 0 step clamps, 1 grip clamps, 2 the car
    // jig. This lets kind and list index be used for each other here and in OnKind.
    type_->setCurrentIndex(kind);
    left->addWidget(StockGroup(this, unit, stockEdits_));
    const int unitIds[] = {0, 0};
    QGroupBox* position = CornerGroup(this, QString("Stock Position (%1):").arg(unit), unit, positionEdits_, unitIds);
    position->setObjectName(QString::number(kPositionTitle));
    rangeNote_ = new QLabel(position);
    rangeNote_->setWordWrap(true);
    static_cast<QGridLayout*>(position->layout())->addWidget(rangeNote_, 3, 0, 1, 3);
    left->addWidget(position);
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    // Picture buttons whose tips name them; the three view modes stay pressed while they hold.
    const int buttonIds[] = {kSetupClamps, kRedirect, kDrag, kDefaultCamera};
    const int icons[] = {405, 404, 406, 407};
    const char* tips[] = {"Setup Clamps", "Redirect Camera", "Drag Image", "Default Camera"};
    for (int i = 0; i < 4; ++i) {
        modeButtons_[i] = new CToolTipButton(this);
        modeButtons_[i]->setObjectName(QString::number(buttonIds[i]));
        modeButtons_[i]->setIcon(QIcon(ShellPicture(icons[i], {48, 48})));
        modeButtons_[i]->setIconSize({24, 24});
        modeButtons_[i]->SetToolTipText(tips[i]);
        modeButtons_[i]->setCheckable(i < 3);
        buttons->addWidget(modeButtons_[i]);
    }
    buttons->addStretch(1);
    right->addLayout(buttons);
    AddPreviewFrame(right, {420, 300});

    auto* clampBox = new QGroupBox("Clamp", this);
    auto* clampGrid = new QGridLayout(clampBox);
    places_ = new QComboBox(clampBox);
    places_->setObjectName(QString::number(kPlaceList));
    // "None" takes index 0, so a list index is the place plus one: place 0 is "#1" at index 1.
    // Select and UpdateSelectedControls rely on this offset.
    places_->addItem("None");
    for (int b = 1; b <= routerclamps::kPlaces; ++b) places_->addItem(QString::asprintf("#%d", b));
    auto* placeLabel = new QLabel("Selected Clam&p:", clampBox);
    placeLabel->setBuddy(places_);
    inUse_ = new QCheckBox("&In Use", clampBox);
    inUse_->setObjectName(QString::number(kInUse));
    angle_ = NumberField(clampBox, kAngle);
    auto* angleLabel = new QLabel("An&gle:", clampBox);
    angleLabel->setBuddy(angle_);
    clampGrid->addWidget(placeLabel, 0, 0);
    clampGrid->addWidget(places_, 0, 1);
    clampGrid->addWidget(inUse_, 0, 2);
    clampGrid->addWidget(angleLabel, 1, 0);
    clampGrid->addWidget(angle_, 1, 1);
    clampGrid->addWidget(new QLabel("deg", clampBox), 1, 2);

    // The controls that only step clamps have sit in one widget of their own, so that OnKind can
    // hide or show them together.
    stepControls_ = new QWidget(clampBox);
    auto* stepGrid = new QGridLayout(stepControls_);
    stepGrid->setContentsMargins(0, 0, 0, 0);
    shift_ = NumberField(stepControls_, kShift);
    stud_ = NumberField(stepControls_, kStud);
    stud_->setReadOnly(true);
    clampSize_ = SizeList(stepControls_, kClampSize);
    blockSize_ = SizeList(stepControls_, kBlockSize);
    const std::pair<const char*, QWidget*> rows[] = {
        {"S&hift:", shift_}, {"St&ud:", stud_}, {"S&tep Clamp:", clampSize_}, {"Step &Block:", blockSize_}};
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(r.first, stepControls_);
        label->setBuddy(r.second);
        // Two label and field pairs share a grid row, each taking three columns. Entry 1 lands in
        // row 0 with its label in column 3, field in 4 and unit in 5; entry 2 starts row 1 at
        // column 0. Only the first two entries are lengths and get a unit.
        stepGrid->addWidget(label, row / 2, (row % 2) * 3);
        stepGrid->addWidget(r.second, row / 2, (row % 2) * 3 + 1);
        if (row < 2) stepGrid->addWidget(new QLabel(unit, stepControls_), row / 2, (row % 2) * 3 + 2);
        ++row;
    }
    clampGrid->addWidget(stepControls_, 2, 0, 1, 3);
    gripNote_ = new QLabel("A grip clamp closes on the stock by itself: choose its place and angle.", clampBox);
    gripNote_->setObjectName("1521");
    gripNote_->setWordWrap(true);
    clampGrid->addWidget(gripNote_, 3, 0, 1, 3);
    placeNote_ = new QLabel(clampBox);
    placeNote_->setWordWrap(true);
    clampGrid->addWidget(placeNote_, 4, 0, 1, 3);
    right->addWidget(clampBox);

    TwoColumnsOverOkCancel(this, left, right, [this] { OnOk(); });

    AddStockFields();
    // Stored values may place the stock beyond what the table allows, so they are limited before
    // the fields show them.
    scene_.LimitStock();
    ShowStockPosition();
    // These fields are only registered here, with zero; UpdateSelectedControls fills in the values
    // of the chosen place.
    AddField(kAngle, angle_, 0, 0);
    AddField(kShift, shift_, kLength, 0);
    AddField(kStud, stud_, kLength, 0);
    connect(positionEdits_[0], &QLineEdit::editingFinished, this, [this] { OnStockPosition(); });
    connect(positionEdits_[1], &QLineEdit::editingFinished, this, [this] { OnStockPosition(); });
    // A turn goes to OnStockChanged and so rebuilds the whole scene, whereas the two corner fields
    // only move the stock through OnStockPosition.
    connect(positionEdits_[2], &QLineEdit::editingFinished, this, [this] { OnStockChanged(); });
    connect(angle_, &QLineEdit::editingFinished, this, [this] { OnAngle(); });
    connect(shift_, &QLineEdit::editingFinished, this, [this] { OnShift(); });
    // clicked and activated fire only when the user acts, not when code sets the control.
    // UpdateSelectedControls can therefore set this box and the lists without coming back into
    // these handlers. With toggled or currentIndexChanged it would need a guard.
    connect(inUse_, &QCheckBox::clicked, this, [this](bool on) { OnInUse(on); });
    connect(clampSize_, &QComboBox::activated, this, [this](int v) { OnSize(false, v); });
    connect(blockSize_, &QComboBox::activated, this, [this](int v) { OnSize(true, v); });
    connect(places_, &QComboBox::activated, this, [this](int index) { Select(index - 1); });
    connect(type_, &QComboBox::activated, this, [this](int index) { OnKind(index); });
    connect(modeButtons_[0], &QAbstractButton::clicked, this, [this] { SetViewMode(0); });
    connect(modeButtons_[1], &QAbstractButton::clicked, this, [this] { SetViewMode(4); });
    connect(modeButtons_[2], &QAbstractButton::clicked, this, [this] { SetViewMode(10); });
    connect(modeButtons_[3], &QAbstractButton::clicked, this, [this] {
        if (preview_) {
            sim3d::CameraRecord camera;
            camera.elevation = 90;
            camera.turnAngle = -90;
            camera.distance = 0.72f;
            camera.targetX = -0.02f;
            camera.targetY = 0.3f;
            camera.targetZ = 0.02f;
            preview_->SetCameraPos(&camera);
        }
        // Ends a pending camera move or drag too, so that the next click in the picture is not
        // taken as part of it.
        SetViewMode(0);
    });

    if (env_.preview) Create3DPreview();
    // Without a preview no table has been opened, so its shape is loaded directly. The scene can
    // then be built and edited with no picture at all.
    if (!scene_.Table()) scene_.LoadTableShape("PELROUTERTABLE.RWX");
    scene_.RebuildAll();
    // Called as if the user had chosen the kind: it shows the matching controls, builds the
    // places, clears the selection and renders.
    OnKind(kind);
    SetViewMode(0);
}

CDlgSetupRouterClamps::~CDlgSetupRouterClamps() = default;

// On failure preview_ stays null and the dialog goes on without a picture. SetViewMode,
// PartAtCursor and the camera button all test for that.
void CDlgSetupRouterClamps::Create3DPreview()
{
    window3D_ = new C3DWnd(this, previewFrame_);
    preview_ = window3D_->CreateControl();
    if (!preview_) {
        Operator().MessageBox({"Fail to create 3D", "", MsgButtons::Ok, MsgIcon::Error, 0});
        return;
    }
    OpenTableCell("PELROUTERTABLE", false);
}

bool CDlgSetupRouterClamps::event(QEvent* event)
{
    // What the preview's window passes on: its exposures to render again and the control's picks.
    if (event->type() == WindowCommandEvent::kType) {
        // Other commands from the preview window are consumed without effect; only a redraw leads
        // to Render.
        if (static_cast<WindowCommandEvent*>(event)->id == C3DWnd::kRedrawCommand) Render();
        return true;
    }
    if (event->type() == SimNoticeEvent::kType) {
        const auto* notice = static_cast<SimNoticeEvent*>(event);
        // The notice gives only the tag of the part, so the hit is passed as null and OnPicked
        // looks for it under the cursor where it needs one.
        if (notice->message == sim3d::kWmSimObjectPicked) OnPicked(int(notice->wParam), nullptr);
        return true;
    }
    return CDlgBase::event(event);
}

void CDlgSetupRouterClamps::keyPressEvent(QKeyEvent* event)
{
    // Esc ends a pending camera move or drag first; with none pending it cancels the dialog, as in every other one.
    if (event->key() == Qt::Key_Escape && viewMode_ != 0) {
        SetViewMode(0);
        return;
    }
    CDlgBase::keyPressEvent(event);
}

// Takes 4 or 10 as a pending camera action and treats every other number as 0, the normal mode.
// The mode and the buttons are updated even when there is no preview window.
void CDlgSetupRouterClamps::SetViewMode(int mode)
{
    viewMode_ = mode == 4 || mode == 10 ? mode : 0;
    // A checkable button flips itself when clicked, so clicking the pressed one would release it.
    // Setting all three from viewMode_ puts that right and keeps just one pressed.
    modeButtons_[0]->setChecked(viewMode_ == 0);
    modeButtons_[1]->setChecked(viewMode_ == 4);
    modeButtons_[2]->setChecked(viewMode_ == 10);
    if (!preview_ || preview_->renderWindow() == sim3d::kNoWindow) return;
    // A pending mode takes over the next click in the control; mode 0 cancels whatever was
    // waiting.
    if (viewMode_) preview_->SetNextClick(nullptr, short(viewMode_));
    else preview_->Escape(nullptr);
}

// Moves the values between fields and scene through a local array. The scene is written only after
// all seven have passed, so a refused field leaves it as it was. ids and values are matched by
// position and must be kept in the same order.
bool CDlgSetupRouterClamps::DoDataExchange(bool save)
{
    double values[] = {scene_.stock[0], scene_.stock[1], scene_.stock[2], scene_.spacer[2], scene_.x, scene_.y, scene_.angle};
    const int ids[] = {kStockLength, kStockWidth, kStockHeight, kSpacerHeight, kPartX, kPartY, kPartAngle};
    for (int i = 0; i < 7; ++i)
        if (!DDX_SmartEdit(save, ids[i], values[i])) return false;
    if (save) {
        scene_.stock = {values[0], values[1], values[2]};
        scene_.spacer[2] = values[3];
        scene_.x = values[4];
        scene_.y = values[5];
        scene_.angle = values[6];
    }
    return true;
}

double CDlgSetupRouterClamps::GetMaxValue(int id) const
{
    const clampsetup::PartRange r = scene_.Range();
    switch (id) {
    // The range can turn negative when the stock is larger than the room for it. An xMax of -1.5
    // then gives 0, which keeps the maximum from falling below the minimum of 0.
    case kPartX: return std::max(r.xMax, 0.0);
    case kPartY: return std::max(r.yMax, 0.0);
    case kPartAngle:
    case kAngle: return 360;
    case kShift:
        // With no place selected there is no slot to measure, and the index below would be out of
        // range.
        if (selected_ < 0) return 0;
        // A shift is limited by the length of the slot: one from 1.25 to 3.0 allows 1.75. A slot
        // that ends before it starts allows none.
        return std::max(0.0, scene_.steps[std::size_t(selected_)].slotEnd - scene_.steps[std::size_t(selected_)].slotStart);
    default: return StockClampsDialog::GetMaxValue(id);
    }
}

double CDlgSetupRouterClamps::GetMinValue(int id) const
{
    switch (id) {
    case kPartX:
    case kPartY:
    case kShift: return 0;
    case kPartAngle:
    case kAngle: return -360;
    default: return StockClampsDialog::GetMinValue(id);
    }
}

// Any number outside the places becomes -1, no selection, which is also what "None" in the list
// sends.
void CDlgSetupRouterClamps::Select(int place)
{
    selected_ = place >= 0 && place < routerclamps::kPlaces ? place : -1;
    UpdateSelectedControls();
}

// Brings every control of the clamp box in line with the selected place and its record. Call it
// after anything that changes the selection or the record behind it.
void CDlgSetupRouterClamps::UpdateSelectedControls()
{
    // Disabling a field that has the focus can make it emit editingFinished. While ready_ is false
    // OnAngle and OnShift ignore that, so a half-filled field is not written into the newly
    // selected place.
    ready_ = false;
    places_->setCurrentIndex(selected_ + 1);
    const bool has = selected_ >= 0;
    // With no selection this is 0 just to stay a valid index; has keeps that record's values from
    // being shown.
    const std::size_t b = std::size_t(std::max(selected_, 0));
    const bool used = has && (scene_.kind == 0 ? scene_.steps[b].inUse : scene_.grips[b].inUse);
    inUse_->setChecked(used);
    inUse_->setEnabled(has);
    for (QWidget* w : std::initializer_list<QWidget*>{angle_, shift_, clampSize_, blockSize_, stud_}) w->setEnabled(used);
    if (has && scene_.kind == 0) {
        const routerclamps::StepPlace& p = scene_.steps[b];
        clampSize_->setCurrentIndex(std::clamp(p.clampSize, 0, 2));
        blockSize_->setCurrentIndex(std::clamp(p.blockSize, 0, 2));
        AddField(kShift, shift_, kLength, p.shift);
        AddField(kStud, stud_, kLength, p.stud);
    }
    // What to do next; for a step clamp in use how far its stud may shift, since the field holds what is typed to
    // the slot without a word.
    if (!has)
        placeNote_->setText("Double-click a blue mark in the picture to choose a place.");
    else if (!used)
        placeNote_->setText("Check \"In Use\" to mount a clamp on this place.");
    else if (scene_.kind == 0)
        placeNote_->setText(QString("The stud may shift from 0 to %1 %2 along the clamp's slot.")
                                .arg(Shown(GetMaxValue(kShift)), UnitName()));
    else
        placeNote_->clear();
    AddField(kAngle, angle_, 0, has ? (scene_.kind == 0 ? scene_.steps[b].angle : scene_.grips[b].angle) : 0);
    ready_ = true;
}

// Choosing the car jig ends the dialog at once and leaves the scene as it is; the caller learns
// the choice from viseType. The other two kinds switch the controls and the clamps in place.
void CDlgSetupRouterClamps::OnKind(int index)
{
    if (index == 2) {
        viseType = 2;
        done(kChangeType);
        return;
    }
    if (index != 0 && index != 1) return;
    scene_.kind = viseType = index;
    stepControls_->setVisible(index == 0);
    gripNote_->setVisible(index == 1);
    // All places are cleared before any is built, so that no clamp of the former kind is left
    // among the new ones.
    for (int b = 0; b < routerclamps::kPlaces; ++b) scene_.RemovePlace(b);
    for (int b = 0; b < routerclamps::kPlaces; ++b) scene_.BuildPlace(b);
    Select(-1);
    Render();
}

// The flag goes into the record of the current kind first. For a grip clamp the scene is then
// asked about its neighbours, and the flag is taken back if one is too near.
void CDlgSetupRouterClamps::OnInUse(bool checked)
{
    if (selected_ < 0) return;
    const std::size_t b = std::size_t(selected_);
    if (scene_.kind == 0) scene_.steps[b].inUse = checked;
    else scene_.grips[b].inUse = checked;
    if (checked && scene_.kind == 1) {
        // GripTooNear returns the other clamp's number as the user sees it, counted from 1, and 0
        // when nothing is in the way. That is why near is printed as it is, while selected_ needs
        // 1 added.
        if (const int near = scene_.GripTooNear(selected_)) {
            scene_.grips[b].inUse = false;
            Operator().MessageBox({"The clamp #" + std::to_string(selected_ + 1) + " can't be mounted.\nThe place is too near to the clamp #" +
                                       std::to_string(near) + ".",
                                   "", MsgButtons::Ok, MsgIcon::Warning, 0});
        }
    }
    // The record is tested again rather than checked, because a refused grip clamp has just been
    // set back to unused. UpdateSelectedControls then clears the box as well.
    if ((scene_.kind == 0 ? scene_.steps[b].inUse : scene_.grips[b].inUse)) scene_.BuildPlace(selected_);
    else scene_.RemovePlace(selected_);
    UpdateSelectedControls();
    Render();
}

void CDlgSetupRouterClamps::OnSize(bool block, int index)
{
    if (selected_ < 0 || scene_.kind != 0 || index < 0) return;
    routerclamps::StepPlace& p = scene_.steps[std::size_t(selected_)];
    (block ? p.blockSize : p.clampSize) = index;
    // The old shift was chosen for the former sizes and their slot, so the stud starts again from
    // 0.
    p.shift = 0;
    scene_.BuildPlace(selected_);
    UpdateSelectedControls();
    Render();
}

void CDlgSetupRouterClamps::OnAngle()
{
    if (!ready_ || selected_ < 0) return;
    ReadField(kAngle);
    const double a = Value(kAngle);
    const std::size_t b = std::size_t(selected_);
    (scene_.kind == 0 ? scene_.steps[b].angle : scene_.grips[b].angle) = a;
    scene_.TurnPlace(selected_);
    Render();
}

// Shifting applies to step clamps only. The clamp already built is moved instead of being built
// anew.
void CDlgSetupRouterClamps::OnShift()
{
    if (!ready_ || selected_ < 0 || scene_.kind != 0) return;
    ReadField(kShift);
    routerclamps::StepPlace& p = scene_.steps[std::size_t(selected_)];
    // std::clamp needs an upper bound that is not below the lower one, which the inner max
    // ensures. In a slot from 1.0 to 2.5 a value of 2 becomes 1.5.
    p.shift = std::clamp(Value(kShift), 0.0, std::max(0.0, p.slotEnd - p.slotStart));
    scene_.ShiftStepClamp(selected_);
    Render();
}

// The scene works in inches. A length of 1.5 is shown as "1.50", or as "38.10" when the fields are
// metric.
QString CDlgSetupRouterClamps::Shown(double inches) const
{
    return QString::asprintf("%.2f", Metric() ? inches * 25.4 : inches);
}

void CDlgSetupRouterClamps::ShowStockPosition()
{
    rangeNote_->setText(PartRangeNote(scene_.Range(), [this](double inches) { return Shown(inches); }, UnitName()));
    AddField(kPartX, positionEdits_[0], kLength, scene_.x);
    AddField(kPartY, positionEdits_[1], kLength, scene_.y);
    AddField(kPartAngle, positionEdits_[2], 0, scene_.angle);
}

void CDlgSetupRouterClamps::OnStockPosition()
{
    for (int id : {kPartX, kPartY}) ReadField(id);
    scene_.x = Value(kPartX);
    scene_.y = Value(kPartY);
    // The fields are rewritten only when LimitStock reports a change; otherwise what the user
    // typed stays as it is.
    if (scene_.LimitStock()) ShowStockPosition();
    // Only the stock is rebuilt, since the clamps belong to places on the table and do not move
    // with it.
    scene_.BuildStock();
    Render();
}

void CDlgSetupRouterClamps::OnStockChanged()
{
    ReadStockFields();
    // The turn is read here as well because its field is connected to this handler. It must be in
    // the scene before LimitStock works out where the stock may stand.
    ReadField(kPartAngle);
    scene_.angle = Value(kPartAngle);
    scene_.LimitStock();
    ShowStockPosition();
    scene_.RebuildAll();
    UpdateSelectedControls();
    Render();
}

// Finds the part under the mouse, or null if there is no preview or nothing suitable is hit. It
// uses the cursor's position at the time of the call, so it has to run while the mouse is still
// where the pick was made.
gfx::Clump* CDlgSetupRouterClamps::PartAtCursor() const
{
    if (!preview_ || preview_->renderWindow() == sim3d::kNoWindow) return nullptr;
    // The control picks in its drawing surface's pixels, which sit inside the control's border: the cursor
    // mapped to the control itself lands a border's width off and misses the small marks.
    const QWidget* surface = sim3d::qtWindowSystem().widget(preview_->renderWindow());
    if (!surface) surface = preview_;
    const QPoint at = surface->mapFromGlobal(QCursor::pos());
    sim3d::PickRecord record;
    if (preview_->GetPickedRecord(nullptr, &record, short(at.x()), short(at.y())) && record.kind == 1)
        return gfx::Clump::fromHandle(record.clump);
    return nullptr;
}

void CDlgSetupRouterClamps::OnPicked(int tag, gfx::Clump* hit)
{
    const bool mark = tag >= routerclamps::kFirstMark && tag < routerclamps::kFirstMark + routerclamps::kPlaces;
    // The cursor is asked only when the caller gave no hit and the tag is not the table top, a tag
    // from 51 to 99 or a mark.
    if (tag != routerclamps::kTableTop && !(tag >= 51 && tag <= 99) && !mark && !hit) hit = PartAtCursor();
    const routerclamps::PickResult pick = scene_.Pick(tag, hit);
    if (!pick.message.empty()) {
        Operator().MessageBox({pick.message, "", MsgButtons::Ok, MsgIcon::Information, 0});
        return;
    }
    // A pick that yields no place keeps the present selection.
    if (pick.place >= 0) Select(pick.place);
}

void CDlgSetupRouterClamps::OnOk()
{
    if (scene_.kind != 0 && scene_.kind != 1) return;
    if (!UpdateData(true)) return;
    // Limited and rebuilt whether or not checks are wanted, so what is written is the limited
    // position in either case. A refused check leaves the dialog open.
    scene_.LimitStock();
    scene_.RebuildAll();
    Render();
    if (stocksetup::ChecksWanted(env_.programIni)) {
        if (!ClampCheckAccepted(scene_.Check(stockMax_, spacerMax_, Metric()))) return;
    }
    AcceptWritten(stocksetup::WriteRouterClamps(env_.programIni, scene_));
}
