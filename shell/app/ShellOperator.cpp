#include "shell/app/ShellOperator.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QThread>
#include <QTimer>

#include "shell/widgets/CDlgStatus.h"

namespace {

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<ButtonSpec> ButtonsOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return {{QMessageBox::Ok, AnswerOk}};
    case MsgButtons::OkCancel: return {{QMessageBox::Ok, AnswerOk}, {QMessageBox::Cancel, AnswerCancel}};
    case MsgButtons::YesNo: return {{QMessageBox::Yes, AnswerYes}, {QMessageBox::No, AnswerNo}};
    case MsgButtons::YesNoCancel:
        return {{QMessageBox::Yes, AnswerYes}, {QMessageBox::No, AnswerNo}, {QMessageBox::Cancel, AnswerCancel}};
    case MsgButtons::RetryCancel: return {{QMessageBox::Retry, AnswerRetry}, {QMessageBox::Cancel, AnswerCancel}};
    case MsgButtons::AbortRetryIgnore:
        return {{QMessageBox::Abort, AnswerAbort}, {QMessageBox::Retry, AnswerRetry}, {QMessageBox::Ignore, AnswerIgnore}};
    }
    return {{QMessageBox::Ok, AnswerOk}};
}

QMessageBox::Icon QtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// A box asked for without an icon gets the one its buttons and words call for: a question for a choice,
// a warning for a stop that was no normal end, a failure or a refused entry, else a notice.
MsgIcon FittingIcon(const MessageBoxRequest& request)
{
    if (request.icon != MsgIcon::None) return request.icon;
    if (request.buttons == MsgButtons::YesNo || request.buttons == MsgButtons::YesNoCancel) return MsgIcon::Question;
    static const char* const kTrouble[] = {"rror",    "nvalid", "Failed", "failed", "Can't",   "can't",
                                           "Cannot",  "cannot", "Unable", "unable", "Exceeds", "Impact",
                                           "Limit",   "LIMIT",  "Emergency", "Warning", "not ",  "Unknown",
                                           "Missing", "must",   "Lost",   "lost",   "Stop",    "too "};
    // A program that ran to its end, or a stop the operator asked for, is news, not trouble.
    const std::string& text = request.text;
    if (text.rfind("Normal Program Stop", 0) == 0) return MsgIcon::Information;
    if (text == "Operator Requested Stop") return MsgIcon::Information;
    for (const char* word : kTrouble)
        if (text.find(word) != std::string::npos) return MsgIcon::Warning;
    return MsgIcon::Information;
}

// A short text makes a narrow box, and a window manager then cuts the program's title in its title bar
// ("Runwe...ormill"): the box is made as wide as its title and the title bar's buttons need. A message box
// sizes itself from its grid, so the width goes in as a spacer across the grid's last row.
void KeepTitleInView(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    constexpr int kTitleBarButtonsAndIcon = 150;  // icon, minimise, maximise and close, and the frame's edges
    const int width = title.horizontalAdvance(box.windowTitle()) + kTitleBarButtonsAndIcon;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

MsgIcon ShellOperator::IconOf(const MessageBoxRequest& request)
{
    return FittingIcon(request);
}

ShellOperator::ShellOperator(QObject* parent) : QObject(parent)
{
    if (!qApp) return;
    qApp->installEventFilter(this);
    // A key is known to be up only from its release, and a release goes to the window that has the focus
    // then: once the focus moved (the stop box came up, another program was clicked) a release may never
    // come here, so nothing counts as held any more until a key event says it again.
    if (auto* gui = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(gui, &QApplication::focusChanged, this, [this] { ForgetHeldKeys(); });
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive) ForgetHeldKeys();
        });
    }
}

ShellOperator::~ShellOperator()
{
    if (qApp) qApp->removeEventFilter(this);
}

bool ShellOperator::OnUiThread() const
{
    return QThread::currentThread() == thread();
}

template <typename F>
void ShellOperator::Send(F&& call)
{
    if (OnUiThread())
        call();
    else
        QMetaObject::invokeMethod(this, std::forward<F>(call), Qt::BlockingQueuedConnection);
}

template <typename F>
void ShellOperator::Post(F&& call)
{
    QMetaObject::invokeMethod(this, std::forward<F>(call), Qt::QueuedConnection);
}

int ShellOperator::ShowBox(const MessageBoxRequest& request)
{
    if (answerer_) return answerer_(request);
    // Every box carries the program's title (unless it names its own) and a fitting icon.
    QMessageBox box(QtIcon(FittingIcon(request)),
                    request.caption.empty() ? CaptionTitle() : QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), QMessageBox::NoButton, mainWindow_);
    box.setObjectName("OperatorMessageBox");
    if (request.systemModal) {
        // Above every other window, also another program's that has the keyboard, and given the keyboard once
        // it shows: a window manager may keep a new window of a program nobody clicked out of the way. Its title
        // offers no minimise or maximise (where the window manager follows that): its button or its close box end it.
        box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint);
        QTimer::singleShot(0, &box, [&box] {
            box.raise();
            box.activateWindow();
        });
    }
    KeepTitleInView(box);
    const auto buttons = ButtonsOf(request.buttons);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* b = box.addButton(buttons[i].button);
        if (static_cast<int>(i) == request.defaultButton) box.setDefaultButton(b);
    }
    box.exec();
    const auto pressed = box.standardButton(box.clickedButton());
    for (const ButtonSpec& b : buttons)
        if (b.button == pressed) return b.answer;
    // Closed with Esc or the close box: what the box's cancel (or only) button answers.
    if (request.buttons == MsgButtons::Ok) return AnswerOk;
    if (request.buttons == MsgButtons::YesNo) return AnswerNo;
    return AnswerCancel;
}

QString ShellOperator::CaptionTitle() const
{
    if (!title_.isEmpty()) return title_;
    return QCoreApplication::applicationName();
}

int ShellOperator::MessageBox(const MessageBoxRequest& request)
{
    int answer = AnswerNone;
    Send([&] { answer = ShowBox(request); });
    return answer;
}

void ShellOperator::Beep()
{
    Post([] { QApplication::beep(); });
}

void ShellOperator::SendStatusText(const std::string& text)
{
    Send([this, t = QString::fromStdString(text)] { emit statusText(t); });
}

void ShellOperator::PostAtcStations()
{
    Post([this] { emit atcStations(); });
}

void ShellOperator::PostRunStatus(int flags, const std::string* text)
{
    // Every message carries its own copy: a later status text never overwrites one still queued.
    const bool clear = text == nullptr;
    Post([this, flags, clear, t = clear ? QString() : QString::fromStdString(*text)] { emit runStatus(flags, t, clear); });
}

void ShellOperator::SendRunPrompt(const std::string& text)
{
    Send([this, t = QString::fromStdString(text)] { emit runPrompt(t); });
}

void ShellOperator::SendRunEnded()
{
    Send([this] { emit runEnded(); });
}

int ShellOperator::SendChainPresence()
{
    return messageBarPresent_.load() ? kMessageBarPresent : 0;
}

bool ShellOperator::PostChainOpen(const std::string& fileName, std::atomic<int>* resultCell)
{
    if (!messageBarPresent_.load()) return false;
    Post([this, f = QString::fromStdString(fileName), resultCell] { emit chainOpen(f, resultCell); });
    return true;
}

void ShellOperator::SetAtcDialogs(AtcDialogFunction dialog, AtcConfigurationFunction configuration)
{
    atcDialog_ = std::move(dialog);
    atcConfiguration_ = std::move(configuration);
}

int ShellOperator::RunAtcDialog(const AtcDialogRequest& request)
{
    if (!atcDialog_) return IOperator::RunAtcDialog(request);
    int answer = AtcDialogCancel;
    Send([&] { answer = atcDialog_(request); });
    return answer;
}

bool ShellOperator::RunAtcConfiguration(AtcConfiguration& configuration)
{
    if (!atcConfiguration_) return IOperator::RunAtcConfiguration(configuration);
    bool confirmed = false;
    Send([&] { confirmed = atcConfiguration_(configuration); });
    return confirmed;
}

int ShellOperator::CreateProgressDialog(const std::string& message, bool allowCancel)
{
    int id = 0;
    Send([&] {
        auto dialog = std::make_unique<CDlgStatus>(QString::fromStdString(message), allowCancel, mainWindow_);
        dialog->show();
        id = nextDialog_++;
        {
            std::lock_guard lock(stopFlagsLock_);
            stopFlags_[id] = dialog->StopFlag();
        }
        dialogs_[id] = std::move(dialog);
    });
    return id;
}

void ShellOperator::SetProgressPosition(int dialog, int percent)
{
    // Posted: the operation goes on while the bar moves.
    Post([this, dialog, percent] {
        if (auto it = dialogs_.find(dialog); it != dialogs_.end()) it->second->SetPosition(percent);
    });
}

bool ShellOperator::ProgressStopRequested(int dialog)
{
    std::lock_guard lock(stopFlagsLock_);
    const auto it = stopFlags_.find(dialog);
    return it != stopFlags_.end() && it->second->load();
}

void ShellOperator::DestroyProgressDialog(int dialog)
{
    {
        std::lock_guard lock(stopFlagsLock_);
        stopFlags_.erase(dialog);
    }
    Send([&] { dialogs_.erase(dialog); });
}

void ShellOperator::PumpMessages()
{
    if (OnUiThread()) QCoreApplication::processEvents();
}

void ShellOperator::ForgetHeldKeys()
{
    // Ctrl and Alt are asked of the window system as they really are; Space cannot be, so Ctrl+Space waits
    // for its next key event.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    unsigned keys = 0;
    if (held & Qt::ControlModifier) keys |= kKeyCtrl;
    if (held & Qt::AltModifier) keys |= kKeyAlt;
    keys_.store(keys);
}

bool ShellOperator::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowDeactivate) ForgetHeldKeys();
    // Mouse and wheel events carry the modifiers really held: a Ctrl or Alt whose release went elsewhere
    // is let go here.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ||
        type == QEvent::Wheel) {
        const Qt::KeyboardModifiers held = static_cast<QInputEvent*>(event)->modifiers();
        unsigned drop = 0;
        if (!(held & Qt::ControlModifier)) drop |= kKeyCtrl | kKeyCtrlSpace;
        if (!(held & Qt::AltModifier)) drop |= kKeyAlt;
        if (keys_.load() & drop) keys_.fetch_and(~drop);
    }
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        unsigned keys = 0;
        if (key->modifiers() & Qt::ControlModifier) keys |= kKeyCtrl;
        if (key->modifiers() & Qt::AltModifier) keys |= kKeyAlt;
        const bool ctrlSpace = key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier);
        if (ctrlSpace && type != QEvent::KeyRelease) keys |= kKeyCtrlSpace;
        keys_.store(keys);
        // Ctrl+Space is the keyboard Stop: it never reaches the focus window, whichever that is.
        if (ctrlSpace) {
            if (type == QEvent::KeyPress && !key->isAutoRepeat()) emit stopRequested();
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
