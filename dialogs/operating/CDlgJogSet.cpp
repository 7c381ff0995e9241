/*
 * Edits the jog pad's speeds and step sizes in a modal dialog that works on its own copy of the
 * values. RunJogSettingsDialog fills that copy from the pad, and only an accepted dialog has its
 * numbers written to the settings and handed back to the pad. The edit fields are known by numeric
 * ids, which the constructor turns into object names. The layout tables, the limits and the data
 * exchange must therefore use the same ids.
 */
#include "dialogs/operating/CDlgJogSet.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/context/MachineContext.h"
#include "dialogs/operating/CDlgJog.h"
#include "dialogs/operating/JogSettings.h"
#include "shell/widgets/ButtonBoxTexts.h"

namespace {

struct JogField {
    int id;
    const char* label;
};
constexpr JogField kSpeedFields[] = {{CDlgJogSet::kSlowField, "&Slow:"},
                                     {CDlgJogSet::kMediumField, "&Medium:"},
                                     {CDlgJogSet::kFastField, "&Fast:"}};
constexpr JogField kStepFields[] = {{CDlgJogSet::kStepAField, "Step &A:"},
                                    {CDlgJogSet::kStepBField, "Step &B:"},
                                    {CDlgJogSet::kStepCField, "Step &C:"}};

// The array reference accepts tables of exactly three entries, which matches the loop. The unit
// labels take consecutive ids from unitBase, so 1810 gives 1810, 1811 and 1812; DoDataExchange
// names the same ids when it expands the unit texts.
QGroupBox* FieldGroup(QWidget* dialog, const QString& title, const JogField (&fields)[3], bool feed, int unitBase)
{
    auto* group = new QGroupBox(title, dialog);
    auto* grid = new QGridLayout(group);
    for (int row = 0; row < 3; ++row) {
        auto* label = new QLabel(QString::fromLatin1(fields[row].label), group);
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QString::number(fields[row].id));
        edit->setMinimumWidth(90);
        // The buddy makes the letter marked with & a keyboard shortcut into the edit field.
        label->setBuddy(edit);
        // The unit label: the feed unit (".0f") or the length unit (".0u") of the machine.
        auto* unit = new QLabel(feed ? ".0f" : ".0u", group);
        unit->setObjectName(QString::number(unitBase + row));
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(unit, row, 2);
    }
    return group;
}

}  // namespace

CDlgJogSet::CDlgJogSet(MachineContext* context, double largestStep, QWidget* parent)
    : CDlgBase(176, parent), context_(context), largestStep_(largestStep)
{
    InitSite(this, context);
    setWindowTitle("Jog Settings");
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(FieldGroup(this, "Jog Speeds", kSpeedFields, true, 1800));
    row->addWidget(FieldGroup(this, "Jog Steps", kStepFields, false, 1810));
    column->addLayout(row);
    auto* buttons = WithPlainTexts(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this));
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

// Speed fields are limited by the machine's feed, and any other id counts as a step. Without a
// context the speed limit falls back to 50.
double CDlgJogSet::GetMaxValue(int id) const
{
    if (id == kSlowField || id == kMediumField || id == kFastField) return context_ ? context_->maxFeed : 50;
    return largestStep_;
}

double CDlgJogSet::GetMinValue(int id) const
{
    if (id == kSlowField || id == kMediumField || id == kFastField) return context_ ? context_->minFeed : 0.1;
    return context_ ? context_->minDist : 0.0001;
}

bool CDlgJogSet::DoDataExchange(bool save)
{
    // The two arrays pair by index, so entry 3 ties kStepAField to steps[0]; reorder them
    // together.
    const int ids[6] = {kSlowField, kMediumField, kFastField, kStepAField, kStepBField, kStepCField};
    double* values[6] = {&speeds[0], &speeds[1], &speeds[2], &steps[0], &steps[1], &steps[2]};
    if (!save) {
        for (int i = 0; i < 6; ++i) AddField(ids[i], kExpression | kLength, *values[i]);
        ExpandAxisLabels({1800, 1801, 1802}, true);
        ExpandAxisLabels({1810, 1811, 1812}, false);
    }
    // The first field that fails ends the exchange with false, and the fields after it are not
    // visited.
    for (int i = 0; i < 6; ++i)
        if (!DDX_SmartEdit(save, ids[i], *values[i])) return false;
    return true;
}

void CDlgJogSet::OnInitDialog()
{
    CDlgBase::OnInitDialog();
    if (QWidget* owner = parentWidget()) {
        // The size must be settled before centring: a 300 by 200 dialog has its centre at (149,
        // 99), which is subtracted from the owner window's centre.
        adjustSize();
        move(owner->window()->frameGeometry().center() - rect().center());
    }
    if (auto* slow = findChild<QLineEdit*>(QString::number(kSlowField))) {
        slow->setFocus();
        slow->selectAll();
    }
}

bool RunJogSettingsDialog(CDlgJog& pad, QWidget* parent)
{
    MachineContext* context = pad.Context();
    // Starting from a full copy keeps the members the dialog does not edit, such as maxJogDist,
    // when the values go back to the pad.
    JogValues values = pad.Values();
    CDlgJogSet dialog(context, values.maxJogDist, parent);
    dialog.speeds = values.speeds;
    dialog.steps = values.steps;
    if (dialog.exec() != QDialog::Accepted) return false;
    values.speeds = dialog.speeds;
    values.steps = dialog.steps;
    WriteJogTriples(context, values);
    pad.SetTriples(values);
    return true;
}
