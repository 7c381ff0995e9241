/*
 * Holds the parts common to the stock-and-clamps dialogs, working on the scene that the derived
 * dialog returns from StockScene. Sizes go from that scene into the four fields and back, and the
 * scene also receives the table object found in the preview's cell. AddPreviewFrame has to run
 * before CreateOwnPreview, which puts the control into the frame's layout. The rest of the class
 * copes with a preview that was not made or has no cell open.
 */
#include "cellview/setup/StockClampsDialog.h"

#include "cellview/setup/FixtureDialogParts.h"

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "platform/Profile.h"
#include "sim3d/qt/Wy3DSimWidget.h"
#include "verify/StockSettings.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLineEdit>

namespace {

// The order is a rule: DoDataExchange and AddStockFields pair these ids by index with length,
// width, height and spacer height.
constexpr int kStockFieldIds[] = {StockClampsDialog::kStockLength, StockClampsDialog::kStockWidth,
                                  StockClampsDialog::kStockHeight, StockClampsDialog::kSpacerHeight};

}  // namespace

StockClampsDialog::StockClampsDialog(int templateId, StockSetupEnvironment environment, int kind, QWidget* parent)
    : CDlgBase(templateId, parent), env_(std::move(environment))
{
    // Reads through env_ because the parameter has already been moved from.
    ReadStockLimits(plat::Profile(env_.programIni), env_.edition, stockMax_, spacerMax_, kind, false);
}

StockClampsDialog::~StockClampsDialog() = default;

bool StockClampsDialog::Metric() const
{
    // Without a machine context the dialog works in inches.
    const MachineContext* context = GetMachineContext();
    return context && context->units.load() == 1;
}

QString StockClampsDialog::UnitName() const { return Metric() ? "mm" : "inch"; }

QString StockClampsDialog::MmLength(double mm) const
{
    // 495 mm shows as "495.00" in metric and as 495 / 25.4 = "19.49" in inches.
    return QString::asprintf("%.2f", Metric() ? mm : mm / 25.4);
}

void StockClampsDialog::Render()
{
    // A control can exist without a window, for instance when the table's cell was not found, and
    // then there is nothing to draw.
    if (preview_ && preview_->renderWindow() != sim3d::kNoWindow) preview_->RenderView(nullptr);
}

void StockClampsDialog::OnInitDialog()
{
    CDlgBase::OnInitDialog();
    PlaceOverProgram(this);
}

bool StockClampsDialog::DoDataExchange(bool save)
{
    clampsetup::FixtureTableScene& scene = StockScene();
    // The fields work on copies, and the scene is changed after all four have passed. One refused
    // field therefore leaves the scene's stock and spacer as they were. The spacer's first two
    // sizes have no field and keep their values.
    double values[] = {scene.stock[0], scene.stock[1], scene.stock[2], scene.spacer[2]};
    for (int i = 0; i < 4; ++i)
        if (!DDX_SmartEdit(save, kStockFieldIds[i], values[i])) return false;
    if (save) {
        scene.stock = {values[0], values[1], values[2]};
        scene.spacer[2] = values[3];
    }
    return true;
}

double StockClampsDialog::GetMaxValue(int id) const
{
    // An id outside the stock group yields no value here and gets the base dialog's limit.
    return StockGroupMax(id, stockMax_, spacerMax_).value_or(CDlgBase::GetMaxValue(id));
}

double StockClampsDialog::GetMinValue(int id) const
{
    return StockGroupMin(id).value_or(CDlgBase::GetMinValue(id));
}

void StockClampsDialog::AddPreviewFrame(QBoxLayout* column, QSize minimum)
{
    auto* frame = new QFrame(this);
    frame->setObjectName(QString::number(kPreviewFrame));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMinimumSize(minimum);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    column->addWidget(frame, 1);
    previewFrame_ = frame;
}

void StockClampsDialog::AddStockFields()
{
    const clampsetup::FixtureTableScene& scene = StockScene();
    const double values[] = {scene.stock[0], scene.stock[1], scene.stock[2], scene.spacer[2]};
    for (int i = 0; i < 4; ++i) {
        AddField(kStockFieldIds[i], stockEdits_[i], kLength, values[i]);
        connect(stockEdits_[i], &QLineEdit::editingFinished, this, [this] { OnStockChanged(); });
    }
}

void StockClampsDialog::ReadStockFields()
{
    for (int id : kStockFieldIds) ReadField(id);
    clampsetup::FixtureTableScene& scene = StockScene();
    scene.stock = {Value(kStockLength), Value(kStockWidth), Value(kStockHeight)};
    scene.spacer[2] = Value(kSpacerHeight);
}

void StockClampsDialog::CreateOwnPreview()
{
    // On failure the pointer stays null, which Render allows for, so the dialog can go on without
    // a picture.
    preview_ = sim3d::CreateWy3DSim(previewFrame_, nullptr);
    if (!preview_) {
        Operator().MessageBox({"Fail to create 3D", "", MsgButtons::Ok, MsgIcon::Error, 0});
        return;
    }
    preview_->setObjectName(QString::number(kPreviewControl));
    preview_->setWindowTitle("3D");
    previewFrame_->layout()->addWidget(preview_);
    OpenTableCell(env_.cellBase + "TABLE", true);
}

void StockClampsDialog::OpenTableCell(const std::string& table, bool singleClicks)
{
    // The same name serves for file and object: base "ZORMILL" opens "ZORMILLTABLE.3DC" and looks
    // for the object "ZORMILLTABLE" in it.
    const std::filesystem::path cell = env_.dataFolder / (table + ".3DC");
    if (!std::filesystem::exists(cell)) return;
    if (preview_->Open3D(sim3d::kModeCellSimulation, cell.string(), 0) == sim3d::kNoWindow) {
        Operator().MessageBox({"Fail to init 3D", "", MsgButtons::Ok, MsgIcon::Error, 0});
        return;
    }
    if (singleClicks) preview_->SetNextClick(nullptr, 4);
    sim3d::WyObjectData record{};
    // The fourth reserved word of the record carries the handle of the object's clump. If the
    // object is not found, the scene keeps the table it had.
    if (preview_->GetObjectDataName(table, &record))
        StockScene().SetTable(gfx::Clump::fromHandle(std::uint32_t(record.reserved[3])));
}

void StockClampsDialog::OnType(int index)
{
    if (index == 0) return;
    // Stored before the dialog ends, since the caller reads it once the result is kChangeType.
    viseType = index;
    done(kChangeType);
}

void StockClampsDialog::AcceptWritten(bool written)
{
    if (!SettingsWrittenOrReported(written, env_.programIni)) return;
    if (env_.settingsWritten) env_.settingsWritten();
    // The qualified call goes straight to QDialog's own accept, so a derived dialog's override is
    // not entered again from here.
    QDialog::accept();
}
