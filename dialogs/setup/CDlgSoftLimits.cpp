#include "dialogs/setup/CDlgSoftLimits.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "dialogs/common/DialogButtons.h"
#include "shell/base/ShellStrings.h"

namespace {

constexpr std::array<int, 3> kAxisLabels{1025, 1027, 1028};
constexpr std::array<int, 3> kUnitLabels{1026, 1003, 1004};
constexpr int kMachinePositionOutside = 2144;

// The axis of an edit (0 .. 2) and whether it is a positive one; -1 for another control.
int AxisOf(int id, bool& positive)
{
    for (int axis = 0; axis < 3; ++axis) {
        if (id == CDlgSoftLimits::kNegative[static_cast<std::size_t>(axis)]) {
            positive = false;
            return axis;
        }
        if (id == CDlgSoftLimits::kPositive[static_cast<std::size_t>(axis)]) {
            positive = true;
            return axis;
        }
    }
    return -1;
}

// The travel of an axis (machine coordinates): Stroke long from its reference point, where homing finds the
// switch and sets the axis, away from the end it homes at. A machine whose reference point is 0 (the mills and
// the router as they come) travels 0 .. Stroke or -Stroke .. 0; a new lathe, which homes at Z 1 and X 3, travels
// -7 .. 1 on Z and -1 .. 3 on X, around its own limits (-6 .. 1 and -0.5 .. 3).
void AxisTravel(const MachineContext& context, int axis, double& low, double& high)
{
    const AxisRecord& record = context.axes[static_cast<std::size_t>(axis)];
    const double home = context.refPointPos[static_cast<std::size_t>(axis)];
    low = record.homeNegDir ? home : home - record.stroke;
    high = record.homeNegDir ? home + record.stroke : home;
}

}  // namespace

CDlgSoftLimits::CDlgSoftLimits(MachineContext* context, QWidget* parent)
    : CDlgBase(185, parent), context_(context), enable_(new QCheckBox("&Enable Soft Limits", this))
{
    setObjectName("185");
    setWindowTitle("Setup Soft Limits");
    InitSite(this, context);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Negative", this), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel("Positive", this), 0, 2, Qt::AlignHCenter);
    for (int axis = 0; axis < 3; ++axis) {
        const auto a = static_cast<std::size_t>(axis);
        auto* label = new QLabel(QString(".%1l").arg(axis), this);
        label->setObjectName(QString::number(kAxisLabels[a]));
        auto* negative = new QLineEdit(this);
        negative->setObjectName(QString::number(kNegative[a]));
        auto* positive = new QLineEdit(this);
        positive->setObjectName(QString::number(kPositive[a]));
        for (QLineEdit* edit : {negative, positive})
            edit->setMinimumWidth(fontMetrics().horizontalAdvance("-0000.000") + 12);
        label->setBuddy(negative);
        auto* unit = new QLabel(QString(".%1u").arg(axis), this);
        unit->setObjectName(QString::number(kUnitLabels[a]));
        grid->addWidget(label, axis + 1, 0);
        grid->addWidget(negative, axis + 1, 1);
        grid->addWidget(positive, axis + 1, 2);
        grid->addWidget(unit, axis + 1, 3);
        if (axis >= Axes()) {
            negative->hide();
            positive->hide();
        }
    }
    layout->addLayout(grid);
    enable_->setObjectName(QString::number(kEnable));
    layout->addWidget(enable_);
    auto* note = new QLabel("NOTE: Soft Limits will not be in effect until the machine has been Homed.", this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(OkCancelButtons(this));
}

int CDlgSoftLimits::Axes() const
{
    return context_ ? std::min<int>(context_->axisCount, 3) : 3;
}

double CDlgSoftLimits::GetMaxValue(int id) const
{
    bool positive = false;
    const int axis = AxisOf(id, positive);
    if (axis < 0 || !context_) return CDlgBase::GetMaxValue(id);
    // The negative limit up to the positive one; the positive one up to the end of the axis's travel.
    if (!positive) return Value(kPositive[static_cast<std::size_t>(axis)]);
    double low = 0, high = 0;
    AxisTravel(*context_, axis, low, high);
    return high;
}

double CDlgSoftLimits::GetMinValue(int id) const
{
    bool positive = false;
    const int axis = AxisOf(id, positive);
    if (axis < 0 || !context_) return CDlgBase::GetMinValue(id);
    if (positive) return Value(kNegative[static_cast<std::size_t>(axis)]);
    double low = 0, high = 0;
    AxisTravel(*context_, axis, low, high);
    return low;
}

void CDlgSoftLimits::OnInitDialog()
{
    for (int axis = 0; axis < Axes(); ++axis) {
        const auto a = static_cast<std::size_t>(axis);
        AddField(kNegative[a], kExpression | kLength | kRefuseOutOfRange, values[2 * a]);
        AddField(kPositive[a], kExpression | kLength | kRefuseOutOfRange, values[2 * a + 1]);
    }
    ExpandAxisLabels({kAxisLabels[0], kAxisLabels[1], kAxisLabels[2], kUnitLabels[0], kUnitLabels[1], kUnitLabels[2]},
                     false);
    CDlgBase::OnInitDialog();
}

bool CDlgSoftLimits::DoDataExchange(bool save)
{
    for (int axis = 0; axis < Axes(); ++axis) {
        const auto a = static_cast<std::size_t>(axis);
        if (!DDX_SmartEdit(save, kNegative[a], values[2 * a])) return false;
        if (!DDX_SmartEdit(save, kPositive[a], values[2 * a + 1])) return false;
    }
    if (save)
        enabled = enable_->isChecked();
    else
        enable_->setChecked(enabled);
    return true;
}

void CDlgSoftLimits::accept()
{
    if (!UpdateData(true)) return;
    // Limits that are in force where the machine stands: on a homed machine, and always on the simulated one,
    // whose soft limits are its limit switches (a limit it stood beyond would refuse every run).
    if (enabled && context_ && ((context_->flags.load() & kFlagHomed) || context_->controllerType == 3)) {
        double position[4] = {};
        GetMachinePosition(context_, position);
        for (int axis = 0; axis < Axes(); ++axis) {
            const auto a = static_cast<std::size_t>(axis);
            // On a limit is within it.
            if (position[axis] > values[2 * a + 1] || position[axis] < values[2 * a]) {
                ::Operator().MessageBox({StdStr(kMachinePositionOutside), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
                enable_->setFocus();
                return;
            }
        }
    }
    QDialog::accept();
}

int CDlgSoftLimits::RunDialog(MachineContext* context, QWidget* parent)
{
    if (!context) return 0;
    CDlgSoftLimits dialog(context, parent);
    dialog.enabled = (context->flags.load() & kFlagSoftLimits) != 0;
    const int axes = std::min<int>(context->axisCount, 3);
    for (int axis = 0; axis < axes; ++axis) {
        const auto a = static_cast<std::size_t>(axis);
        dialog.values[2 * a] = context->axes[a].softLimitNeg;
        dialog.values[2 * a + 1] = context->axes[a].softLimitPos;
    }
    const int result = dialog.exec();
    if (result != QDialog::Accepted) return result;
    for (int axis = 0; axis < axes; ++axis) {
        const auto a = static_cast<std::size_t>(axis);
        context->axes[a].softLimitNeg = dialog.values[2 * a];
        context->axes[a].softLimitPos = dialog.values[2 * a + 1];
    }
    SetMachineFlags(context, kFlagSoftLimits, dialog.enabled ? 1 : 0);
    return result;
}
