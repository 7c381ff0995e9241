#include "dialogs/operating/CDlgJog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "core/base/EngineErrors.h"
#include "core/base/StopCodes.h"
#include "core/context/MachineContext.h"
#include "core/machine/SecurityTable.h"
#include "dialogs/common/OperatorPictures.h"
#include "dialogs/operating/CDlgJogSet.h"
#include "dialogs/operating/JogKeys.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandIds.h"
#include "shell/base/FrameMessages.h"
#include "shell/base/ShellStrings.h"
#include "shell/widgets/CODCheckBox.h"

namespace {

constexpr int kJogTickMs = 50;
constexpr int kFocusBackMessage = 1232;

constexpr int kModeButtons[4] = {CDlgJog::kStepA, CDlgJog::kStepB, CDlgJog::kStepC, CDlgJog::kContinuous};
constexpr int kSpeedButtons[3] = {CDlgJog::kSlow, CDlgJog::kMedium, CDlgJog::kFast};

struct PadKey {
    int id;
    int up, down, selected;
    QPoint place;
};
constexpr PadKey kPadKeys[] = {
    {CDlgJog::kStepA, 186, 189, 190, {6, 14}},     {CDlgJog::kStepB, 187, 192, 191, {54, 14}},
    {CDlgJog::kStepC, 195, 194, 193, {102, 14}},   {CDlgJog::kContinuous, 196, 197, 198, {150, 14}},
    {CDlgJog::kSlow, 199, 200, 201, {6, 69}},      {CDlgJog::kMedium, 204, 203, 202, {54, 69}},
    {CDlgJog::kFast, 207, 206, 205, {102, 69}},    {CDlgJog::kKeyPad, 208, 209, 210, {150, 69}},
};

// The direction keys: their jog code (their caption), the arrow's angle and their place.
struct DirectionKey {
    int id;
    int code;
    double angle;
    QRect place;
    unsigned style;
};
constexpr unsigned kReportOnly = CODCheckBox::kReport;
constexpr unsigned kReportTransparent = CODCheckBox::kReport | CODCheckBox::kTransparent;
constexpr DirectionKey kDirectionKeys[] = {
    {1080, 7, 90, {42, 97, 30, 30}, kReportTransparent},    {1082, 1, 270, {42, 157, 30, 30}, kReportTransparent},
    {1078, 3, 180, {10, 127, 30, 30}, kReportTransparent},  {1075, 5, 0, {74, 127, 30, 30}, kReportTransparent},
    {1073, 10, 90, {121, 97, 34, 44}, kReportTransparent},  {1074, 9, 270, {121, 143, 34, 44}, kReportTransparent},
    {1070, 8, 90, {162, 97, 34, 44}, kReportOnly},          {1072, 2, 270, {162, 143, 34, 44}, kReportOnly},
};

// The texts the face carries (shown where it is drawn at another scale, and in the programs whose face
// leaves them to the dialog).
struct PadText {
    int id;
    const char* text;
    QRect place;
};
constexpr PadText kPadTexts[] = {{1547, "STEP", {6, 3, 60, 11}}, {1548, "SPEED", {6, 58, 60, 11}}};

const char* const kFaceTextStyle = "QLabel { background: #26303a; color: #cfd8e0; font-weight: bold; font-size: 9px; }";

// "%c" and "%s" filled in order.
QString FillIn(QString format, const QStringList& values)
{
    for (const QString& value : values) {
        const qsizetype at = format.indexOf(QRegularExpression("%[cs]"));
        if (at < 0) break;
        format.replace(at, 2, value);
    }
    return format;
}

}  // namespace

CDlgJog::CDlgJog(MachineContext* context, CMainFrame* frame, const SecurityTable* security, ProgramId program,
                 QWidget* parent)
    : CScenicDialog(151, parent), context_(context), frame_(frame), security_(security), timer_(new QTimer(this))
{
    setObjectName("151");
    setFocusPolicy(Qt::StrongFocus);
    SetBackground(kJogPadFace);
    LoadBackground();
    BuildControls(program);
    timer_->setInterval(kJogTickMs);
    connect(timer_, &QTimer::timeout, this, &CDlgJog::OnTimer);
    keyClock_.start();
    monitor_ = std::make_unique<CJogMonitor>();
    SerializeSettings(false);
    ShowStepLabels();
    // The keyboard jog sees the keys of the whole program first (it takes them only while it is on).
    qApp->installEventFilter(this);
    // The keyboard asked for arrives in the pad. A focus change elsewhere before it may be the answer to an earlier
    // request (a busy machine's window system answers late, one request after another): the wait ends there only
    // once the user clicks or types elsewhere (eventFilter).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (Holds(now)) focusPending_ = false;
    });
}

CDlgJog::~CDlgJog()
{
    qApp->removeEventFilter(this);
    timer_->stop();
    if (monitor_) monitor_->SetMonitoring(this, false);
    // At the program's exit the machine has gone before its windows.
    const CWKAV32App* app = CWKAV32App::Instance();
    const bool exiting = app && (app->AppFlags() & kAppExiting);
    if (keyboardActive_ && context_ && context_->hooks && !exiting) {
        SetMachineFlags(context_, kFlagContinuousJog, 0);
        EndJogSession(context_);
    }
}

void CDlgJog::BuildControls(ProgramId program)
{
    for (const PadKey& k : kPadKeys) {
        auto* button = new CODCheckBox(this);
        button->SubclassCheckBox(k.id, this, OperatorPicture(k.up), OperatorPicture(k.down), OperatorPicture(k.selected), 0);
        button->move(k.place);
        connect(button, &CODCheckBox::command, this, &CDlgJog::OnCommand);
    }
    const bool lathe = ProgramBuildOf(program).lathe;
    for (const DirectionKey& k : kDirectionKeys) {
        // The lathes have no third axis to move with the keypad's plus and minus.
        if (lathe && (k.code == 10 || k.code == 9)) continue;
        auto* button = new CODCheckBox(this);
        button->SubclassCheckBox(k.id, this, QPixmap(), QPixmap(), QPixmap(), k.style);
        button->setGeometry(k.place);
        connect(button, &CODCheckBox::pressReport, this, &CDlgJog::OnJogButton);
        // The fourth axis's keys only where there is one.
        if (k.code == 8 || k.code == 2) button->setVisible(context_ && context_->axisCount > 3);
    }
    ShowDirectionPictures();
    auto* wheel = new QPushButton("Wheel", this);
    wheel->setObjectName(QString::number(kWheel));
    wheel->hide();
    const int labelX[3] = {6, 54, 102};
    const int labelIds[3] = {kLabelA, kLabelB, kLabelC};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::number(labelIds[i]));
        label->setGeometry(labelX[i], 38, 44, 15);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet("QLabel { background: #11161b; color: #9fe88a; border: 1px solid #0a0d10; font-size: 11px; }");
        stepLabels_[static_cast<std::size_t>(i)] = label;
    }
    // The mills' face carries these texts at the standard scale; the others show them.
    const bool millFace = program == ProgramId::Zormill || program == ProgramId::Kavmill;
    const bool faceTexts = millFace && AtStandardScale(this);
    for (const PadText& t : kPadTexts) {
        auto* label = new QLabel(QString::fromLatin1(t.text), this);
        label->setObjectName(QString::number(t.id));
        label->setGeometry(t.place);
        label->setStyleSheet(kFaceTextStyle);
        label->setVisible(!faceTexts);
    }
}

void CDlgJog::ShowDirectionPictures()
{
    for (const DirectionKey& k : kDirectionKeys) {
        CODCheckBox* button = Button(k.id);
        if (!button) continue;
        const QString label = CodeLabel(k.code);
        button->SubclassCheckBox(k.id, this, JogKeyPicture(k.place.size(), k.angle, label, false),
                                 JogKeyPicture(k.place.size(), k.angle, label, true), QPixmap(), k.style);
    }
}

CODCheckBox* CDlgJog::Button(int id) const
{
    return findChild<CODCheckBox*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

int CDlgJog::CodeOfButton(int id)
{
    for (const DirectionKey& k : kDirectionKeys)
        if (k.id == id) return k.code;
    return -1;
}

void CDlgJog::CodeAxes(int code, std::uint32_t& axes, std::uint32_t& negative) const
{
    axes = negative = 0;
    if (!context_ || code < 0 || code >= static_cast<int>(context_->quadrantAxes.size())) return;
    const std::uint32_t machine = (1u << context_->axisCount) - 1u;
    axes = context_->quadrantAxes[static_cast<std::size_t>(code)] & machine;
    negative = context_->quadrantNeg[static_cast<std::size_t>(code)] & axes;
}

QString CDlgJog::CodeLabel(int code) const
{
    std::uint32_t axes = 0, negative = 0;
    CodeAxes(code, axes, negative);
    QString label;
    for (int axis = 0; axis < 4; ++axis)
        if (axes & (1u << axis)) {
            label += QChar(GetAxisLetter(axis));
            label += (negative & (1u << axis)) ? QChar(0x2212) : QChar('+');
        }
    return label;
}

bool CDlgJog::JogAllowed() const
{
    if (!context_) return false;
    const std::uint32_t flags = context_->flags.load();
    if (flags & kFlagVerify) return false;
    if (!(flags & kFlagRunning)) return true;
    // A run paused at a pause message (not held) may be jogged on a machine that allows it.
    return (flags & kFlagPaused) && !(flags & kFlagFeedhold) && (context_->capabilities.load() & kCapFaultsWhilePaused);
}

bool CDlgJog::FocusWithin() const
{
    return Holds(QApplication::focusWidget());
}

bool CDlgJog::Holds(const QWidget* widget) const
{
    return widget && (widget == this || isAncestorOf(widget));
}

void CDlgJog::TakeFocus()
{
    if (!window()->isActiveWindow()) window()->activateWindow();
    setFocus(Qt::OtherFocusReason);
    // The window system activates the window in its own time.
    focusPending_ = !FocusWithin();
}

void CDlgJog::GiveFocusBack()
{
    if (!frame_) return;
    frame_->activateWindow();
    frame_->setFocus(Qt::OtherFocusReason);
}

bool CDlgJog::SetJogActive(bool activate)
{
    bool on = false;
    if (JogAllowed()) {
        if (activate) {
            if (!FocusWithin()) TakeFocus();
            on = true;
        } else {
            on = keyboardActive_ && (FocusWithin() || focusPending_);
        }
    }
    if (on != keyboardActive_) ChangeJogState(on);
    if (CODCheckBox* keypad = Button(kKeyPad)) keypad->SetCheckState(keyboardActive_);
    return keyboardActive_;
}

void CDlgJog::ChangeJogState(bool on)
{
    monitor_->SetMonitoring(this, on);
    if (on) {
        keyboardActive_ = true;
        ReadJogTriples(context_, values_);
        ShowStepLabels();
        SetMachineFlags(context_, kFlagContinuousJog, 1);
        BeginJogSession(context_);
        if (speedIndex_ >= 0) context_->linearFeed = values_.speeds[static_cast<std::size_t>(speedIndex_)];
        timer_->start();
    } else {
        keyboardActive_ = false;
        StartJog(kStopCode);
        SetMachineFlags(context_, kFlagContinuousJog, 0);
        EndJogSession(context_);
        timer_->stop();
        keysDown_.clear();
        keyHeld_ = false;
    }
}

void CDlgJog::EndKeyboardJog()
{
    focusPending_ = false;
    if (keyboardActive_) ChangeJogState(false);
    if (CODCheckBox* keypad = Button(kKeyPad)) keypad->SetCheckState(false);
}

void CDlgJog::ActivateJog()
{
    if (!keyboardActive_) SetJogActive(true);
}

void CDlgJog::SelectStepMode(int mode, bool focus)
{
    if (!JogAllowed() || mode < 0 || mode > JogValues::kContinuous) return;
    if (mode != stepMode_) {
        AbortMotion(context_);
        for (int i = 0; i < 4; ++i)
            if (CODCheckBox* b = Button(kModeButtons[i])) b->SetCheckState(i == mode);
        stepMode_ = mode;
        // The controllers jog by the jog step while the byte is set, as far as they can while it is clear.
        const std::uint8_t stepping = mode == JogValues::kContinuous ? 0 : 1;
        if (context_->jogMode != stepping) {
            context_->jogMode = stepping;
            NotifyJogModeChanged(context_);
        }
        if (stepping) context_->jogStep = values_.steps[static_cast<std::size_t>(mode)];
    }
    if (focus) TakeFocus();
}

void CDlgJog::SelectSpeed(int index)
{
    if (!JogAllowed() || index < 0 || index > 2 || index == speedIndex_) return;
    for (int i = 0; i < 3; ++i)
        if (CODCheckBox* b = Button(kSpeedButtons[i])) b->SetCheckState(i == index);
    speedIndex_ = index;
    context_->linearFeed = values_.speeds[static_cast<std::size_t>(index)];
}

void CDlgJog::Cycle(int code)
{
    const int speed = speedIndex_ < 0 ? 0 : speedIndex_;
    const int mode = stepMode_ < 0 ? 0 : stepMode_;
    switch (code) {
    case 14: SelectSpeed((speed + 1) % 3); break;
    case 15: SelectStepMode((mode + 1) % 4, false); break;
    case 23: SelectSpeed((speed + 2) % 3); break;
    case 24: SelectStepMode((mode + 3) % 4, false); break;
    default:
        if (code >= 16 && code <= 18) SelectSpeed(code - 16);
        if (code >= 19 && code <= 22) SelectStepMode(code - 19, false);
        break;
    }
}

int CDlgJog::StartJog(int code)
{
    stopPending_ = false;
    if (!context_) return 1;
    const std::uint32_t all = (1u << context_->axisCount) - 1u;
    const bool moving = GetMovingAxes(context_, all) != 0;
    int started = 0;
    if (code == kHaltCode) {
        HaltMachine(context_);
        moving_ = false;
    } else if (moving) {
        // While the machine moves only keypad 5 does anything: it stops the jog.
        if (code == kStopCode && AbortMotion(context_)) {
            stopPending_ = true;
            moving_ = false;
        }
    } else {
        std::uint32_t axes = 0, negative = 0;
        CodeAxes(code, axes, negative);
        // An axis standing on a limit switch does not jog further into it: the operator is told why.
        const std::uint32_t asked = axes;
        axes = AllowedJogAxes(context_, axes, negative);
        if (asked != axes) ShowLimitHeld(asked & ~axes, negative);
        // Nor does one standing at its soft limit (the controller would keep it there).
        const std::uint32_t atSoftLimit = AxesAtSoftLimit(axes, negative & axes);
        if (atSoftLimit) ShowSoftLimit();
        // Nor does a tool resting on the surface it was touched onto go further down.
        const std::uint32_t held = AxesHeldAtSurface(axes, negative);
        if (held) ShowLimitNotice(kSurfaceNotice);
        axes &= ~held;
        // The notice stays when the refused jog is let go: it goes only with a jog that starts.
        if (asked != 0 && asked == axes && !atSoftLimit) ClearLimitNotice();
        if (axes & ~atSoftLimit) {
            if (stepMode_ >= 0 && stepMode_ != JogValues::kContinuous)
                context_->jogStep = values_.steps[static_cast<std::size_t>(stepMode_)];
            if (JogAxes(context_, axes, negative & axes)) {
                moving_ = true;
                keyHeld_ = false;
                jogAxes_ = axes;
                jogNegative_ = negative & axes;
                started = 1;
            }
        }
    }
    QMetaObject::invokeMethod(this, &CDlgJog::JogTick, Qt::QueuedConnection);
    return started ? 0 : 1;
}

void CDlgJog::OnJogKey(int code, int action)
{
    const bool fromMonitor = action & 0x100;
    const bool continuous = stepMode_ == JogValues::kContinuous;
    const std::uint32_t all = context_ ? (1u << context_->axisCount) - 1u : 0;
    switch (action & 0xFF) {
    case 0:
        if (context_ && GetMovingAxes(context_, all)) StartJog(kStopCode);
        StartJog(code);
        if (continuous) {
            keyHeld_ = true;
            monitorHeld_ = fromMonitor;
        }
        break;
    case 1:
        if (continuous) StartJog(kStopCode);
        break;
    case 2:
        if (!continuous) StartJog(code);
        break;
    case 3: Cycle(code); break;
    default: break;
    }
}

void CDlgJog::OnCommand(int id)
{
    switch (id) {
    case kStepA:
    case kStepB:
    case kStepC:
    case kContinuous:
        SelectStepMode(static_cast<int>(std::find(std::begin(kModeButtons), std::end(kModeButtons), id) - kModeButtons),
                       true);
        SetJogActive(true);
        break;
    case kSlow:
    case kMedium:
    case kFast:
        SelectSpeed(static_cast<int>(std::find(std::begin(kSpeedButtons), std::end(kSpeedButtons), id) - kSpeedButtons));
        SetJogActive(true);
        break;
    case kKeyPad:
        if (keyboardActive_)
            GiveFocusBack();
        else
            SetJogActive(true);
        break;
    case kWheel: jogStyle_ = 0; break;
    case kFocusBackMessage: GiveFocusBack(); break;
    default: break;
    }
}

void CDlgJog::OnJogButton(int id, bool pressed)
{
    const int code = CodeOfButton(id);
    if (code < 0) return;
    if (pressed) {
        if (!keyboardActive_ && !SetJogActive(true)) return;
        StartJog(code);
    } else if (stepMode_ == JogValues::kContinuous) {
        StartJog(kStopCode);
        keyHeld_ = true;
        monitorHeld_ = false;
    }
}

bool CDlgJog::AnyJogKeyDown() const
{
    const qint64 now = keyClock_.elapsed();
    for (const auto& [key, seen] : keysDown_)
        if (now - seen < kKeyLostMs) return true;
    return false;
}

void CDlgJog::JogTick()
{
    if (!context_) return;
    const std::uint32_t all = (1u << context_->axisCount) - 1u;
    const bool moving = GetMovingAxes(context_, all) != 0;
    PollSwitches(context_);
    // The machine's jog buttons, as the monitor queued them.
    int value = 0;
    while (const int action = monitor_->PopAction(&value)) {
        if (action == JogPress && value > 64) {
            OnCommand(value);
        } else if (action == JogRepeat) {
            OnJogKey(value, 2 | 0x100);
        } else if (value < 14) {
            OnJogKey(value, (action == JogPress ? 0 : 1) | 0x100);
        } else {
            OnJogKey(value, (action == JogPress ? 3 : 0) | 0x100);
        }
    }
    if (moving) {
        // A limit switch reached in the jog's direction halts the machine.
        if (context_->limitAxes.load() && AllowedJogAxes(context_, jogAxes_, jogNegative_) != jogAxes_) {
            HaltMachine(context_);
            ShowLimitHit(jogAxes_ & ~AllowedJogAxes(context_, jogAxes_, jogNegative_), jogNegative_);
            moving_ = false;
            stopPending_ = false;
            return;
        }
        if (stopPending_) StartJog(kStopCode);
        if (keyHeld_) {
            const bool held = monitorHeld_ ? monitor_->IsJogging() != 0 : AnyJogKeyDown();
            if (!held) StartJog(kStopCode);
        }
    } else {
        // A jog that ended at a soft limit went as far as it may: said once, as it ends.
        if (moving_ && AxesAtSoftLimit(jogAxes_, jogNegative_)) ShowSoftLimit();
        moving_ = false;
    }
    stopPending_ = false;
}

std::uint32_t CDlgJog::AxesAtSoftLimit(std::uint32_t axes, std::uint32_t negative) const
{
    if (!context_) return 0;
    // Soft limits hold only once the machine is homed, and only while they are enabled.
    const std::uint32_t flags = context_->flags.load();
    if (!(flags & kFlagSoftLimits) || !(flags & kFlagHomed)) return 0;
    constexpr double kNear = 0.0001;  // a tenth of a thousandth: where a clipped jog comes to rest
    std::uint32_t at = 0;
    for (int axis = 0; axis < 3 && axis < context_->axisCount; ++axis) {
        const std::uint32_t bit = 1u << axis;
        if (!(axes & bit)) continue;
        const AxisRecord& record = context_->axes[static_cast<std::size_t>(axis)];
        const double p = record.position.load();
        if ((negative & bit) ? p <= record.softLimitNeg + kNear : p >= record.softLimitPos - kNear) at |= bit;
    }
    return at;
}

void CDlgJog::ShowLimitNotice(const QString& text)
{
    limitNotice_ = text;
    if (frame_ && frame_->MessageBar()) frame_->MessageBar()->OnRunStatus(1, text, false);
    QApplication::beep();
}

void CDlgJog::ShowLimitHit(std::uint32_t axes, std::uint32_t negative)
{
    if (!axes || !context_) return;
    // The stop texts of the limit switches, with the axes that reached them.
    QString letters;
    bool positive = false;
    for (int axis = 0; axis < 4; ++axis)
        if (axes & (1u << axis)) {
            letters += QChar(GetAxisLetter(axis));
            positive = positive || !(negative & (1u << axis));
        }
    ShowLimitNotice(QString::fromStdString(StopReasonText(positive ? 6 : 7)) + " (" + letters + ")");
}

void CDlgJog::ShowLimitHeld(std::uint32_t axes, std::uint32_t negative)
{
    if (!axes || !context_) return;
    // A limit input is on, so the jog asked for does not start, whichever axis stands on the switch: the limit
    // switches share their inputs (one for each direction), and every axis waits until the one on its switch is
    // jogged back off it.
    QString held;
    bool positive = false;
    for (int axis = 0; axis < 4; ++axis)
        if (axes & (1u << axis)) {
            const bool down = negative & (1u << axis);
            if (!held.isEmpty()) held += ' ';
            held += QChar(GetAxisLetter(axis));
            held += down ? '-' : '+';
            positive = positive || !down;
        }
    ShowLimitNotice(QString::fromStdString(StopReasonText(positive ? 6 : 7)) +
                    ": jog the axis on its switch back first (" + held + " held)");
}

void CDlgJog::ShowSoftLimit()
{
    // The engine's own text for a move beyond the soft limits; its advice for programs does not fit a jog.
    const QString text = QString::fromStdString(InterpErrorText(ErrSoftLimits)).section('\n', 0, 0);
    ShowLimitNotice(text);
}

void CDlgJog::SetSurfaceTouch(bool on)
{
    surfaceTouch_ = on;
    if (!on) surfaceZ_.reset();
}

void CDlgJog::HoldAtSurface()
{
    if (!surfaceTouch_ || !context_ || context_->axisCount < 3) return;
    surfaceZ_ = context_->axes[2].position.load();
}

bool CDlgJog::HeldAtSurface() const
{
    constexpr double kRaised = 1e-6;  // inches: any jog step up frees the tool
    return surfaceZ_ && context_ && context_->axisCount >= 3 && context_->axes[2].position.load() <= *surfaceZ_ + kRaised;
}

std::uint32_t CDlgJog::AxesHeldAtSurface(std::uint32_t axes, std::uint32_t negative)
{
    constexpr std::uint32_t kZ = 1u << 2;
    if (!HeldAtSurface()) {
        surfaceZ_.reset();
        return 0;
    }
    return axes & negative & kZ;
}

void CDlgJog::ClearLimitNotice()
{
    if (limitNotice_.isEmpty()) return;
    limitNotice_.clear();
    if (frame_ && frame_->MessageBar()) frame_->MessageBar()->OnRunStatus(0, {}, true);
}

void CDlgJog::OnTimer()
{
    if (context_ && context_->units.load() != unitsShown_) ShowStepLabels();
    if (SetJogActive(false)) JogTick();
}

void CDlgJog::ShowStepLabels()
{
    if (!context_) return;
    unitsShown_ = context_->units.load();
    const bool metric = unitsShown_ == 1;
    for (std::size_t i = 0; i < 3; ++i)
        if (stepLabels_[i])
            stepLabels_[i]->setText(CSmartEditSite::FormatNumber(values_.steps[i] * (metric ? 25.4 : 1.0),
                                                                 ValuePrecision()));
}

void CDlgJog::SetTriples(const JogValues& values)
{
    values_.speeds = values.speeds;
    values_.steps = values.steps;
    ShowStepLabels();
    if (!context_) return;
    if (stepMode_ >= 0 && stepMode_ != JogValues::kContinuous)
        context_->jogStep = values_.steps[static_cast<std::size_t>(stepMode_)];
    if (speedIndex_ >= 0 && keyboardActive_) context_->linearFeed = values_.speeds[static_cast<std::size_t>(speedIndex_)];
}

void CDlgJog::SerializeSettings(bool save)
{
    if (save) {
        JogValues written = values_;
        if (stepMode_ >= 0) written.stepMode = stepMode_;
        if (speedIndex_ >= 0) written.speedIndex = speedIndex_;
        written.style = 0;
        WriteJogValues(context_, written);
        return;
    }
    values_ = ReadJogValues(context_);
    jogStyle_ = values_.style;
    SelectStepMode(values_.stepMode, false);
    SelectSpeed(values_.speedIndex);
}

void CDlgJog::PostJogKey(int code, int action)
{
    QMetaObject::invokeMethod(this, [this, code, action] { OnJogKey(code, action); }, Qt::QueuedConnection);
}

bool CDlgJog::FilterKey(QKeyEvent* event)
{
    SetJogActive(false);
    // Keys still going elsewhere while the pad waits for the keyboard are not the pad's.
    if (!keyboardActive_ || !FocusWithin()) return false;
    const JogKey key = LookupJogKey(event->key(), event->modifiers());
    if (key.kind == JogKey::None) return false;
    const bool press = event->type() == QEvent::KeyPress;
    const bool repeat = event->isAutoRepeat();
    if (key.kind != JogKey::Jog) {
        // A command goes as the key goes down; its release is not the pad's.
        if (!press) return false;
        if (!repeat)
            QMetaObject::invokeMethod(this, [this, key] { OnCommand(key.kind == JogKey::Command ? key.value : kFocusBackMessage); },
                                      Qt::QueuedConnection);
        return true;
    }
    const int code = key.value;
    if (code >= 14 && !press) return false;
    // With Ctrl held only the stop and the halt are the pad's.
    if (press && !repeat && (event->modifiers() & Qt::ControlModifier) && code != kStopCode && code != kHaltCode)
        return false;
    if (key.held) {
        const int identity = event->key() ^ ((event->modifiers() & Qt::KeypadModifier) ? 0x40000000 : 0);
        if (press)
            keysDown_[identity] = keyClock_.elapsed();
        else if (!repeat)
            keysDown_.erase(identity);
    }
    // The window system's repeat comes as a release and a press: only the press counts.
    if (!press && repeat) return true;
    PostJogKey(code, code >= 14 ? 3 : press ? (repeat ? 2 : 0) : 1);
    return true;
}

bool CDlgJog::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The user at work elsewhere: the pad no longer waits for the keyboard.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && !Holds(widget))
            focusPending_ = false;
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        // Once per key, where it is delivered first: the widget with the keyboard.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (watched != target) break;
        if (event->type() == QEvent::KeyPress && !Holds(target)) focusPending_ = false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::ShortcutOverride) {
            // A key of the pad's table is a jog key while the pad jogs, not a menu's shortcut.
            if (keyboardActive_ && FocusWithin() && LookupJogKey(key->key(), key->modifiers()).kind != JogKey::None &&
                !(key->modifiers() & Qt::ControlModifier)) {
                event->accept();
                return true;
            }
            break;
        }
        if (FilterKey(key)) return true;
        break;
    }
    case QEvent::ApplicationDeactivate:
        // Keys let go elsewhere are never seen here.
        keysDown_.clear();
        break;
    default: break;
    }
    return CScenicDialog::eventFilter(watched, event);
}

int CDlgJog::GetToolTipText(QWidget* tool, QString& text)
{
    if (tool == this) {
        text = Str(32861);
        return 1;
    }
    const int id = tool->objectName().toInt();
    if (const int code = CodeOfButton(id); code >= 0) {
        std::uint32_t axes = 0, negative = 0;
        CodeAxes(code, axes, negative);
        int axis = 0;
        while (axis < 4 && !(axes & (1u << axis))) ++axis;
        if (axis < 4) {
            const QString letter(QChar(GetAxisLetter(axis)));
            const bool minus = negative & (1u << axis);
            text = FillIn(Str(1076), {letter, minus ? "negative" : "positive", letter, minus ? "-" : "+"});
            return 1;
        }
    }
    text = id ? Str(static_cast<std::uint32_t>(id)) : QString();
    if (text.isEmpty()) text = "???";
    return 1;
}

bool CDlgJog::event(QEvent* e)
{
    if (e->type() == frame_msg::kIdleNotify) {
        if (context_ && context_->units.load() != unitsShown_) ShowStepLabels();
        OnIdleNotify();
        return true;
    }
    if (e->type() == frame_msg::kShowNotice) {
        OnShowNotify(static_cast<ShowNoticeEvent*>(e)->Shown());
        return true;
    }
    if (e->type() == frame_msg::kWindowSettings) {
        if (static_cast<WindowSettingsEvent*>(e)->Save()) SerializeSettings(true);
        return true;
    }
    return CScenicDialog::event(e);
}

void CDlgJog::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    if (security_ && !security_->IsAllowed(32787)) return;
    if (runSettings)
        runSettings();
    else
        RunJogSettingsDialog(*this, frame_);
    SetJogActive(true);
}

void CDlgJog::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    for (const auto& [id, text] : {std::pair<int, const char*>{cmd::JogSettings, "&Set-up..."},
                                   {cmd::GoToPosition, "&Go To..."},
                                   {cmd::SetCheckHome, "Set/Check &Home..."}}) {
        QAction* item = menu.addAction(QString::fromLatin1(text), this, [this, id] {
            if (frame_) frame_->Commands().Execute(id);
        });
        item->setEnabled(frame_ && frame_->Commands().State(id).enabled);
    }
    menu.addSeparator();
    menu.addAction(Str(2155), this, [this] {
        if (bar_) bar_->ShowBar(false);
    });
    menu.exec(event->globalPos());
}

CJogBar::CJogBar(QMainWindow* frame) : CDockFloat(Str(2172), frame)
{
    SetHideId(32871);
}

bool CJogBar::CreatePad(MachineContext* context, CMainFrame* frame, const SecurityTable* security, ProgramId program)
{
    pad_ = new CDlgJog(context, frame, security, program);
    pad_->SetBar(this);
    if (!Create(pad_, 59403)) {
        delete pad_;
        pad_ = nullptr;
        return false;
    }
    return true;
}
