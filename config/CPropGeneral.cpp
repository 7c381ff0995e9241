/*
 * Edits the general run settings: offline start, subprogram limits, L-factor, feedrate and decimal
 * places. The two number edits are registered with the base class by id, and their values pass
 * through its SetValue and DDX_SmartEdit; the other widgets are read directly. Load fills the
 * page, Store gives the values back or refuses, and SetUnits switches the page between inch and
 * metric.
 */
#include "config/CPropGeneral.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "config/TunedeckSettings.h"

namespace {

QSpinBox* MakeSpin(QWidget* parent, int low, int high)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(low, high);
    return spin;
}

}  // namespace

CPropGeneral::CPropGeneral(QWidget* parent) : tunedeck::CPropertyPageBase(188, QStringLiteral("General"), parent)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    offline_ = new QCheckBox(QStringLiteral("Run &Offline (Start in Simulate Mode without checking for Machine)"), this);
    grid->addWidget(offline_, row++, 0, 1, 3);

    // Each call fills the current grid row and moves on to the next. The buddy link makes the
    // underlined letter of the label jump to its field.
    const auto addRow = [&](const QString& text, QWidget* field, QWidget* after = nullptr) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (after) grid->addWidget(after, row, 2);
        ++row;
    };
    maxSubs_ = MakeSpin(this, 1, 100);
    addRow(QStringLiteral("Maximum &Number of Subprograms:"), maxSubs_);
    maxSubDepth_ = MakeSpin(this, 1, 100);
    addRow(QStringLiteral("Maximum Subprogram &Depth:"), maxSubDepth_);
    lfactor_ = new QLineEdit(this);
    addRow(QStringLiteral("Default &L-Factor (Arc Interpolation):"), lfactor_);
    feed_ = new QLineEdit(this);
    feedUnits_ = new QLabel(this);
    addRow(QStringLiteral("Default Run &Feedrate:"), feed_, feedUnits_);
    precision_ = MakeSpin(this, 1, 8);
    addRow(QStringLiteral("Decimal &Places for Inch Values (Metric Values use 1 fewer places):"), precision_);

    defaults_ = new QPushButton(QStringLiteral("Defa&ults"), this);
    grid->addWidget(defaults_, row++, 2);
    // After the button's row++, row names the empty row below it. Stretching that one keeps the
    // fields together at the top.
    grid->setRowStretch(row, 1);
    connect(defaults_, &QPushButton::clicked, this, &CPropGeneral::OnDefaults);

    // The sample text has a sign, seven digits and eight decimals, enough for the largest
    // precision the spin box allows.
    for (QLineEdit* edit : {lfactor_, feed_})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-0000000.00000000")));
    AddField(kLFactorId, lfactor_, kExpression, -1.0);
    // The feedrate is marked as a length as well as an expression; the L-factor carries no length
    // mark.
    AddField(kRunFeedId, feed_, kExpression | kLength, 10.0);
    // Comes after both fields are registered, and gives the feedrate's unit label its first text.
    SetUnits(false);
}

void CPropGeneral::Load(const TunedeckSettings& s)
{
    offline_->setChecked(s.defaultMachine == 0);
    maxSubs_->setValue(s.maxSubs);
    maxSubDepth_->setValue(s.maxSubDepth);
    precision_->setValue(s.valueDispPrec);
    SetPrecision(s.valueDispPrec);
    SetValue(kLFactorId, s.defaultLFactor);
    SetValue(kRunFeedId, s.defaultRunFeed);
}

bool CPropGeneral::Store(TunedeckSettings& s)
{
    double lfactor = s.defaultLFactor;
    double feed = s.defaultRunFeed;
    // Both edits are read into locals before anything is assigned, so a failure leaves the
    // caller's settings unchanged. If the L-factor fails, the feedrate is not tried.
    if (!DDX_SmartEdit(true, kLFactorId, lfactor) || !DDX_SmartEdit(true, kRunFeedId, feed)) return false;
    // The box is the reverse of the setting: ticked means defaultMachine 0, and Load applies the
    // same rule.
    s.defaultMachine = offline_->isChecked() ? 0 : 1;
    s.defaultLFactor = lfactor;
    s.defaultRunFeed = feed;
    s.maxSubs = maxSubs_->value();
    s.maxSubDepth = maxSubDepth_->value();
    s.valueDispPrec = precision_->value();
    return true;
}

void CPropGeneral::SetUnits(bool metric)
{
    // The new unit must be set before the fields are shown again, or they would be redrawn for the
    // old one.
    SetMetric(metric);
    ShowAll();
    feedUnits_->setText(metric ? QStringLiteral("mm/min") : QStringLiteral("in/min"));
}

void CPropGeneral::OnDefaults()
{
    // A freshly built settings object supplies the defaults, so they are kept in one place and not
    // repeated here. The units belong to the opening page and are left alone.
    const TunedeckSettings d;
    offline_->setChecked(d.defaultMachine == 0);
    SetValue(kLFactorId, d.defaultLFactor);
    SetValue(kRunFeedId, d.defaultRunFeed);
    maxSubs_->setValue(d.maxSubs);
    maxSubDepth_->setValue(d.maxSubDepth);
    precision_->setValue(d.valueDispPrec);
}
