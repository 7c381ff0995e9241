#include "dialogs/setup/CDlgSpindle.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "core/language/ExpressionEvaluator.h"

namespace {

constexpr double kOverrideZero = 1e-6;
constexpr int kDirectionOutput = 8;

QPushButton* SpindleButton(QWidget* parent, const char* text, int id)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

// The leading whole number of a text (blanks skipped, a sign allowed); 0 when there is none.
long LeadingWholeNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1000000000L) break;  // far beyond any spindle: held to the range below anyway
    }
    return negative ? -value : value;
}

int Whole(double value)
{
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::clamp(value, -2e9, 2e9));
}

}  // namespace

CDlgSpindle::CDlgSpindle(MachineContext* context, QWidget* parent)
    : QDialog(parent), context_(context), edit_(new QLineEdit(this)), scroll_(new QScrollBar(Qt::Horizontal, this))
{
    setObjectName("180");
    setWindowTitle("Setup Spindle");
    minimum_ = context ? Whole(context->minSpindleSpeed) : 0;
    maximum_ = context ? std::max(minimum_, Whole(context->maxSpindleSpeed)) : 0;
    step_ = context && context->maxSpindleSpeed - context->minSpindleSpeed < 1000 ? 1 : 10;

    auto* speedGroup = new QGroupBox("&Spindle Speed (actual)", this);
    auto* speedGrid = new QGridLayout(speedGroup);
    edit_->setObjectName(QString::number(kSpeed));
    edit_->setMaximumWidth(fontMetrics().horizontalAdvance("000000") + 16);
    auto* unit = new QLabel("RP&M", speedGroup);
    unit->setObjectName(QString::number(kUnit));
    unit->setBuddy(edit_);
    scroll_->setObjectName(QString::number(kScroll));
    scroll_->setMinimumWidth(240);
    auto* low = new QLabel(speedGroup);
    low->setObjectName(QString::number(kMinimum));
    low->setText(QString::number(minimum_));
    auto* high = new QLabel(speedGroup);
    high->setObjectName(QString::number(kMaximum));
    high->setText(QString::number(maximum_));
    high->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* note = new QLabel("You cannot set the spindle speed when the Override is set to 0%", speedGroup);
    note->setObjectName(QString::number(kOverrideNote));
    note->setWordWrap(true);
    auto* reset = SpindleButton(speedGroup, "R&eset Override to 100%", kResetOverride);
    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(edit_);
    speedRow->addWidget(unit);
    speedRow->addStretch(1);
    speedGrid->addLayout(speedRow, 0, 0, 1, 2);
    speedGrid->addWidget(scroll_, 1, 0, 1, 2);
    speedGrid->addWidget(low, 2, 0);
    speedGrid->addWidget(high, 2, 1);
    speedGrid->addWidget(note, 3, 0, 1, 2);
    speedGrid->addWidget(reset, 4, 0, 1, 2, Qt::AlignLeft);

    auto* stateGroup = new QGroupBox("Spindle State", this);
    auto* stateLayout = new QVBoxLayout(stateGroup);
    on_ = SpindleButton(stateGroup, "&On", kOn);
    auto* off = SpindleButton(stateGroup, "O&ff", kOff);
    auto* switches = new QHBoxLayout;
    switches->addWidget(on_);
    switches->addWidget(off);
    switches->addStretch(1);
    stateLayout->addLayout(switches);
    disable_ = new QCheckBox("D&isable (don't allow turning spindle on)", stateGroup);
    disable_->setObjectName(QString::number(kDisable));
    reverse_ = new QCheckBox("&Reverse Direction", stateGroup);
    reverse_->setObjectName(QString::number(kReverse));
    stateLayout->addWidget(disable_);
    stateLayout->addWidget(reverse_);

    // The gear's range, shown only where the machine has one.
    range_ = new QGroupBox("Range", this);
    range_->setObjectName(QString::number(kRange));
    auto* rangeRow = new QHBoxLayout(range_);
    low_ = new QRadioButton("&Low", range_);
    low_->setObjectName(QString::number(kLow));
    high_ = new QRadioButton("&High", range_);
    high_->setObjectName(QString::number(kHigh));
    rangeRow->addWidget(low_);
    rangeRow->addWidget(high_);
    rangeRow->addStretch(1);
    range_->hide();
    connect(low_, &QRadioButton::clicked, this, [this] { ChooseRange(false); });
    connect(high_, &QRadioButton::clicked, this, [this] { ChooseRange(true); });

    auto* done = SpindleButton(this, "&Done", kDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(speedGroup);
    layout->addWidget(range_);
    layout->addWidget(stateGroup);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(done);
    layout->addLayout(bottom);

    // The machine's state.
    if (context) {
        speed = Whole(context->spindleSpeed);
        disabled = (context->flags.load() & kFlagNoSpindle) != 0;
        reverse = TestOutputBit(context, kDirectionOutput) != 0;
    }
    edit_->setText(QString::number(speed));
    scroll_->setRange(minimum_ / step_, maximum_ / step_);
    scroll_->setSingleStep(kLineStep);
    scroll_->setPageStep(std::max(1, (maximum_ / step_ - minimum_ / step_) / 10));
    scroll_->setValue(speed / step_);
    disable_->setChecked(disabled);
    reverse_->setChecked(reverse);
    on_->setEnabled(!disabled);
    reverse_->setVisible(context && (context->capabilities.load() & kCapSpindleDirOutput8));
    UpdateOverrideControls();

    edit_->installEventFilter(this);
    connect(scroll_, &QScrollBar::actionTriggered, this, &CDlgSpindle::OnScroll);
    connect(reset, &QPushButton::clicked, this, [this] {
        if (context_) SetSpindleOverride(context_, 1.0);
        UpdateOverrideControls();
    });
    connect(on_, &QPushButton::clicked, this, [this] {
        if (context_) SetOutputBit(context_, kSpindleOutput, 1);
    });
    connect(off, &QPushButton::clicked, this, [this] {
        if (context_) SetOutputBit(context_, kSpindleOutput, 0);
    });
    connect(disable_, &QCheckBox::clicked, this, &CDlgSpindle::OnDisable);
    connect(reverse_, &QCheckBox::clicked, this, [this] {
        reverse = !reverse;
        if (context_) SetOutputBit(context_, kDirectionOutput, reverse ? 1 : 0);
    });
    connect(done, &QPushButton::clicked, this, [this] {
        ApplySpeedText();
        accept();
    });
}

void CDlgSpindle::UseLatheCaptions()
{
    on_->setText("Spindle &On");
}

void CDlgSpindle::ShowGearRange(GearRange range)
{
    gear_ = std::move(range);
    const bool high = gear_.isHigh && gear_.isHigh();
    (high ? high_ : low_)->setChecked(true);
    range_->show();
}

void CDlgSpindle::ChooseRange(bool high)
{
    (high ? high_ : low_)->setChecked(true);
    if (!gear_.setHigh || !gear_.setHigh(high)) return;
    // The gear changed: the machine's range and speed moved with it (three times, or a third); so do the
    // limits, the field and the bar.
    if (context_) maximum_ = std::max(minimum_, Whole(context_->maxSpindleSpeed));
    speed = context_ ? Whole(context_->spindleSpeed) : (high ? speed * 3 : speed / 3);
    step_ = context_ && context_->maxSpindleSpeed - context_->minSpindleSpeed < 1000 ? 1 : 10;
    if (auto* top = findChild<QLabel*>(QString::number(kMaximum))) top->setText(QString::number(maximum_));
    {
        const QSignalBlocker block(scroll_);
        scroll_->setRange(minimum_ / step_, maximum_ / step_);
        scroll_->setPageStep(std::max(1, (maximum_ / step_ - minimum_ / step_) / 10));
        scroll_->setValue(speed / step_);
    }
    edit_->setText(QString::number(speed));
}

void CDlgSpindle::UpdateOverrideControls()
{
    const double factor = context_ ? context_->spindleOverride.load() : 1.0;
    const bool none = std::fabs(factor) <= kOverrideZero;
    for (int id : {int(kSpeed), int(kScroll), int(kMaximum), int(kMinimum), int(kUnit)})
        if (QWidget* control = findChild<QWidget*>(QString::number(id))) control->setVisible(!none);
    if (QWidget* note = findChild<QWidget*>(QString::number(kOverrideNote))) note->setVisible(none);
    if (QWidget* reset = findChild<QWidget*>(QString::number(kResetOverride)))
        reset->setEnabled(std::fabs(factor - 1.0) > kOverrideZero);
}

void CDlgSpindle::SetSpeed(int rpm)
{
    speed = std::clamp(rpm, minimum_, maximum_);
    if (context_) SetSpindleSpeed(context_, speed);
    {
        const QSignalBlocker block(scroll_);
        scroll_->setValue(speed / step_);
    }
    edit_->setText(QString::number(speed));
}

void CDlgSpindle::ApplySpeedText()
{
    const std::string text = edit_->text().toStdString();
    const long typed = LeadingWholeNumber(text);
    if (typed == 0) {
        // "0" is a speed (the lowest); a text that is no number at all keeps the speed.
        int status = kExprOk;
        EvaluateExpression(text, &status);
        if (status != kExprOk) {
            edit_->setText(QString::number(speed));
            return;
        }
    }
    SetSpeed(static_cast<int>(std::clamp<long>(typed, minimum_, maximum_)));
}

void CDlgSpindle::OnScroll(int action)
{
    int position = scroll_->value();
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: position -= kLineStep; break;
    case QAbstractSlider::SliderSingleStepAdd: position += kLineStep; break;
    case QAbstractSlider::SliderPageStepSub: position -= scroll_->pageStep(); break;
    case QAbstractSlider::SliderPageStepAdd: position += scroll_->pageStep(); break;
    case QAbstractSlider::SliderMove: position = scroll_->sliderPosition(); break;
    default: return;
    }
    position = std::clamp(position, scroll_->minimum(), scroll_->maximum());
    // The bar moves by this action itself; the speed follows the new position.
    scroll_->setSliderPosition(position);
    speed = std::clamp(position * step_, minimum_, maximum_);
    if (context_) SetSpindleSpeed(context_, speed);
    edit_->setText(QString::number(speed));
}

void CDlgSpindle::OnDisable()
{
    // The lock switches a running spindle off first.
    if (context_ && !(context_->flags.load() & kFlagNoSpindle)) SetOutputBit(context_, kSpindleOutput, 0);
    if (context_) {
        const bool locked = (context_->flags.load() & kFlagNoSpindle) != 0;
        SetMachineFlags(context_, kFlagNoSpindle, locked ? 0 : 1);
        disabled = (context_->flags.load() & kFlagNoSpindle) != 0;
    } else {
        disabled = !disabled;
    }
    disable_->setChecked(disabled);
    on_->setEnabled(!disabled);
}

bool CDlgSpindle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) ApplySpeedText();
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgSpindle::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == edit_) {
            ApplySpeedText();
            edit_->selectAll();
        } else {
            accept();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

int CDlgSpindle::RunDialog(MachineContext* context, QWidget* parent)
{
    if (!context) return 0;
    CDlgSpindle dialog(context, parent);
    return dialog.exec();
}
