#include "cellview/setup/CDlgSetupSmallClamps.h"

#include "cellview/setup/FixtureDialogParts.h"
#include "cellview/setup/StockSetupSettings.h"

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "platform/Profile.h"
#include "shell/base/ShellUtilities.h"
#include "sim3d/qt/Wy3DSimWidget.h"
#include "verify/StockSettings.h"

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

namespace {

constexpr double kMmPerInch = 25.4;

QLineEdit* NumberEdit(QWidget* parent, int id, int width = 70)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setMinimumWidth(width);
    return edit;
}

QLabel* Unit(QWidget* parent, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    if (id) label->setObjectName(QString::number(id));
    return label;
}

double Number(const QString& text) { return std::strtod(text.toStdString().c_str(), nullptr); }

}  // namespace

CDlgSetupSmallClamps::CDlgSetupSmallClamps(StockSetupEnvironment environment, QWidget* parent)
    : CDlgBase(389, parent), env_(std::move(environment))
{
    setWindowTitle("Setup Stock and Clamps");
    stocksetup::ReadClampSetup(env_.programIni, scene_);
    ReadStockLimits(plat::Profile(env_.programIni), env_.edition, stockMax_, spacerMax_, 0, false);
    const QString unit = Metric() ? "mm" : "inch";

    auto* left = new QVBoxLayout;
    type_ = FixtureTypeList(this, left);

    auto* part = new QGroupBox("Part Position:", this);
    auto* partGrid = new QGridLayout(part);
    const char* partLabels[] = {"&X:", "&Y:", "&Angle:"};
    const int partIds[] = {kPartX, kPartY, kPartAngle};
    const int unitIds[] = {kUnitX, kUnitY, 0};
    for (int i = 0; i < 3; ++i) {
        partEdits_[i] = NumberEdit(part, partIds[i]);
        auto* label = new QLabel(partLabels[i], part);
        label->setBuddy(partEdits_[i]);
        partGrid->addWidget(label, i, 0);
        partGrid->addWidget(partEdits_[i], i, 1);
        partGrid->addWidget(Unit(part, unitIds[i], i < 2 ? unit : "deg"), i, 2);
    }
    left->addWidget(part);
    left->addWidget(StockGroup(this, unit, stockEdits_));
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    previewFrame_ = new QFrame(this);
    previewFrame_->setObjectName(QString::number(kPreviewFrame));
    static_cast<QFrame*>(previewFrame_)->setFrameShape(QFrame::StyledPanel);
    previewFrame_->setMinimumSize(400, 250);
    auto* frameLayout = new QVBoxLayout(previewFrame_);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    right->addWidget(previewFrame_, 1);

    auto* clampsBox = new QGroupBox("Clamps", this);
    auto* clampGrid = new QGridLayout(clampsBox);
    clampGrid->addWidget(new QLabel("Left", clampsBox), 0, 0, Qt::AlignHCenter);
    clampGrid->addWidget(new QLabel("Right", clampsBox), 0, 1, Qt::AlignHCenter);
    const int choiceIds[] = {kLeftRear, kRightRear, kLeftFront, kRightFront};
    for (int k = 0; k < 4; ++k) {
        clampChoice_[k] = new QRadioButton(k < 2 ? "Rear" : "Front", clampsBox);
        clampChoice_[k]->setObjectName(QString::number(choiceIds[k]));
        clampChoice_[k]->setToolTip(QString("The %1 clamp").arg(clampsetup::ClampName(k)));
        clampGrid->addWidget(clampChoice_[k], 1 + k / 2, k % 2);
        connect(clampChoice_[k], &QRadioButton::toggled, this, [this, k](bool on) {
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
    clampPos_ = NumberEdit(clampsBox, kClampPos);
    clampAngle_ = NumberEdit(clampsBox, kClampAngle);
    posBar_ = new QScrollBar(Qt::Horizontal, clampsBox);
    posBar_->setObjectName(QString::number(kPosBar));
    posBar_->setRange(0, int(clampsetup::kTableLength));
    angleBar_ = new QScrollBar(Qt::Horizontal, clampsBox);
    angleBar_->setObjectName(QString::number(kAngleBar));
    angleBar_->setRange(-90, 90);
    for (QScrollBar* bar : {posBar_, angleBar_}) {
        bar->setSingleStep(1);
        bar->setPageStep(10);
        bar->setTracking(true);
        bar->setMinimumWidth(160);
    }
    auto* posLabel = new QLabel("&Position:", clampsBox);
    posLabel->setBuddy(clampPos_);
    auto* angleLabel = new QLabel("A&ngle:", clampsBox);
    angleLabel->setBuddy(clampAngle_);
    placeGrid->addWidget(posLabel, 0, 0);
    placeGrid->addWidget(clampPos_, 0, 1);
    placeGrid->addWidget(Unit(clampsBox, kUnitClamp, unit), 0, 2);
    placeGrid->addWidget(posBar_, 0, 3);
    placeGrid->addWidget(angleLabel, 1, 0);
    placeGrid->addWidget(clampAngle_, 1, 1);
    placeGrid->addWidget(Unit(clampsBox, 0, "deg"), 1, 2);
    placeGrid->addWidget(angleBar_, 1, 3);
    placeGrid->setColumnStretch(3, 1);
    clampGrid->addLayout(placeGrid, 3, 0, 1, 4);
    right->addWidget(clampsBox);

    TwoColumnsOverOkCancel(this, left, right, [this] { OnOk(); });

    // The stock fields are the site's; they are registered before the dialog's own handlers.
    const int stockIds[] = {kStockLength, kStockWidth, kStockHeight, kSpacerHeight};
    const double stockValues[] = {scene_.stock[0], scene_.stock[1], scene_.stock[2], scene_.spacer[2]};
    for (int i = 0; i < 4; ++i) {
        AddField(stockIds[i], stockEdits_[i], kLength, stockValues[i]);
        connect(stockEdits_[i], &QLineEdit::editingFinished, this, [this] { OnStockChanged(); });
    }
    for (QLineEdit* e : partEdits_) connect(e, &QLineEdit::textChanged, this, [this] { OnPartChanged(); });
    connect(inUse_, &QCheckBox::toggled, this, [this](bool on) { OnInUse(on); });
    connect(lockStud_, &QCheckBox::toggled, this, [this](bool on) { scene_.lockStud = on; });
    connect(clampPos_, &QLineEdit::textChanged, this, [this] { OnClampPositionText(); });
    connect(clampAngle_, &QLineEdit::textChanged, this, [this] { OnClampAngleText(); });
    connect(posBar_, &QScrollBar::valueChanged, this, [this](int v) { OnPositionBar(v); });
    connect(angleBar_, &QScrollBar::valueChanged, this, [this](int v) { OnAngleBar(v); });
    connect(type_, &QComboBox::activated, this, [this](int index) { OnType(index); });

    lockStud_->setChecked(true);
    if (env_.preview) Create3DPreview();
    // Without a preview table the scene stands on a table of its own, so that the checks see the clamps.
    if (!scene_.Table()) scene_.LoadTableShape(env_.cellBase + "TABLE.RWX");
    scene_.LimitPart();
    scene_.BuildAll();
    ShowPart();
    clampChoice_[0]->setChecked(true);
    ShowClamp(0);
    Render();
}

CDlgSetupSmallClamps::~CDlgSetupSmallClamps() = default;

bool CDlgSetupSmallClamps::Metric() const
{
    const MachineContext* context = GetMachineContext();
    return context && context->units.load() == 1;
}

QString CDlgSetupSmallClamps::Length(double mm) const
{
    return QString::asprintf("%.2f", Metric() ? mm : mm / kMmPerInch);
}

void CDlgSetupSmallClamps::Create3DPreview()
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

void CDlgSetupSmallClamps::Render()
{
    if (preview_ && preview_->renderWindow() != sim3d::kNoWindow) preview_->RenderView(nullptr);
}

void CDlgSetupSmallClamps::OnInitDialog()
{
    CDlgBase::OnInitDialog();
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect over = main->frameGeometry();
        move(over.left() + (over.width() - frameGeometry().width()) / 2, over.top() + 30);
    }
}

bool CDlgSetupSmallClamps::DoDataExchange(bool save)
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

double CDlgSetupSmallClamps::GetMaxValue(int id) const
{
    return StockGroupMax(id, stockMax_, spacerMax_).value_or(CDlgBase::GetMaxValue(id));
}

double CDlgSetupSmallClamps::GetMinValue(int id) const
{
    return StockGroupMin(id).value_or(CDlgBase::GetMinValue(id));
}

void CDlgSetupSmallClamps::ShowPart()
{
    ++updating_;
    partEdits_[0]->setText(Length(scene_.partX));
    partEdits_[1]->setText(Length(scene_.partY));
    partEdits_[2]->setText(QString::asprintf("%.2f", scene_.partAngle));
    --updating_;
}

void CDlgSetupSmallClamps::OnPartChanged()
{
    if (updating_) return;
    const double unit = Metric() ? 1 : kMmPerInch;
    bool numbers = true;
    for (QLineEdit* e : partEdits_) numbers = numbers && IsNumberText(e->text().toStdString());
    scene_.partX = Number(partEdits_[0]->text()) * unit;
    scene_.partY = Number(partEdits_[1]->text()) * unit;
    scene_.partAngle = Number(partEdits_[2]->text());
    if (scene_.LimitPart() || !numbers) ShowPart();
    scene_.BuildStock();
    Render();
}

void CDlgSetupSmallClamps::ShowClamp(int k)
{
    current_ = k;
    const ClampRecord& c = scene_.clamps[std::size_t(k)];
    ++updating_;
    if (!clampChoice_[k]->isChecked()) clampChoice_[k]->setChecked(true);
    inUse_->setChecked(c.inUse);
    posBar_->setValue(int(std::lround(c.position)));
    angleBar_->setValue(int(std::lround(c.angle)));
    clampPos_->setText(Length(c.position));
    clampAngle_->setText(QString::asprintf("%.2f", c.angle));
    --updating_;
    for (QWidget* w : std::initializer_list<QWidget*>{clampPos_, clampAngle_, posBar_, angleBar_, lockStud_})
        w->setEnabled(c.inUse);
}

void CDlgSetupSmallClamps::OnInUse(bool checked)
{
    if (updating_) return;
    scene_.clamps[std::size_t(current_)].inUse = checked;
    scene_.BuildClamp(current_);
    ShowClamp(current_);
    Render();
}

void CDlgSetupSmallClamps::OnClampPositionText()
{
    if (updating_) return;
    ClampRecord& c = scene_.clamps[std::size_t(current_)];
    const std::string text = clampPos_->text().toStdString();
    c.position = Number(clampPos_->text()) * (Metric() ? 1 : kMmPerInch);
    const bool rewrite = !IsUnsignedNumberText(text) || c.position > clampsetup::kTableLength;
    scene_.PlaceClamp(current_);
    ++updating_;
    if (rewrite) clampPos_->setText(Length(c.position));
    posBar_->setValue(int(std::lround(c.position)));
    --updating_;
    Render();
}

void CDlgSetupSmallClamps::OnClampAngleText()
{
    if (updating_) return;
    ClampRecord& c = scene_.clamps[std::size_t(current_)];
    c.angle = Number(clampAngle_->text());
    const bool rewrite = !IsNumberText(clampAngle_->text().toStdString()) || c.angle < -90 || c.angle > 90;
    scene_.PlaceClamp(current_);
    ++updating_;
    if (rewrite) clampAngle_->setText(QString::asprintf("%.2f", c.angle));
    angleBar_->setValue(int(std::lround(c.angle)));
    --updating_;
    Render();
}

void CDlgSetupSmallClamps::OnPositionBar(int value)
{
    if (updating_) return;
    scene_.clamps[std::size_t(current_)].position = value;
    scene_.PlaceClamp(current_);
    ++updating_;
    clampPos_->setText(Length(value));
    --updating_;
    Render();
}

void CDlgSetupSmallClamps::OnAngleBar(int value)
{
    if (updating_) return;
    scene_.clamps[std::size_t(current_)].angle = value;
    scene_.PlaceClamp(current_);
    ++updating_;
    clampAngle_->setText(QString::asprintf("%.2f", double(value)));
    --updating_;
    Render();
}

void CDlgSetupSmallClamps::OnStockChanged()
{
    const int ids[] = {kStockLength, kStockWidth, kStockHeight, kSpacerHeight};
    for (int id : ids) ReadField(id);
    scene_.stock = {Value(kStockLength), Value(kStockWidth), Value(kStockHeight)};
    scene_.spacer[2] = Value(kSpacerHeight);
    // The part stays within what the new stock leaves of the table.
    if (scene_.LimitPart()) ShowPart();
    scene_.BuildAll();
    ShowClamp(current_);
    Render();
}

void CDlgSetupSmallClamps::OnType(int index)
{
    if (index == 0) return;
    viseType = index;
    done(kChangeType);
}

void CDlgSetupSmallClamps::OnOk()
{
    if (!UpdateData(true)) return;
    if (stocksetup::ChecksWanted(env_.programIni)) {
        // The checks look at the scene as the values now stand.
        scene_.BuildAll();
        Render();
        if (!ClampCheckAccepted(scene_.Check(stockMax_, spacerMax_, Metric()))) return;
    }
    if (!SettingsWrittenOrReported(stocksetup::WriteClampSetup(env_.programIni, scene_), env_.programIni)) return;
    if (env_.settingsWritten) env_.settingsWritten();
    QDialog::accept();
}
