#include "cellview/setup/CDlgSetupClamps.h"

#include "cellview/setup/FixtureDialogParts.h"
#include "cellview/setup/StepClampKitSettings.h"
#include "cellview/setup/StockSetupSettings.h"

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "platform/Profile.h"
#include "shell/base/ShellUtilities.h"
#include "sim3d/qt/Wy3DSimWidget.h"
#include "verify/StockSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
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

constexpr double kKitMmPerInch = 25.4;

QLineEdit* KitEdit(QWidget* parent, int id, int width = 70)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setMinimumWidth(width);
    return edit;
}

QLabel* KitUnit(QWidget* parent, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    if (id) label->setObjectName(QString::number(id));
    return label;
}

QComboBox* SizeList(QWidget* parent, int id)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::number(id));
    list->addItems({"Small", "Medium", "Large"});
    return list;
}

double KitNumber(const QString& text) { return std::strtod(text.toStdString().c_str(), nullptr); }

}  // namespace

CDlgSetupClamps::CDlgSetupClamps(StockSetupEnvironment environment, QWidget* parent)
    : CDlgBase(382, parent), env_(std::move(environment))
{
    setWindowTitle("Setup Stock and Step Clamps");
    stocksetup::ReadStepClampKit(env_.programIni, scene_);
    ReadStockLimits(plat::Profile(env_.programIni), env_.edition, stockMax_, spacerMax_, 0, false);
    const QString unit = Metric() ? "mm" : "inch";

    auto* left = new QVBoxLayout;
    type_ = FixtureTypeList(this, left);
    type_->clear();
    type_->addItems({"Step Clamps", "Manual", "Dual axis", "Single axis", "Low Profile Clamping Kit"});
    type_->setCurrentIndex(0);

    auto* part = new QGroupBox("Part Position:", this);
    auto* partGrid = new QGridLayout(part);
    const char* partLabels[] = {"&X:", "&Y:", "&Angle:"};
    const int partIds[] = {kPartX, kPartY, kPartAngle};
    const int unitIds[] = {kUnitX, kUnitY, 0};
    for (int i = 0; i < 3; ++i) {
        partEdits_[i] = KitEdit(part, partIds[i]);
        auto* label = new QLabel(partLabels[i], part);
        label->setBuddy(partEdits_[i]);
        partGrid->addWidget(label, i, 0);
        partGrid->addWidget(partEdits_[i], i, 1);
        partGrid->addWidget(KitUnit(part, unitIds[i], i < 2 ? unit : "deg"), i, 2);
    }
    // What the corner fields allow for the stock as it now stands, so that a stock too big says so while edited.
    rangeNote_ = new QLabel(part);
    rangeNote_->setWordWrap(true);
    partGrid->addWidget(rangeNote_, 3, 0, 1, 3);
    left->addWidget(part);
    left->addWidget(StockGroup(this, unit, stockEdits_));
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    previewFrame_ = new QFrame(this);
    previewFrame_->setObjectName(QString::number(kPreviewFrame));
    static_cast<QFrame*>(previewFrame_)->setFrameShape(QFrame::StyledPanel);
    previewFrame_->setMinimumSize(420, 260);
    auto* frameLayout = new QVBoxLayout(previewFrame_);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    right->addWidget(previewFrame_, 1);

    auto* setsBox = new QGroupBox("Step Clamps", this);
    auto* setsGrid = new QGridLayout(setsBox);
    setsGrid->addWidget(new QLabel("Left", setsBox), 0, 0, Qt::AlignHCenter);
    setsGrid->addWidget(new QLabel("Right", setsBox), 0, 1, Qt::AlignHCenter);
    const char* rows[] = {"Rear", "Middle", "Front"};
    for (int i = 0; i < clampkit::kPlaces; ++i) {
        places_[i] = new QRadioButton(rows[i / 2], setsBox);
        places_[i]->setObjectName(QString::number(kLeftRear + i));
        places_[i]->setToolTip(QString("The %1 clamp").arg(clampkit::PlaceName(i)));
        setsGrid->addWidget(places_[i], 1 + i / 2, i % 2);
        connect(places_[i], &QRadioButton::toggled, this, [this, i](bool on) {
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
    setPos_ = KitEdit(setsBox, kSetPos);
    setAngle_ = KitEdit(setsBox, kSetAngle);
    posBar_ = new QScrollBar(Qt::Horizontal, setsBox);
    posBar_->setObjectName(QString::number(kPosBar));
    posBar_->setRange(0, int(clampkit::kTableLength));
    angleBar_ = new QScrollBar(Qt::Horizontal, setsBox);
    angleBar_->setObjectName(QString::number(kAngleBar));
    angleBar_->setRange(-90, 90);
    for (QScrollBar* bar : {posBar_, angleBar_}) {
        bar->setSingleStep(1);
        bar->setPageStep(10);
        bar->setTracking(true);
        bar->setMinimumWidth(160);
    }
    auto* posLabel = new QLabel("&Position:", setsBox);
    posLabel->setBuddy(setPos_);
    auto* angleLabel = new QLabel("An&gle:", setsBox);
    angleLabel->setBuddy(setAngle_);
    placeGrid->addWidget(posLabel, 0, 0);
    placeGrid->addWidget(setPos_, 0, 1);
    placeGrid->addWidget(KitUnit(setsBox, kUnitPos, unit), 0, 2);
    auto* moveLabel = new QLabel("&Move:", setsBox);
    moveLabel->setBuddy(posBar_);
    placeGrid->addWidget(moveLabel, 0, 3);
    placeGrid->addWidget(posBar_, 0, 4);
    placeGrid->addWidget(angleLabel, 1, 0);
    placeGrid->addWidget(setAngle_, 1, 1);
    placeGrid->addWidget(KitUnit(setsBox, 0, "deg"), 1, 2);
    auto* rotateLabel = new QLabel("&Rotate:", setsBox);
    rotateLabel->setBuddy(angleBar_);
    placeGrid->addWidget(rotateLabel, 1, 3);
    placeGrid->addWidget(angleBar_, 1, 4);
    placeGrid->setColumnStretch(4, 1);
    setsGrid->addLayout(placeGrid, 4, 0, 1, 3);
    right->addWidget(setsBox);

    TwoColumnsOverOkCancel(this, left, right, [this] { OnOk(); });

    const int stockIds[] = {kStockLength, kStockWidth, kStockHeight, kSpacerHeight};
    const double stockValues[] = {scene_.stock[0], scene_.stock[1], scene_.stock[2], scene_.spacer[2]};
    for (int i = 0; i < 4; ++i) {
        AddField(stockIds[i], stockEdits_[i], kLength, stockValues[i]);
        connect(stockEdits_[i], &QLineEdit::editingFinished, this, [this] { OnStockChanged(); });
    }
    for (QLineEdit* e : partEdits_) connect(e, &QLineEdit::textChanged, this, [this] { OnPartChanged(); });
    connect(inUse_, &QCheckBox::toggled, this, [this](bool on) { OnInUse(on); });
    connect(lockStud_, &QCheckBox::toggled, this, [this](bool on) { scene_.lockStud = on; });
    connect(clampSize_, &QComboBox::currentIndexChanged, this, [this](int v) { OnSize(false, v); });
    connect(blockSize_, &QComboBox::currentIndexChanged, this, [this](int v) { OnSize(true, v); });
    connect(setPos_, &QLineEdit::textChanged, this, [this] { OnPositionText(); });
    connect(setAngle_, &QLineEdit::textChanged, this, [this] { OnAngleText(); });
    connect(posBar_, &QScrollBar::valueChanged, this, [this](int v) { OnPositionBar(v); });
    connect(angleBar_, &QScrollBar::valueChanged, this, [this](int v) { OnAngleBar(v); });
    connect(type_, &QComboBox::activated, this, [this](int index) { OnType(index); });

    lockStud_->setChecked(true);
    if (env_.preview) Create3DPreview();
    if (!scene_.Table()) scene_.LoadTableShape(env_.cellBase + "TABLE.RWX");
    scene_.LimitPart();
    scene_.BuildAll();
    ShowPart();
    places_[0]->setChecked(true);
    ShowPlace(0);
    Render();
}

CDlgSetupClamps::~CDlgSetupClamps() = default;

bool CDlgSetupClamps::Metric() const
{
    const MachineContext* context = GetMachineContext();
    return context && context->units.load() == 1;
}

QString CDlgSetupClamps::Length(double mm) const
{
    return QString::asprintf("%.2f", Metric() ? mm : mm / kKitMmPerInch);
}

void CDlgSetupClamps::Create3DPreview()
{
    preview_ = sim3d::CreateWy3DSim(previewFrame_, nullptr);
    if (!preview_) {
        Operator().MessageBox({"Fail to create 3D", "", MsgButtons::Ok, MsgIcon::Error, 0});
        return;
    }
    preview_->setObjectName(QString::number(kPreviewControl));
    preview_->setWindowTitle("3D");
    previewFrame_->layout()->addWidget(preview_);
    const std::filesystem::path cell = env_.dataFolder / (env_.cellBase + "TABLE.3DC");
    if (!std::filesystem::exists(cell)) return;
    if (preview_->Open3D(sim3d::kModeCellSimulation, cell.string(), 0) == sim3d::kNoWindow) {
        Operator().MessageBox({"Fail to init 3D", "", MsgButtons::Ok, MsgIcon::Error, 0});
        return;
    }
    preview_->SetNextClick(nullptr, 4);
    sim3d::WyObjectData record{};
    if (preview_->GetObjectDataName(env_.cellBase + "TABLE", &record))
        scene_.SetTable(gfx::Clump::fromHandle(std::uint32_t(record.reserved[3])));
}

void CDlgSetupClamps::Render()
{
    if (preview_ && preview_->renderWindow() != sim3d::kNoWindow) preview_->RenderView(nullptr);
}

void CDlgSetupClamps::OnInitDialog()
{
    CDlgBase::OnInitDialog();
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect over = main->frameGeometry();
        move(over.left() + (over.width() - frameGeometry().width()) / 2, over.top() + 30);
    }
}

bool CDlgSetupClamps::DoDataExchange(bool save)
{
    double values[] = {scene_.stock[0], scene_.stock[1], scene_.stock[2], scene_.spacer[2]};
    const int ids[] = {kStockLength, kStockWidth, kStockHeight, kSpacerHeight};
    for (int i = 0; i < 4; ++i)
        if (!DDX_SmartEdit(save, ids[i], values[i])) return false;
    if (save) {
        scene_.stock = {values[0], values[1], values[2]};
        scene_.spacer[2] = values[3];
    }
    return true;
}

double CDlgSetupClamps::GetMaxValue(int id) const
{
    return StockGroupMax(id, stockMax_, spacerMax_).value_or(CDlgBase::GetMaxValue(id));
}

double CDlgSetupClamps::GetMinValue(int id) const
{
    return StockGroupMin(id).value_or(CDlgBase::GetMinValue(id));
}

void CDlgSetupClamps::ShowPart()
{
    ++updating_;
    partEdits_[0]->setText(Length(scene_.partX));
    partEdits_[1]->setText(Length(scene_.partY));
    partEdits_[2]->setText(QString::asprintf("%.2f", scene_.partAngle));
    --updating_;
    ShowRangeNote();
}

void CDlgSetupClamps::ShowRangeNote()
{
    rangeNote_->setText(PartRangeNote(scene_.Range(), [this](double mm) { return Length(mm); }, Metric() ? "mm" : "inch"));
}

void CDlgSetupClamps::OnPartChanged()
{
    if (updating_) return;
    const double unit = Metric() ? 1 : kKitMmPerInch;
    bool numbers = true;
    for (QLineEdit* e : partEdits_) numbers = numbers && IsNumberText(e->text().toStdString());
    scene_.partX = KitNumber(partEdits_[0]->text()) * unit;
    scene_.partY = KitNumber(partEdits_[1]->text()) * unit;
    scene_.partAngle = KitNumber(partEdits_[2]->text());
    if (scene_.LimitPart() || !numbers) ShowPart();
    else ShowRangeNote();
    scene_.BuildStock();
    Render();
}

void CDlgSetupClamps::ShowPlace(int i)
{
    current_ = i;
    const StepClampSet& s = scene_.sets[std::size_t(i)];
    ++updating_;
    if (!places_[i]->isChecked()) places_[i]->setChecked(true);
    inUse_->setChecked(s.inUse);
    clampSize_->setCurrentIndex(std::clamp(s.clampSize, 0, 2));
    blockSize_->setCurrentIndex(std::clamp(s.blockSize, 0, 2));
    posBar_->setValue(int(s.position));
    angleBar_->setValue(int(s.angle));
    setPos_->setText(Length(s.position));
    setAngle_->setText(QString::asprintf("%.2f", s.angle));
    --updating_;
    stud_->setText(Metric() ? QString::asprintf("%.0f mm", s.stud) : QString::asprintf("%.2f in", s.stud / kKitMmPerInch));
    for (QWidget* w : std::initializer_list<QWidget*>{clampSize_, blockSize_, setPos_, setAngle_, posBar_, angleBar_,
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

void CDlgSetupClamps::OnSize(bool block, int index)
{
    if (updating_ || index < 0) return;
    StepClampSet& s = scene_.sets[std::size_t(current_)];
    (block ? s.blockSize : s.clampSize) = index;
    scene_.BuildSet(current_);
    ShowPlace(current_);
    Render();
}

void CDlgSetupClamps::OnPositionText()
{
    if (updating_) return;
    StepClampSet& s = scene_.sets[std::size_t(current_)];
    const std::string text = setPos_->text().toStdString();
    s.position = KitNumber(setPos_->text()) * (Metric() ? 1 : kKitMmPerInch);
    const bool rewrite = !IsUnsignedNumberText(text) || s.position > clampkit::kTableLength;
    scene_.PlaceSet(current_);
    ++updating_;
    if (rewrite) setPos_->setText(Length(s.position));
    posBar_->setValue(int(s.position));
    --updating_;
    Render();
}

void CDlgSetupClamps::OnAngleText()
{
    if (updating_) return;
    StepClampSet& s = scene_.sets[std::size_t(current_)];
    s.angle = KitNumber(setAngle_->text());
    const bool rewrite = !IsNumberText(setAngle_->text().toStdString()) || s.angle < -90 || s.angle > 90;
    scene_.PlaceSet(current_);
    ++updating_;
    if (rewrite) setAngle_->setText(QString::asprintf("%.2f", s.angle));
    angleBar_->setValue(int(s.angle));
    --updating_;
    Render();
}

void CDlgSetupClamps::OnPositionBar(int value)
{
    if (updating_) return;
    scene_.sets[std::size_t(current_)].position = value;
    scene_.PlaceSet(current_);
    ++updating_;
    setPos_->setText(Length(value));
    --updating_;
    Render();
}

void CDlgSetupClamps::OnAngleBar(int value)
{
    if (updating_) return;
    scene_.sets[std::size_t(current_)].angle = value;
    scene_.PlaceSet(current_);
    ++updating_;
    setAngle_->setText(QString::asprintf("%.2f", double(value)));
    --updating_;
    Render();
}

void CDlgSetupClamps::OnStockChanged()
{
    const int ids[] = {kStockLength, kStockWidth, kStockHeight, kSpacerHeight};
    for (int id : ids) ReadField(id);
    scene_.stock = {Value(kStockLength), Value(kStockWidth), Value(kStockHeight)};
    scene_.spacer[2] = Value(kSpacerHeight);
    scene_.LimitPart();
    ShowPart();
    scene_.BuildAll();
    ShowPlace(current_);
    Render();
}

void CDlgSetupClamps::OnType(int index)
{
    if (index == 0) return;
    viseType = index;
    done(kChangeType);
}

void CDlgSetupClamps::OnOk()
{
    if (!UpdateData(true)) return;
    if (stocksetup::ChecksWanted(env_.programIni)) {
        scene_.LimitPart();
        scene_.BuildAll();
        Render();
        if (!ClampCheckAccepted(scene_.Check(stockMax_, spacerMax_, Metric()))) return;
    }
    if (!SettingsWrittenOrReported(stocksetup::WriteStepClampKit(env_.programIni, scene_), env_.programIni)) return;
    if (env_.settingsWritten) env_.settingsWritten();
    QDialog::accept();
}
