/*
 * Fills a tool bar with buttons for a machine's configured inputs or outputs and keeps their
 * status tips current. Create gives each shown entry a command of the main frame, numbered base
 * plus entry index; the same number later leads from a button back to its entry. A timer started
 * by Create polls the tips, while an event filter on the buttons asks Clickable whether a left
 * click may get through. The two derived bars differ in strip, ids and that answer.
 */
#include "dialogs/operating/CWndIoBar.h"

#include <QAction>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include "core/context/MachineContext.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/ShellStrings.h"

namespace {

constexpr QSize kIoButtonSize(29, 32);
constexpr QSize kIoPictureSize(22, 26);
constexpr int kSimulatedController = 3;

}  // namespace

CWndIoBar::CWndIoBar(CMainFrame* frame, IoStrip strip, int barId, int titleId, int base)
    : CMyToolBar(Str(static_cast<std::uint32_t>(titleId)), frame), frame_(frame), strip_(strip), barId_(barId),
      base_(base), refresh_(new QTimer(this))
{
    setObjectName(QString::number(barId));
    setWindowTitle(Str(static_cast<std::uint32_t>(titleId)));
    setIconSize(kIoPictureSize);
    setAllowedAreas(Qt::AllToolBarAreas);
    setMovable(true);
    // The poll's pace: every 500 ms while a program runs, every second otherwise.
    connect(refresh_, &QTimer::timeout, this, [this] {
        Refresh();
        const bool running = context_ && (context_->flags.load() & kFlagRunning);
        // The pace is chosen after the refresh, so a program that starts is noticed at the next
        // tick, up to a second later.
        refresh_->setInterval(running ? 500 : 1000);
    });
}

bool CWndIoBar::Create(MachineContext* context)
{
    if (!context || !frame_) return false;
    context_ = context;
    // Empties the bar first, so calling Create again rebuilds the buttons instead of adding a
    // second set.
    clear();
    const bool inputs = base_ == kInputsBase;
    const std::size_t count = inputs ? context->inputEntries.size() : context->outputEntries.size();
    for (std::size_t i = 0; i < count; ++i) {
        const int picture = inputs ? context->inputEntries[i].button : context->outputEntries[i].button;
        // A skipped entry still uses up its index: input pictures 4, -1, 7 give commands 39300 and
        // 39302. Clickable depends on this to find the entry again.
        if (picture < 0) continue;
        const int number = inputs ? context->inputEntries[i].number : context->outputEntries[i].number;
        const int id = base_ + static_cast<int>(i);
        const std::string desc = inputs ? GetInputDesc(number) : GetOutputDesc(number);
        QAction* action = frame_->Commands().Add(id, QString::fromStdString(desc));
        action->setIcon(QIcon(IoStripPicture(strip_, picture)));
        addAction(action);
        // The tool button exists only once the action has been added, so its name, size and filter
        // are set afterwards.
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action))) {
            button->setObjectName(QString::number(id));
            button->setFixedSize(kIoButtonSize);
            button->installEventFilter(this);
        }
    }
    frame_->Commands().UpdateAll();
    Refresh();
    refresh_->start(1000);
    return true;
}

QToolButton* CWndIoBar::Button(int command) const
{
    for (QAction* action : actions())
        if (action->data().toInt() == command) return qobject_cast<QToolButton*>(widgetForAction(action));
    return nullptr;
}

std::vector<int> CWndIoBar::Commands() const
{
    std::vector<int> ids;
    for (QAction* action : actions()) ids.push_back(action->data().toInt());
    return ids;
}

void CWndIoBar::Refresh()
{
    for (QAction* action : actions()) {
        const QString prompt = frame_->IoButtonPrompt(action->data().toInt());
        if (action->statusTip() != prompt) action->setStatusTip(prompt);
    }
}

bool CWndIoBar::Clickable(int) const
{
    return true;
}

bool CWndIoBar::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    // Qt sends a double-click in place of the second press, so it has to be blocked as well.
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            auto* button = qobject_cast<QToolButton*>(watched);
            // A button without an action counts as command 0, which gives a negative entry below.
            const int command = button && button->defaultAction() ? button->defaultAction()->data().toInt() : 0;
            // Returning true swallows the event before the button sees it. Command 39301 on the
            // inputs bar asks about entry 1.
            if (!Clickable(command - base_)) return true;
        }
        break;
    default: break;
    }
    return CMyToolBar::eventFilter(watched, event);
}

CWndInputs::CWndInputs(CMainFrame* frame) : CWndIoBar(frame, IoStrip::Inputs, 59399, 2162, kInputsBase) {}

bool CWndInputs::Clickable(int entry) const
{
    // Indicators only; the simulated machine lets the operator switch its E-Stop and shield inputs.
    if (!context_ || context_->controllerType != kSimulatedController) return false;
    // The entry is computed from a command id and may lie outside the list, so it is checked
    // before indexing.
    if (entry < 0 || entry >= static_cast<int>(context_->inputEntries.size())) return false;
    const int input = context_->inputEntries[static_cast<std::size_t>(entry)].number;
    return input == 0 || input == 1;
}

// Keeps the base Clickable, so left clicks go through. Output indexes must stay below 300, since
// 39000 + 300 is the first input command.
CWndOutputs::CWndOutputs(CMainFrame* frame) : CWndIoBar(frame, IoStrip::Outputs, 59398, 2163, kOutputsBase) {}
