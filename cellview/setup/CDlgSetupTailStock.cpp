/*
 * Shows two positions, each as an edit and a scroll bar, and sends the user's changes to either
 * through SetPosition, which limits the value, refreshes the controls, stores it and moves the
 * part in the cell. The constructor works out the travel and the base's limit from the cell before
 * it fills the controls, and connects them last. Positions are held and stored in mm; inches exist
 * only in the text of the edits. The two depend on each other, since each limit is worked out with
 * the other's current position.
 */
#include "cellview/setup/CDlgSetupTailStock.h"

#include "cellview/scene/LatheCellFile.h"
#include "dialogs/common/DialogButtons.h"
#include "platform/Profile.h"
#include "shell/base/ShellUtilities.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kTailstockMmPerInch = 25.4;

QGroupBox* TailstockGroup(const QString& title, const QString& label, int editId, int unitId, int barId,
                          bool inch, QLineEdit*& edit, QScrollBar*& bar)
{
    auto* group = new QGroupBox(title);
    auto* grid = new QGridLayout(group);
    auto* caption = new QLabel(label);
    edit = new QLineEdit;
    edit->setObjectName(QString::number(editId));
    edit->setMaximumWidth(90);
    caption->setBuddy(edit);
    auto* unit = new QLabel(inch ? "Inch" : "mm");
    unit->setObjectName(QString::number(unitId));
    bar = new QScrollBar(Qt::Horizontal);
    bar->setObjectName(QString::number(barId));
    bar->setMinimumWidth(220);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    grid->addWidget(caption, 0, 0);
    grid->addWidget(edit, 0, 1);
    grid->addWidget(unit, 0, 2);
    grid->addWidget(bar, 1, 0, 1, 3);
    return group;
}

}  // namespace

CDlgSetupTailStock::CDlgSetupTailStock(std::filesystem::path programIni, bool kavlathe, bool inch, TailstockCell cell,
                                       QWidget* parent)
    : QDialog(parent), programIni_(std::move(programIni)), rules_(TailstockRules::ForLathe(kavlathe)), inch_(inch),
      cell_(std::move(cell))
{
    setWindowTitle("Setup Tailstock");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TailstockGroup("Base:", "&Position:", kBaseEdit, kBaseUnit, kBaseBar, inch, baseEdit_, baseBar_));
    layout->addWidget(
        TailstockGroup("Quill:", "Po&sition:", kQuillEdit, kQuillUnit, kQuillBar, inch, quillEdit_, quillBar_));
    layout->addWidget(OkCancelButtons(this, Qt::Horizontal, "&OK", "&Cancel"));

    const plat::Profile settings(programIni_);
    base_ = settings.GetDouble("Graphic", "TailStockBase", 0);
    quill_ = settings.GetDouble("Graphic", "TailStockSpindle", 0);
    // The base keeps clear of the carriage where it stands now; the Kavlathe's carriage never meets it.
    if (rules_.carriageLimit && cell_.worldX)
        if (std::optional<double> carriage = cell_.worldX(2)) {
            // The cell's x is in metres and base_ in mm, hence the 1000. A base standing 50 mm
            // forward gets 0.05 added back, which gives its x at position 0.
            const std::optional<double> base = cell_.worldX(rules_.baseTag);
            baseLimit_ = TailstockBaseLimit(*carriage, base ? *base + base_ / 1000 : 0);
        }
    // Without a cell or a stock in it the travel stays 0, and the base's bar cannot leave 0.
    int travel = 0;
    if (cell_.worldX)
        if (std::optional<double> stockX = cell_.worldX(400)) {
            PairXZ dim;
            GetVerifyStockDim(settings, dim);
            // Where the quill's nose would stand with the tailstock all the way back.
            std::optional<double> nose = cell_.noseX ? cell_.noseX(rules_.quillTag) : std::nullopt;
            // The quill rides on the base, so both shifts are taken out: base 100 and quill 20 add
            // 0.12 to the nose's x.
            if (nose) *nose += (base_ + quill_) / 1000;
            travel = TailstockTravel(rules_, *stockX, dim.z, nose);
        }
    // The ranges come before the values: a QScrollBar cuts a value to the range it has at that
    // moment, and a new one runs from 0 to 99.
    SetTravel(travel);
    quillBar_->setRange(0, int(rules_.quillStroke));
    for (bool base : {true, false}) {
        ShowValue(base, base ? base_ : quill_);
        Bar(base)->setValue(int(std::trunc(base ? base_ : quill_)));
        connect(Edit(base), &QLineEdit::textChanged, this, [this, base] { OnEdited(base); });
        // actionTriggered reports the user's actions but not setValue, so SetPosition can set the
        // bar without being called again from here.
        connect(Bar(base), &QScrollBar::actionTriggered, this, [this, base](int action) { OnScrolled(base, action); });
    }
}

void CDlgSetupTailStock::SetTravel(int travel)
{
    travel_ = travel;
    // A negative travel leaves the bar at 0, while travel_ keeps the figure as given for the
    // limits.
    baseBar_->setRange(0, std::max(0, travel));
}

void CDlgSetupTailStock::ShowValue(bool base, double mm)
{
    // setText emits textChanged. Unguarded, OnEdited would read the rounded text back as a new
    // position: 10 mm shows as 0.39 inch, which returns as 9.906 mm.
    ready_ = false;
    Edit(base)->setText(QString::asprintf("%.2f", inch_ ? mm / kTailstockMmPerInch : mm));
    ready_ = true;
}

int CDlgSetupTailStock::SetPosition(double mm, bool base, bool showText, bool showScroll)
{
    const TailstockStep step = base ? LimitBase(mm, travel_, quill_, baseLimit_, showText)
                                    : LimitQuill(rules_, mm, travel_, base_, showText);
    if (step.showText) ShowValue(base, step.value);
    if (step.showScroll || showScroll) {
        const QSignalBlocker quiet(Bar(base));
        // The bar holds whole mm, the stored position keeps its fraction: 12.7 puts the bar at 12
        // and stays 12.7 in base_ or quill_.
        Bar(base)->setValue(int(std::trunc(step.value)));
    }
    (base ? base_ : quill_) = step.value;
    if (cell_.move) cell_.move(base ? rules_.baseTag : rules_.quillTag, step.value);
    return 1;
}

void CDlgSetupTailStock::OnEdited(bool base)
{
    if (!ready_) return;
    const std::string text = Edit(base)->text().trimmed().toStdString();
    if (!IsUnsignedNumberText(text) && !text.empty()) {
        // Not a length: the last good one comes back.
        ShowValue(base, base ? base_ : quill_);
        return;
    }
    // An emptied field counts as position 0. With inches on, a typed 2 becomes 50.8 mm and the bar
    // goes to 50.
    const double typed = text.empty() ? 0 : std::atof(text.c_str());
    SetPosition(inch_ ? typed * kTailstockMmPerInch : typed, base, false, true);
}

void CDlgSetupTailStock::OnScrolled(bool base, int action)
{
    QScrollBar* bar = Bar(base);
    // Qt sends the action before it updates value(), so steps are counted from the old value. They
    // start from the bar's whole mm: one step up from 12.7 gives 13.
    int at = bar->value();
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: at = bar->value() - 1; break;
    case QAbstractSlider::SliderSingleStepAdd: at = bar->value() + 1; break;
    case QAbstractSlider::SliderPageStepSub: at = bar->value() - 10; break;
    case QAbstractSlider::SliderPageStepAdd: at = bar->value() + 10; break;
    case QAbstractSlider::SliderMove: at = bar->sliderPosition(); break;
    default: return;
    }
    at = std::clamp(at, bar->minimum(), bar->maximum());
    // The slider is set before SetPosition, so that a limit applied there can still pull the bar
    // back; Qt takes over the slider's position as the value after this handler.
    bar->setSliderPosition(at);
    SetPosition(at, base, true, false);
}

void CDlgSetupTailStock::accept()
{
    plat::Profile settings(programIni_);
    settings.WriteDouble("Graphic", "TailStockBase", base_);
    settings.WriteDouble("Graphic", "TailStockSpindle", quill_);
    QDialog::accept();
}

void CDlgSetupTailStock::reject()
{
    // The cell goes back to where the settings have the tailstock.
    const plat::Profile settings(programIni_);
    // Neither text nor bar is asked for, as the dialog is closing. Escape ends in reject as well,
    // so it also restores the cell.
    SetPosition(settings.GetDouble("Graphic", "TailStockBase", 0), true, false, false);
    SetPosition(settings.GetDouble("Graphic", "TailStockSpindle", 0), false, false, false);
    QDialog::reject();
}
