/*
 * Edits the stock and vise set-up for three machine families and shows just the rows and angles
 * that the chosen type uses. The type and the output go into vise_ as soon as they are chosen; the
 * other entries stay in the controls until DoDataExchange collects them on OK. FitOffsets
 * therefore works on a copy of the set-up filled from the fields and writes its result back to the
 * fields. After a choice in the type list OnTypeChange has to run before FitOffsets, because it
 * sets the type and the angle that the fitting reads. OK collects, checks, writes and then reports
 * the change, and a failure at any of the first three steps leaves the dialog open.
 */
#include "cellview/setup/CDlgSetupVise.h"

#include "cellview/setup/FixtureDialogParts.h"

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "platform/Profile.h"
#include "shell/app/CDlgLogo.h"
#include "verify/StockSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// env_ is declared before vise_, so it is ready when the initializer of vise_ reads the settings
// through it. A type this dialog does not serve for the family is replaced by 2 for the router and
// by 1 for the mills.
CDlgSetupVise::CDlgSetupVise(StockSetupEnvironment environment, int type, QWidget* parent)
    : CDlgBase(337, parent), env_(std::move(environment)),
      vise_(stocksetup::ReadViseSetup(env_.programIni, visesetup::ViseDialogType(env_.family, type)
                                                             ? type
                                                             : (env_.family == visesetup::ViseFamily::Router ? 2 : 1)))
{
    setWindowTitle("Setup Stock & Vise");
    // The family has to be in the set-up before the placing and fitting below, which get nothing
    // but the set-up to go by.
    vise_.setup.family = env_.family;
    // Settings that hold another fixture's place and turn (the step clamps place the part with the same keys, and
    // a new machine has none): this vise starts where its stock lies as a new machine's does, or as near as it can.
    if (stocksetup::ReadViseType(env_.programIni) != vise_.setup.type) {
        // The angle is cleared first, so that the place and the fit are worked out for the turn
        // the vise will have.
        vise_.setup.angle = 0;
        visesetup::PlaceAtNewMachineStock(vise_.setup);
        visesetup::FitOffsetsToVise(vise_.setup);
    }
    const QString unit = Metric() ? "mm" : "inch";

    auto* left = new QVBoxLayout;
    type_ = FixtureTypeList(this, left);
    // The position in this list is the type number itself: OnTypeChange stores currentIndex as the
    // type. Reordering or inserting entries would change what the settings mean.
    if (env_.family != visesetup::ViseFamily::Zormill) {
        type_->clear();
        if (env_.family == visesetup::ViseFamily::Kavmill)
            type_->addItems({"Step Clamps", "Manual", "Dual axis", "Single axis", "Low Profile Clamping Kit"});
        else
            type_->addItems({"Step Clamps", "Grip Clamps", "CO2 Car Jig"});
    }
    left->addWidget(StockGroup(this, unit, stockEdits_));

    auto* place = new QGroupBox("Vise Position:", this);
    auto* grid = new QGridLayout(place);
    // Returns the label so that the caller can hide it together with its field. The buddy makes
    // the label's Alt letter move the focus to the field.
    auto row = [&](int r, const char* text, QWidget* field, QWidget* after) {
        auto* label = new QLabel(text, place);
        label->setBuddy(field);
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r, 1);
        if (after) grid->addWidget(after, r, 2);
        return label;
    };
    auto edit = [&](int id) {
        auto* e = new QLineEdit(place);
        e->setObjectName(QString::number(id));
        e->setMinimumWidth(70);
        return e;
    };
    auto unitLabel = [&](int id) {
        auto* l = new QLabel(unit, place);
        l->setObjectName(QString::number(id));
        return l;
    };
    QLineEdit* x = edit(kXOffset);
    QLineEdit* y = edit(kYOffset);
    QLineEdit* part = edit(kPartOffset);
    row(0, "&X Offset:", x, unitLabel(kUnitX));
    row(1, "&Y Offset:", y, unitLabel(kUnitY));
    QLabel* partUnit = unitLabel(kUnitPart);
    partRow_[0] = row(2, "&Part Offset:", part, partUnit);
    partRow_[1] = part;
    partRow_[2] = partUnit;
    angle_ = new QComboBox(place);
    angle_->setObjectName(QString::number(kAngleList));
    row(3, "A&ngle:", angle_, new QLabel("deg", place));
    output_ = new QComboBox(place);
    output_->setObjectName(QString::number(kOutputList));
    output_->addItems({"Acc 1", "Acc 2"});
    jig_ = new QComboBox(place);
    jig_->setObjectName(QString::number(kJigList));
    jig_->addItems({"Right", "Top", "Left", "Bottom"});
    QLabel* jigLabel = row(5, "&Jig Position:", jig_, nullptr);
    jigLabel->setObjectName(QString::number(kJigLabel));
    jigRow_[0] = jigLabel;
    jigRow_[1] = jig_;
    QLabel* outputLabel = row(4, "O&utput:", output_, nullptr);
    outputLabel->setObjectName(QString::number(kOutputLabel));
    outputRow_[0] = outputLabel;
    outputRow_[1] = output_;
    left->addWidget(place);
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    picture_ = new CBtnPreview(this);
    picture_->setObjectName(QString::number(kPicture));
    picture_->setMinimumSize(300, 225);
    right->addWidget(picture_, 1);
    auto* holds = new QGroupBox("Hold-down Clamps:", this);
    // Alt+L and Alt+E are the stock's length and height: a box is ticked only with a letter of its own.
    auto* holdGrid = new QGridLayout(holds);
    // The order here fixes the index used wherever clamps_ is read or set: index 2 is clamp5, not
    // clamp3. It also gives the place in the grid, so index 2 lands in row 1, column 0, the left
    // front.
    const struct {
        int id;
        const char* text;
    } boxes[] = {{kClamp1, "Left re&ar"}, {kClamp2, "&Right rear"}, {kClamp5, "Left &front"}, {kClamp6, "R&ight front"}};
    for (int i = 0; i < 4; ++i) {
        clamps_[i] = new QCheckBox(boxes[i].text, holds);
        clamps_[i]->setObjectName(QString::number(boxes[i].id));
        holdGrid->addWidget(clamps_[i], i / 2, i % 2);
    }
    right->addWidget(holds);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns, 1);
    all->addLayout(OkCancelRow(this, [this] { OnOk(); }));

    const visesetup::ViseSetup& s = vise_.setup;
    // The three arrays run in parallel, and index 3 is the spacer's height, spacer[2].
    // DoDataExchange uses the same order of ids.
    const int ids[] = {kStockLength, kStockWidth, kStockHeight, kSpacerHeight, kXOffset, kYOffset, kPartOffset};
    const double values[] = {s.stock[0], s.stock[1], s.stock[2], s.spacer[2], s.x, s.y, s.partOffset};
    QLineEdit* edits[] = {stockEdits_[0], stockEdits_[1], stockEdits_[2], stockEdits_[3], x, y, part};
    for (int i = 0; i < 7; ++i) AddField(ids[i], edits[i], kLength, values[i]);

    clamps_[0]->setChecked(s.clamp1);
    clamps_[1]->setChecked(s.clamp2);
    clamps_[2]->setChecked(s.clamp5);
    clamps_[3]->setChecked(s.clamp6);
    // Outputs count from 1 and the list from 0: output 2 selects index 1, "Acc 2", and the handler
    // below adds the 1 back.
    output_->setCurrentIndex(vise_.output - 1);
    jig_->setCurrentIndex(vise_.setup.jigPos);
    type_->setCurrentIndex(s.type);
    const int angle = s.angle;
    // All four angles go in first so that a stored 90 or 270 can be selected. OnTypeChange then
    // shortens the list where the type has only two, and such an angle falls back to 0.
    FillAngles(true);
    angle_->setCurrentText(QString::number(angle));
    picture_->SetBitmap(133);
    OnTypeChange();

    // activated comes only from the user's choice, not from setCurrentIndex or a refilled list, so
    // filling the controls in code does not start a fitting.
    connect(type_, &QComboBox::activated, this, [this] {
        OnTypeChange();
        FitOffsets(true);
    });
    // A new angle keeps the offsets where they are unless they fall outside the range for that
    // turn.
    connect(angle_, &QComboBox::activated, this, [this] { FitOffsets(false); });
    connect(output_, &QComboBox::activated, this, [this](int index) { vise_.output = index + 1; });
}

bool CDlgSetupVise::Metric() const
{
    const MachineContext* context = GetMachineContext();
    // Units of 1 mean mm; another value, or no machine context, counts as inch.
    return context && context->units.load() == 1;
}

void CDlgSetupVise::OnInitDialog()
{
    CDlgBase::OnInitDialog();
    PlaceOverProgram(this);
}

void CDlgSetupVise::FillAngles(bool four)
{
    const QStringList texts = four ? QStringList{"0", "90", "180", "270"} : QStringList{"0", "180"};
    // The two lists differ in length, so the count alone tells whether the right one is already
    // there. In that case the selection is left alone, and 90 survives a second call with four.
    if (angle_->count() == texts.size()) return;
    const bool half = angle_->currentText() == "180";
    angle_->clear();
    angle_->addItems(texts);
    // A half turn is in both lists; any other angle becomes 0.
    angle_->setCurrentText(half ? "180" : "0");
}

void CDlgSetupVise::OnTypeChange()
{
    const int type = type_->currentIndex();
    vise_.setup.type = type;
    // The limits depend on the type, so they are read again at each change; GetMaxValue and the
    // check on OK both use them.
    ReadStockLimits(plat::Profile(env_.programIni), env_.edition, stockMax_, spacerMax_, type, false);
    const bool router = env_.family == visesetup::ViseFamily::Router;
    // The car jig has a picture of its own; the clamping kit shows the clamps'.
    picture_->SetBitmap(router && type == 2 ? 137 : type == 4 ? 133 : 133 + type);
    // Everything optional is hidden first and each branch shows its own rows, so nothing of the
    // last type stays visible.
    for (QWidget* w : partRow_) w->hide();
    for (QWidget* w : outputRow_) w->hide();
    for (QWidget* w : jigRow_) w->hide();
    for (QCheckBox* c : clamps_) c->hide();
    const bool holdDowns = !router && type == 1;  // either mill's manual vise
    if (QWidget* holds = clamps_[0]->parentWidget()) holds->setVisible(holdDowns);
    if (!visesetup::ViseDialogType(env_.family, type)) {
        // The type is already stored, so the caller finds the new choice in ViseType. The handler
        // of the type list still calls FitOffsets afterwards, which returns at its first test.
        done(kChangeType);
        return;
    }
    if (router) {
        // The car jig: turned in quarter turns, the part shifted along it.
        FillAngles(true);
        for (QWidget* w : partRow_) w->show();
        for (QWidget* w : jigRow_) w->show();
        return;
    }
    if (type == 4) {
        FillAngles(false);
        return;
    }
    if (type == 1) {
        FillAngles(true);
        for (QWidget* w : partRow_) w->show();
        for (QCheckBox* c : clamps_) c->show();
    } else {
        // Left here are the mills' pneumatic vises, types 2 and 3: two angles and the output that
        // works them.
        FillAngles(false);
        for (QWidget* w : outputRow_) w->show();
    }
}

void CDlgSetupVise::FitOffsets(bool newVise)
{
    if (!visesetup::ViseDialogType(env_.family, vise_.setup.type)) return;
    // What the fields hold now (a field whose text is no number is left as typed).
    visesetup::ViseSetup s = vise_.setup;
    s.angle = angle_->currentText().toInt();
    // Indices 0 to 2 are the offsets, which may be written back; 3 and 4 are the stock's length
    // and width, which are only read.
    const int ids[] = {kXOffset, kYOffset, kPartOffset, kStockLength, kStockWidth};
    double* values[] = {&s.x, &s.y, &s.partOffset, &s.stock[0], &s.stock[1]};
    bool read[5] = {};
    // ReadField gives 0 for a usable number. Otherwise the copy keeps the value from vise_.setup,
    // and the flag stays false so that the text is not overwritten.
    for (int i = 0; i < 5; ++i)
        if ((read[i] = ReadField(ids[i]) == 0)) *values[i] = Value(ids[i]);
    // Another vise chosen straight: the offsets were the last one's, and it starts where its stock lies as a new
    // machine's does (at 0 degrees; a half turn kept from the last vise takes the offsets into its range).
    bool moved = false;
    // The new place depends on the stock, so it is taken only when both the length and the width
    // could be read.
    if (newVise && s.angle == 0 && read[3] && read[4]) {
        visesetup::PlaceAtNewMachineStock(s);
        // Marking the offsets as read lets the new place replace even a field whose text was no
        // number.
        moved = read[0] = read[1] = read[2] = true;
    }
    // The fitting stands first in the condition so that it also runs on a newly placed vise; with
    // the operands swapped, moved would skip it.
    if (!visesetup::FitOffsetsToVise(s) && !moved) return;
    for (int i = 0; i < 3; ++i)
        if (read[i]) DDX_SmartEdit(false, ids[i], *values[i]);
}

bool CDlgSetupVise::event(QEvent* e)
{
    // Tab redraws the whole dialog before it moves the focus.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) update();
    return CDlgBase::event(e);
}

bool CDlgSetupVise::DoDataExchange(bool save)
{
    visesetup::ViseSetup& s = vise_.setup;
    double values[] = {s.stock[0], s.stock[1], s.stock[2], s.spacer[2], s.x, s.y, s.partOffset};
    const int ids[] = {kStockLength, kStockWidth, kStockHeight, kSpacerHeight, kXOffset, kYOffset, kPartOffset};
    // The first field that fails ends the exchange before anything is copied, so the set-up never
    // holds half of the entries. When loading, only these text fields are filled; the lists and
    // boxes were set by the constructor.
    for (int i = 0; i < 7; ++i)
        if (!DDX_SmartEdit(save, ids[i], values[i])) return false;
    if (save) {
        s.stock = {values[0], values[1], values[2]};
        s.spacer[2] = values[3];
        s.x = values[4];
        s.y = values[5];
        s.partOffset = values[6];
        s.angle = angle_->currentText().toInt();
        s.jigPos = jig_->currentIndex();
        s.clamp1 = clamps_[0]->isChecked();
        s.clamp2 = clamps_[1]->isChecked();
        s.clamp5 = clamps_[2]->isChecked();
        s.clamp6 = clamps_[3]->isChecked();
    }
    return true;
}

double CDlgSetupVise::GetMaxValue(int id) const
{
    // Ids outside the stock group have no limit of their own here and get the base dialog's.
    return StockGroupMax(id, stockMax_, spacerMax_).value_or(CDlgBase::GetMaxValue(id));
}

double CDlgSetupVise::GetMinValue(int id) const
{
    return StockGroupMin(id).value_or(CDlgBase::GetMinValue(id));
}

void CDlgSetupVise::OnOk()
{
    // Fills vise_.setup from the controls; the check and the writing below rely on it.
    if (!UpdateData(true)) return;
    if (stocksetup::ChecksWanted(env_.programIni)) {
        const clampsetup::CheckResult check = visesetup::CheckVise(vise_.setup, stockMax_, spacerMax_, Metric());
        if (!check.passed) {
            // A refusal without a text shows no box but still keeps the dialog open.
            if (!check.message.empty())
                Operator().MessageBox({check.message, "", MsgButtons::Ok, MsgIcon::Warning, 0});
            return;
        }
    }
    if (!stocksetup::WriteViseSetup(env_.programIni, vise_)) {
        Operator().MessageBox({SettingsNotWritten(env_.programIni), "", MsgButtons::Ok, MsgIcon::Error, 0});
        return;
    }
    // Called after the write, so that whoever listens can read the new settings, and not at all
    // when the write failed.
    if (env_.settingsWritten) env_.settingsWritten();
    QDialog::accept();
}
