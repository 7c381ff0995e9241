/*
 * Shows the operator panel, turns its button clicks into option flags, a machine halt or main
 * window commands, and mirrors the machine's state on lamps and knobs. The constructor places the
 * controls from a mill or a lathe table and routes the picture buttons to OnCommand by id. The
 * lamps keep no state of their own that decides anything: UpdateIndicators derives them from the
 * context's flags, after construction, after a command and at each idle notice. CPanelBar creates
 * the panel and docks it.
 */
#include "dialogs/operating/CDlgPanel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <span>

#include "core/context/MachineContext.h"
#include "dialogs/common/OperatorPictures.h"
#include "dialogs/operating/CRotaryWnd.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"
#include "shell/base/FrameMessages.h"
#include "shell/base/ShellStrings.h"
#include "shell/widgets/CODCheckBox.h"

namespace {

constexpr std::uint32_t kOverridesLocked = 0x100;  // "ExtraFlags": the knobs cannot be turned

// One picture button: the id that OnCommand receives and the numbers of its pictures. A zero in
// selected means the button has no picture for a lit state.
struct PanelButton {
    int id;
    int up, down, selected;
    // Only the top left corner is used when the button is placed.
    QRect place;
};
constexpr PanelButton kPanelButtons[] = {
    {CDlgPanel::kOptSkip, 239, 238, 237, {6, 110, 60, 25}},    {CDlgPanel::kOptStop, 231, 232, 233, {70, 110, 60, 25}},
    {CDlgPanel::kSingleStep, 236, 235, 234, {134, 110, 60, 25}}, {CDlgPanel::kCycleStart, 244, 248, 249, {6, 151, 60, 36}},
    {CDlgPanel::kFeedHold, 149, 150, 151, {70, 151, 60, 36}},  {CDlgPanel::kStop, 246, 145, 0, {134, 151, 60, 36}},
};
// The lathes' strip: the options stacked beside the knobs, the program keys two by two.
constexpr PanelButton kLathePanelButtons[] = {
    {CDlgPanel::kOptSkip, 239, 238, 237, {204, 18, 60, 25}},
    {CDlgPanel::kOptStop, 231, 232, 233, {204, 48, 60, 25}},
    {CDlgPanel::kSingleStep, 236, 235, 234, {204, 78, 60, 25}},
    {CDlgPanel::kCycleStart, 244, 248, 249, {275, 18, 60, 36}},
    {CDlgPanel::kFeedHold, 149, 150, 151, {337, 18, 60, 36}},
    {CDlgPanel::kStop, 246, 145, 0, {275, 64, 60, 36}},
};

// The texts the face carries (shown only where the face is drawn at another scale).
struct PanelText {
    int id;
    const char* text;
    QRect place;
};
constexpr PanelText kPanelTexts[] = {
    {1547, "FEED %", {8, 4, 86, 12}},
    {1548, "SPINDLE %", {106, 4, 86, 12}},
    {1549, "OPTIONS", {6, 100, 80, 11}},
    {1550, "PROGRAM", {6, 141, 80, 11}},
};
constexpr PanelText kLathePanelTexts[] = {
    {1547, "FEED %", {8, 4, 86, 12}},
    {1548, "SPINDLE %", {106, 4, 86, 12}},
    {1549, "OPTIONS", {203, 4, 62, 11}},
    {1550, "PROGRAM", {274, 4, 80, 11}},
};

// The run options the lamps show, by button.
std::uint32_t OptionFlag(int id)
{
    switch (id) {
    case CDlgPanel::kOptSkip: return kFlagOptionalSkip;
    case CDlgPanel::kOptStop: return kFlagOptionalStop;
    case CDlgPanel::kSingleStep: return kFlagSingleStep;
    // Zero matches no bit, so an id that is not a run option tests as off.
    default: return 0;
    }
}

int Percent(double factor)
{
    return static_cast<int>(factor * 100 + 0.5);
}

// A knob with its step-button and number-box placeholders (captions "-5" and "5"), in the column at x.
template <class Knob>
Knob* PlaceKnob(QWidget* panel, int x, int knobId, int minusId, int boxId, int plusId)
{
    // All positions are offsets from x, so a whole column moves with one number. With x = 15 the
    // minus button starts at 15, the box at 37 and the plus button at 67, ending 72 pixels from
    // the column's start; the knob sits above them at 19.
    auto* minus = new QPushButton("-5", panel);
    minus->setObjectName(QString::number(minusId));
    minus->setGeometry(x, 77, 20, 18);
    auto* box = new QLineEdit(panel);
    box->setObjectName(QString::number(boxId));
    box->setGeometry(x + 22, 77, 28, 18);
    auto* plus = new QPushButton("5", panel);
    plus->setObjectName(QString::number(plusId));
    plus->setGeometry(x + 52, 77, 20, 18);
    auto* knob = new Knob(panel);
    knob->setObjectName(QString::number(knobId));
    // The knob is given its partners by id, so the box and both buttons are created and named
    // before this call.
    knob->Attach(panel, boxId, minusId, plusId, 162);
    knob->move(x + 4, 13);
    return knob;
}

}  // namespace

CDlgPanel::CDlgPanel(MachineContext* context, CMainFrame* frame, QWidget* parent, bool lathe)
    : CScenicDialog(175, parent), context_(context), frame_(frame)
{
    setObjectName("175");
    SetBackground(lathe ? kLathePanelFace : kPanelFace);
    LoadBackground();
    feed_ = PlaceKnob<CFeedrateRotary>(this, 15, kFeedKnob, 1061, 1081, 1077);
    spindle_ = PlaceKnob<CSpindleRotary>(this, 113, kSpindleKnob, 1083, 1086, 1084);
    if (context_ && (context_->extraFlags.load() & kOverridesLocked)) {
        feed_->SetEnabledLook(false);
        spindle_->SetEnabledLook(false);
    }
    // Spans let one loop serve either table.
    const std::span<const PanelButton> buttons = lathe ? std::span(kLathePanelButtons) : std::span(kPanelButtons);
    for (const PanelButton& b : buttons) {
        auto* button = new CODCheckBox(this);
        button->SubclassCheckBox(b.id, this, OperatorPicture(b.up), OperatorPicture(b.down),
                                 b.selected ? OperatorPicture(b.selected) : QPixmap(), CODCheckBox::kTransparent);
        button->move(b.place.topLeft());
        connect(button, &CODCheckBox::command, this, &CDlgPanel::OnCommand);
    }
    auto* dryRun = new QPushButton("Dry Run", this);
    dryRun->setObjectName(QString::number(kDryRun));
    dryRun->setGeometry(lathe ? QRect(337, 72, 60, 22) : QRect(6, 189, 60, 20));
    connect(dryRun, &QPushButton::clicked, this, [this] { OnCommand(kDryRun); });
    // The face carries these texts; where it is drawn at another scale they are shown over it.
    const bool faceTexts = !lathe && AtStandardScale(this);
    const std::span<const PanelText> texts = lathe ? std::span(kLathePanelTexts) : std::span(kPanelTexts);
    for (const PanelText& t : texts) {
        auto* label = new QLabel(QString::fromLatin1(t.text), this);
        label->setObjectName(QString::number(t.id));
        label->setGeometry(t.place);
        label->setStyleSheet("QLabel { background: #26303a; color: #cfd8e0; font-weight: bold; font-size: 9px; }");
        label->setVisible(!faceTexts);
        texts_.append(label);
    }
    // Gives the lamps and knobs their first state without waiting for an idle notice. It must come
    // after the knobs and buttons exist, because it uses both knob pointers unchecked.
    UpdateIndicators();
}

// Finds a button by its id as object name, among the panel's direct children only, so a widget
// nested deeper with the same number cannot match. The result is null when there is none, which is
// why callers test it.
CODCheckBox* CDlgPanel::Button(int id) const
{
    return findChild<CODCheckBox*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CDlgPanel::UpdateIndicators()
{
    if (!context_) return;
    // The flags are read once, so all lamps of a pass show the same moment.
    const std::uint32_t flags = context_->flags.load();
    const bool running = flags & kFlagRunning;
    // A pause counts only while a program runs. An ordinary pause lights Cycle Start alone, as the
    // key that goes on; a pause with the feed hold flag lights Feed Hold as well.
    const bool paused = running && (flags & kFlagPaused);
    if (auto* b = Button(kCycleStart)) b->SetCheckState(paused);
    if (auto* b = Button(kFeedHold)) b->SetCheckState(paused && (flags & kFlagFeedhold));
    for (int id : {kSingleStep, kOptStop, kOptSkip})
        if (auto* b = Button(id)) b->SetCheckState(flags & OptionFlag(id));
    feed_->SetValue(Percent(context_->feedOverride.load()));
    spindle_->SetValue(Percent(context_->spindleOverride.load()));
    const bool locked = context_->extraFlags.load() & kOverridesLocked;
    feed_->SetEnabledLook(!locked);
    spindle_->SetEnabledLook(!locked);
}

void CDlgPanel::OnCommand(int id)
{
    if (!context_) return;
    const std::uint32_t flags = context_->flags.load();
    const bool running = flags & kFlagRunning;
    switch (id) {
    case kOptSkip:
    case kOptStop:
    // Toggles the option: a flag that was set when the command arrived is cleared, and a clear one
    // is set.
    case kSingleStep: SetMachineFlags(context_, OptionFlag(id), (flags & OptionFlag(id)) ? 0 : 1); break;
    case kStop:
        // The stop code is stored before the halt, so it is already in place when the machine
        // halts.
        context_->stopCode.store(2);
        HaltMachine(context_);
        break;
    case kCycleStart:
        // While a program runs, the key goes to the message bar to continue and does not launch
        // another run.
        if (running) {
            if (frame_ && frame_->MessageBar()) frame_->MessageBar()->ContinueFromPause();
        } else if (frame_) {
            // Shift is read from the keyboard state when the command is handled, because the
            // command carries only an id.
            const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
            frame_->Commands().Execute(shift ? cmd::Verify : cmd::RunContinue);
        }
        break;
    case kFeedHold:
        // With no program running, Feed Hold does nothing.
        if (running && frame_) {
            // A verification only on the screen pauses; a run of the machine holds its feed, or pauses where the
            // machine has no feed hold of its own (the button is never dead while a program runs).
            if ((flags & kFlagVerify) || !frame_->Commands().Execute(cmd::Feedhold))
                frame_->Commands().Execute(cmd::Pause);
        }
        break;
    default: break;
    }
    // Refreshes at once, so a lamp follows the flag that was really set and need not wait for the
    // next idle notice.
    UpdateIndicators();
}

int CDlgPanel::GetToolTipText(QWidget* tool, QString& text)
{
    const int id = tool == this ? 32864 : tool->objectName().toInt();
    text = id ? Str(static_cast<std::uint32_t>(id)) : QString();
    if (text.isEmpty()) text = "???";
    return 1;
}

bool CDlgPanel::event(QEvent* e)
{
    // Both frame notices are consumed here, while other events go on to the base class. The cast
    // below is valid because the event type has been checked first.
    if (e->type() == frame_msg::kIdleNotify) {
        UpdateIndicators();
        OnIdleNotify();
        return true;
    }
    if (e->type() == frame_msg::kShowNotice) {
        OnShowNotify(static_cast<ShowNoticeEvent*>(e)->Shown());
        return true;
    }
    return CScenicDialog::event(e);
}

void CDlgPanel::contextMenuEvent(QContextMenuEvent* event)
{
    if (!bar_) return;
    // The menu belongs to this function: exec returns once it is closed, and the pointer then
    // deletes it.
    std::unique_ptr<QMenu> menu(bar_->MakeContextMenu(this));
    menu->exec(event->globalPos());
}

CPanelBar::CPanelBar(QMainWindow* frame) : CDockFloat(Str(2173), frame)
{
    SetHideId(32869);
}

bool CPanelBar::CreatePanel(MachineContext* context, CMainFrame* frame, bool lathe)
{
    // The panel starts without a parent, so if docking fails nothing else is relied on to delete
    // it. It is then deleted here and the pointer cleared, so Panel() returns null and not a
    // dangling pointer.
    panel_ = new CDlgPanel(context, frame, nullptr, lathe);
    panel_->SetBar(this);
    if (!Create(panel_, 59404)) {
        delete panel_;
        panel_ = nullptr;
        return false;
    }
    return true;
}
