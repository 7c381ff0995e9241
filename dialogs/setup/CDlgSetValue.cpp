/*
 * Builds and runs the dialog body shared by the axis value dialogs: four axis rows, an optional
 * feed row and the buttons. A derived constructor adds its rows first and AddOkCancel last, and
 * its RunDialog fills values before exec(). OnInitDialog then registers the fields, and
 * DoDataExchange carries numbers between them and values in both directions. ProgramPosition and
 * the position dialog build on this to turn a typed program position into the machine's axis
 * positions.
 */
#include "dialogs/setup/CDlgSetValue.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/context/MachineContext.h"
#include "core/context/PositionServer.h"
#include "shell/widgets/ButtonBoxTexts.h"

namespace {

constexpr int kAxisDigits = 9;
constexpr int kRotaryDigits = 3;

}  // namespace

CDlgSetValue::CDlgSetValue(int templateId, MachineContext* context, QWidget* parent)
    : CDlgBase(templateId, parent), context_(context)
{
    setObjectName(QString::number(templateId));
    InitSite(this, context);
    auto* layout = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    grid_->setColumnStretch(1, 1);
    layout->addLayout(grid_);
    for (int axis = 0; axis < 4; ++axis) {
        // The text is a pattern, ".1l" and ".1u" for axis 1, which ExpandAxisLabels replaces when
        // the dialog opens.
        auto* label = new QLabel(QString(".%1l").arg(axis), this);
        label->setObjectName(QString::number(kFirstLabel + axis));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(kFirstField + axis));
        edit->setMinimumWidth(fontMetrics().horizontalAdvance("-000.000000000") + 12);
        label->setBuddy(edit);
        auto* unit = new QLabel(QString(".%1u").arg(axis), this);
        unit->setObjectName(QString::number(kFirstUnit + axis));
        grid_->addWidget(label, axis, 0);
        grid_->addWidget(edit, axis, 1);
        grid_->addWidget(unit, axis, 2);
        fields_[static_cast<std::size_t>(axis)] = edit;
    }
}

void CDlgSetValue::AddFeedRow(const QString& text, double& feed)
{
    auto* label = new QLabel(text, this);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(kFeedField));
    label->setBuddy(edit);
    auto* unit = new QLabel(".0f", this);
    unit->setObjectName(QString::number(kFeedUnit));
    grid_->addWidget(label, 4, 0);
    grid_->addWidget(edit, 4, 1);
    grid_->addWidget(unit, 4, 2);
    // Just the address is kept, so the variable must live as long as the dialog. A null feed_
    // means there is no feed row.
    feed_ = &feed;
}

void CDlgSetValue::AddOkCancel()
{
    auto* buttons = WithPlainTexts(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this));
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout()->addWidget(buttons);
}

int CDlgSetValue::GetPrecision(int id) const
{
    // Fields 1021 to 1023 are the linear axes with nine digits; 1024 is the rotary axis with
    // three.
    if (id >= kFirstField && id < kFirstField + 3) return kAxisDigits;
    if (id == kFirstField + 3) return kRotaryDigits;
    return CDlgBase::GetPrecision(id);
}

void CDlgSetValue::OnInitDialog()
{
    const int axes = context_ ? context_->axisCount : 3;
    for (int axis = 0; axis < 4; ++axis) {
        // The rotary axis goes without kLength because its value is not a length and must not be
        // converted between inch and metric.
        const int flags = axis < 3 ? (kExpression | kLength) : kExpression;
        AddField(kFirstField + axis, fields_[static_cast<std::size_t>(axis)], flags, values[static_cast<std::size_t>(axis)]);
        // A missing axis is still registered but hidden, and DoDataExchange skips it.
        if (axis >= axes) fields_[static_cast<std::size_t>(axis)]->hide();
    }
    // The labels of an axis the machine lacks hide themselves; the dialog closes up over the row.
    ExpandAxisLabels({kFirstLabel, kFirstLabel + 1, kFirstLabel + 2, kFirstLabel + 3, kFirstUnit, kFirstUnit + 1,
                      kFirstUnit + 2, kFirstUnit + 3},
                     false);
    if (!title.isEmpty()) setWindowTitle(title);
    CDlgBase::OnInitDialog();
    // The layout is recomputed after the rows are hidden, so that adjustSize shrinks the dialog to
    // the rows still visible.
    layout()->activate();
    adjustSize();
    fields_[0]->setFocus();
    fields_[0]->selectAll();
}

bool CDlgSetValue::DoDataExchange(bool save)
{
    const int axes = context_ ? context_->axisCount : 3;
    // The first refused entry ends the exchange. Axes before it are already stored in values, and
    // an axis the machine lacks keeps what the caller put there.
    for (int axis = 0; axis < axes && axis < 4; ++axis)
        if (!DDX_SmartEdit(save, kFirstField + axis, values[static_cast<std::size_t>(axis)])) return false;
    if (!feed_) return true;
    if (!save) {
        // The feed is registered on loading, before the exchange below needs it. kLength makes it
        // follow the machine's unit: 10 inches per minute shows as 254 on a metric machine.
        AddField(kFeedField, kExpression | kLength, *feed_);
        ExpandAxisLabels({kFeedUnit}, true);
    }
    return DDX_SmartEdit(save, kFeedField, *feed_);
}

std::array<double, 4> ProgramPosition(MachineContext* context)
{
    std::array<double, 4> position{};
    // The position is refreshed before it is read. Machine X 5 with an active offset of 2 then
    // gives program X 3.
    UpdateMachinePosition(context);
    GetMachinePosition(context, position.data());
    for (int axis = 0; axis < 4; ++axis)
        position[static_cast<std::size_t>(axis)] -= context->activeOffset[static_cast<std::size_t>(axis)];
    return position;
}

CDlgSetPosition::CDlgSetPosition(MachineContext* context, QWidget* parent) : CDlgSetValue(0, context, parent)
{
    // Replaces the object name "0" that the base derives from the template number.
    setObjectName("SetPosition");
    title = "Set Position";
    setWindowTitle(title);
    AddOkCancel();
}

int CDlgSetPosition::RunDialog(MachineContext* context, QWidget* parent)
{
    if (!context) return 0;
    CDlgSetPosition dialog(context, parent);
    dialog.values = ProgramPosition(context);
    if (dialog.exec() != QDialog::Accepted) return 0;
    // When the positions cannot be set, the axes are neither marked nor published and the caller
    // gets 0, as on Cancel.
    if (!SetAxisPositions(context, dialog.values.data())) return 0;
    MarkAxesChanged(context, 255);
    PublishAxisPositions(context, 255);
    return 1;
}
