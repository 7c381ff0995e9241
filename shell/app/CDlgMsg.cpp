/*
 * Runs the message bar: a message button that paints status text, and the pause logic that holds a
 * machine until it may go on. ShowPauseMessage saves the outputs, flags the machine paused and
 * starts a timer; each tick UpdateContinueState checks the switches and offers Continue when
 * nothing blocks. Buttons, keys, an input bit or a stop code then lead to EndPause, which resumes
 * the run or stops it. The pause, its message and its saved outputs are shared through context_,
 * state_, lastText_ and savedOutputs_, so ShowPauseMessage must come before the other pause steps.
 */
#include "shell/app/CDlgMsg.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOption>
#include <cstdio>

#include "core/base/AppProfile.h"
#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockPipeline.h"
#include "core/run/RunControl.h"
#include "shell/base/FrameMessages.h"
#include "shell/base/ShellPictures.h"
#include "shell/base/ShellStrings.h"

namespace {

// Colour values keep red in the low byte.
QColor FromColorRef(long value)
{
    // For example 65535 (0xFFFF) has red 255, green 255 and blue 0, which is yellow.
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

void ReadColors(const AppProfile& profile, const char* key, std::array<QColor, 4>& colors)
{
    const std::string text = profile.GetProfileString("Display", key, "");
    long v[4] = {};
    // Parsed into a local array first, so a list with fewer than four numbers changes no colour at
    // all. %li also accepts hexadecimal with 0x and octal with a leading 0.
    if (std::sscanf(text.c_str(), "%li,%li,%li,%li", &v[0], &v[1], &v[2], &v[3]) != 4) return;
    for (int i = 0; i < 4; ++i) colors[static_cast<std::size_t>(i)] = FromColorRef(v[i]);
}

constexpr uint32_t kPauseFlags = kFlagPaused | kFlagFeedhold | kFlagPauseRequested;

}  // namespace

CBtnMessage::CBtnMessage(QWidget* parent) : QPushButton(parent)
{
    fore_ = {QColor(Qt::black), QColor(Qt::black), QColor(Qt::black), QColor(Qt::yellow)};
    back_ = {QColor(Qt::white), QColor(Qt::yellow), QColor(Qt::red), QColor(Qt::red)};
    textColor_ = fore_[0];
    backColor_ = back_[0];
    // A click on the message must not take the keyboard from the window being worked in.
    setFocusPolicy(Qt::NoFocus);
    // Room for two lines of an 8-point font.
    QFont small = font();
    small.setPointSizeF(8.0);
    setMinimumHeight(2 * QFontMetrics(small).height() + 8);
}

void CBtnMessage::LoadColors(const AppProfile& profile)
{
    ReadColors(profile, "MsgForeColors", fore_);
    ReadColors(profile, "MsgBackColors", back_);
    // A message on show keeps the colours it was drawn with; the new ones apply from the next
    // Show.
    if (!showingMessage_) {
        textColor_ = fore_[0];
        backColor_ = back_[0];
        update();
    }
}

// Common end of SetMessage, RestoreText and SetIdleText. It leaves showingMessage_ alone, so each
// caller must set or check that flag itself; an index outside 0..3 is clamped.
void CBtnMessage::Show(const QString& text, int index)
{
    const auto i = static_cast<std::size_t>(std::clamp(index, 0, 3));
    shown_ = text;
    textColor_ = fore_[i];
    backColor_ = back_[i];
    setText(text);
    update();
}

void CBtnMessage::SetMessage(const QString& text, int index)
{
    // Only the text is compared, not the index. This spares a repaint when the same status arrives
    // repeatedly.
    if (showingMessage_ && text == shown_) return;
    Show(text, index);
    showingMessage_ = true;
}

void CBtnMessage::RestoreText(bool force)
{
    if (!showingMessage_ && !force) return;
    Show(idle_, 0);
    showingMessage_ = false;
}

void CBtnMessage::SetIdleText(const QString& text)
{
    idle_ = text;
    if (!showingMessage_) Show(idle_, 0);
}

QRect CBtnMessage::TextRoom() const
{
    // Inside the raised edge and the frame.
    return rect().adjusted(3, 3, -3, -3);
}

QFont CBtnMessage::TextFont() const
{
    const QRect room = TextRoom();
    const QStringList lines = shown_.split('\n');
    std::vector<std::pair<QString, QRect>> texts;
    // Two lines share the height equally: a room 40 pixels high gives each 20. TextCells must
    // split the room in the same way, or the fitted font would not match the cells.
    const int lineHeight = lines.size() > 1 ? room.height() / 2 : room.height();
    for (const QString& line : lines) texts.emplace_back(line, QRect(0, 0, room.width(), lineHeight));
    QFont base = font();
    base.setWeight(QFont::Normal);
    base.setStyleHint(QFont::SansSerif, QFont::PreferDefault);
    return FitFont(base, texts, 8.0, 14.0);
}

std::vector<TextCell> CBtnMessage::TextCells() const
{
    const QRect room = TextRoom();
    const QFont font = TextFont();
    const QStringList lines = shown_.split('\n');
    std::vector<TextCell> cells;
    const int lineHeight = lines.size() > 1 ? room.height() / 2 : room.height();
    // No more than two lines are drawn; further ones are dropped.
    for (int i = 0; i < lines.size() && i < 2; ++i)
        cells.push_back({QRect(room.left(), room.top() + i * lineHeight, room.width(), lineHeight), lines[i], font});
    return cells;
}

void CBtnMessage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect r = rect();
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = r;
    frame.lineWidth = 2;
    frame.state |= QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
    // The insets add up to 3 pixels a side, 2 for the raised edge and 1 for the dark frame, and
    // must stay equal to those in TextRoom.
    r.adjust(2, 2, -2, -2);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(1, 1, -1, -1);
    painter.fillRect(r, backColor_);
    painter.setPen(textColor_);
    for (const TextCell& cell : TextCells()) {
        painter.setFont(cell.font);
        painter.drawText(cell.room, Qt::AlignCenter, cell.text);
    }
}

CDlgMsg::CDlgMsg(std::function<MachineContext*()> context, AppFlags app, QWidget* parent)
    : QWidget(parent), contextOf_(std::move(context)), app_(std::move(app))
{
    setObjectName("153");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    continue_ = new QPushButton("Continue", this);
    continue_->setObjectName("1160");
    continue_->setIcon(ShellPicture(180));
    stop_ = new QPushButton("Stop", this);
    stop_->setObjectName("1161");
    stop_->setIcon(ShellPicture(183));
    message_ = new CBtnMessage(this);
    message_->setObjectName("1162");
    message_->SetIdleText("Message Window");
    // Each button's tip, and its prompt on the status bar while the pointer rests on it.
    for (QWidget* button : {static_cast<QWidget*>(continue_), static_cast<QWidget*>(stop_),
                            static_cast<QWidget*>(message_)}) {
        // The object name is also the string number of the tip and, in eventFilter, of the prompt,
        // so it has to stay numeric.
        button->setToolTip(TipOfString(button->objectName().toInt()));
        button->installEventFilter(this);
    }
    layout->addWidget(continue_);
    layout->addWidget(stop_);
    layout->addWidget(message_, 1);
    continue_->hide();
    stop_->hide();
    connect(continue_, &QPushButton::clicked, this, [this] { TryContinue(); });
    connect(stop_, &QPushButton::clicked, this, [this] { EndPause(false); });
    // The continue conditions are polled four times a second. A running timer also serves as the
    // sign that a pause is on show, for PauseShown, the keys and OnRunEnded.
    timer_.setInterval(250);
    connect(&timer_, &QTimer::timeout, this, [this] { UpdateContinueState(); });
}

CDlgMsg::~CDlgMsg()
{
    // A pause still on show is ended as a stop, so that the machine is not left flagged as paused
    // with nobody to release it. The child buttons still exist at this point.
    if (timer_.isActive()) EndPause(false);
}

void CDlgMsg::ShowPauseMessage(const QString& given, bool useLast, bool continueAtOnce)
{
    continueAtOnce_ = continueAtOnce;
    // -1 matches no real state, so the first UpdateContinueState always sees a change and sets up
    // the button and text.
    state_ = -1;
    context_ = contextOf_();
    if (!context_) return;
    {
        std::lock_guard guard(context_->ioLock);
        // Taken before the pause is flagged; these are the outputs put back before the run goes
        // on.
        savedOutputs_ = context_->outputs.state;
    }
    if (app_.setPause) app_.setPause(true);
    SetMachineFlags(context_, kFlagPaused, 1);
    // With useLast, a message already on show wins over the given text and keeps its colours.
    QString text = useLast && message_->ShowingMessage() ? lastText_ : given;
    if (text.isEmpty())
        text += " - ";
    else if (text.startsWith('\n'))
        text += '\n';
    else
        text += " - ";
    text += Str(3003);
    const int index = message_->ShowingMessage() ? lastIndex_ : 0;
    message_->SetMessage(text, index);
    lastText_ = text;
    lastIndex_ = index;
    // When the run goes on at once, the timer never starts and Stop never appears.
    if (continueAtOnce && ContinueFromPause()) return;
    timer_.start();
    stop_->show();
}

bool CDlgMsg::ContinueFromPause()
{
    if (!context_ || !(context_->flags.load() & kFlagPaused)) return false;
    TryContinue();
    // TryContinue returns nothing, so the outcome is read from the paused flag.
    return !(context_->flags.load() & kFlagPaused);
}

void CDlgMsg::TryContinue()
{
    // Checked afresh, so that Continue acts on the switches as they are now and not as they were
    // at the last tick.
    UpdateContinueState();
    if (state_ == 0) EndPause(true);
}

void CDlgMsg::UpdateContinueState()
{
    if (!context_) return;
    const uint8_t code = context_->stopCode.load();
    // Any stop code other than these four ends the pause as a stop, before the switches are looked
    // at.
    if (code != 0 && code != 3 && code != 4 && code != 23) {
        EndPause(false);
        return;
    }
    ResetLimitState(context_);
    const uint32_t switches = context_->switchState.load();
    int state = 0;
    // The reasons add up as bits. With switches 0x3, extra flag 0x200 clear and no limit axis,
    // state is 0x3 and the message below gets two lines, 3001 above 3002.
    if ((switches & 0x2) && !(context_->extraFlags.load() & 0x200)) state |= 0x1;
    if (switches & 0x1) state |= 0x2;
    if (context_->limitAxes.load() != 0) state |= 0x4;
    if (state == 0) {
        BitSet256 outputs;
        bool input32 = false;
        {
            std::lock_guard guard(context_->ioLock);
            outputs = context_->outputs.state;
            input32 = context_->inputs.state.TestBit(32);
        }
        // Outputs changed during the pause are put back as soon as nothing blocks. The copy is
        // made under the lock, the comparison after it is released.
        if (!(outputs == savedOutputs_)) SetOutputBits(context_, savedOutputs_);
        // Input 32 continues the run like the button does, but only while the timer runs, so not
        // during the immediate attempt in ShowPauseMessage.
        if (input32 && timer_.isActive()) {
            EndPause(true);
            return;
        }
    }
    // Text, button and focus are touched only when the state changes; otherwise every tick would
    // pull the focus back to Continue.
    if (state != state_) {
        state_ = state;
        continue_->setVisible(state == 0);
        if (state != 0) {
            QString text;
            if (state & 0x2) text = Str(3001);
            if (state & 0x1) text += (text.isEmpty() ? "" : "\n") + Str(3002);
            message_->SetMessage(text, 3);
        } else {
            continue_->setFocus();
            if (lastText_.isEmpty())
                message_->RestoreText(true);
            else
                message_->SetMessage(lastText_, lastIndex_);
        }
    }
    PublishChangedPositions(context_);
}

// The single way out of a pause. The timer stops first so that no further tick evaluates a pause
// that is ending, and the bar returns to its idle text whether the run resumes or stops.
void CDlgMsg::EndPause(bool resume)
{
    timer_.stop();
    if (app_.setPause) app_.setPause(false);
    message_->RestoreText(true);
    lastText_.clear();
    HideButtons(true);
    if (!context_) return;
    if (resume) {
        context_->stopCode.store(0);
        // Both the outputs and the resume must succeed; if either fails, control falls through and
        // the run is stopped instead.
        if (SetOutputBits(context_, savedOutputs_) && ResumeAfterWait(context_)) return;
    }
    uint8_t none = 0;
    // Code 2 is stored only over 0: a run with code 3 keeps 3, so the earlier reason for stopping
    // is not lost.
    context_->stopCode.compare_exchange_strong(none, 2);
    SetMachineFlags(context_, kPauseFlags, 0);
}

void CDlgMsg::OnRunStatus(int flags, const QString& text, bool clear)
{
    if (clear) {
        message_->RestoreText(false);
        lastText_.clear();
        return;
    }
    // The low two bits choose the colour pair: flags 6 gives index 2. Text and index are
    // remembered so that a following pause can reuse them.
    lastIndex_ = std::clamp(flags & 3, 0, 3);
    lastText_ = text;
    message_->SetMessage(text, lastIndex_);
}

void CDlgMsg::OnRunPrompt(const QString& text)
{
    // The prompt of a run that is only starting goes on at once when nothing holds the machine.
    MachineContext* context = contextOf_();
    // Not yet flagged as running means the run is still starting.
    const bool starting = context && !(context->flags.load() & kFlagRunning);
    ShowPauseMessage(text, true, starting);
}

void CDlgMsg::HideButtons(bool focusMainWindow)
{
    // The keyboard goes to the main window before the buttons go: the focus of a hidden button would pass to the
    // next control in line, a control of the first MDI window, and that window would come in front of the program
    // window the run was started from.
    const QWidget* held = window() ? window()->focusWidget() : nullptr;
    if ((focusMainWindow || held == continue_ || held == stop_) && app_.mainWindow)
        if (QWidget* main = app_.mainWindow()) main->setFocus();
    continue_->hide();
    stop_->hide();
}

void CDlgMsg::OnRunEnded()
{
    MachineContext* context = context_ ? context_ : contextOf_();
    // The run is already over, so this does not go through EndPause: no stop code is written, and
    // the last message stays on show.
    if (timer_.isActive()) {
        timer_.stop();
        if (app_.setPause) app_.setPause(false);
        HideButtons(false);
    }
    if (context) EndProgramRun(context);
}

void CDlgMsg::OnChainOpen(const QString& name, std::atomic<int>* cell)
{
    MachineContext* context = contextOf_();
    const auto running = [context] { return context && (context->flags.load() & kFlagRunning); };
    if (!running()) {
        Operator().MessageBox({StdStr(2244), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
        return;
    }
    const bool opened = openChainedFile && openChainedFile(name);
    // Asked again because the run may have ended while the file was being opened; the cell is then
    // left unwritten.
    if (!running()) {
        Operator().MessageBox({StdStr(2244), {}, MsgButtons::Ok, MsgIcon::Warning, 0});
        return;
    }
    // The answer for whoever waits on the cell: 1 opened, 2 not opened, which includes the case
    // where no openChainedFile is set.
    if (cell) cell->store(opened ? 1 : 2);
}

bool CDlgMsg::eventFilter(QObject* watched, QEvent* event)
{
    // A tool tip event means the pointer is resting on the button. It is still passed on, so the
    // tip appears along with the prompt.
    if (event->type() == QEvent::ToolTip)
        if (FramePrompts* prompts = FramePromptsOf(this)) {
            prompts->ShowPrompt(PromptOfString(watched->objectName().toInt()));
            tracking_ = true;
        }
    return QWidget::eventFilter(watched, event);
}

bool CDlgMsg::event(QEvent* event)
{
    if (event->type() == frame_msg::kWindowSettings) {
        // The first restore: the idle text names the machine ("Settings"/"Desc").
        auto* settings = static_cast<WindowSettingsEvent*>(event);
        if (!settings->Save() && firstRestore_ && settings->Profile()) {
            // Cleared even when no description is stored, so later restores never change the idle
            // text. A "Desc" of "Mill" gives "Mill - Message Window".
            firstRestore_ = false;
            const std::string desc = settings->Profile()->GetProfileString("Settings", "Desc", "");
            if (!desc.empty()) message_->SetIdleText(QString::fromStdString(desc) + " - Message Window");
        }
        return true;
    }
    if (event->type() == frame_msg::kIdleNotify) {
        // The prompt goes when the pointer has left the bar's buttons.
        if (tracking_) {
            QWidget* under = childAt(mapFromGlobal(QCursor::pos()));
            if (!under || !under->isVisible()) {
                tracking_ = false;
                if (FramePrompts* prompts = FramePromptsOf(this)) prompts->RestorePrompt();
            }
        }
        return true;
    }
    return QWidget::event(event);
}

void CDlgMsg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape stand for Continue and Stop only while a pause is on show; otherwise they
    // pass on like any other key.
    if (timer_.isActive() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        TryContinue();
        return;
    }
    if (timer_.isActive() && event->key() == Qt::Key_Escape) {
        EndPause(false);
        return;
    }
    QWidget::keyPressEvent(event);
}
