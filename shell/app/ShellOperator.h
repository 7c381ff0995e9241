#pragma once
// ShellOperator: the core's operator (IOperator) on the user-interface thread. Calls from another thread
// are carried over: "sent" ones wait for the user-interface thread to answer, "posted" ones return at
// once with their texts copied into the queued call. The windows that show the messages connect to the
// signals, which are always emitted on the user-interface thread.
//
// Key state: an application-wide event filter keeps Ctrl, Alt and Ctrl+Space, and turns Ctrl+Space
// into the Stop command wherever the focus is (also inside modal dialogs). Held keys count only while no
// release can have been missed: a move of the focus, a window or the program losing the focus, or a mouse
// event without the modifier lets them go.

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "core/base/IOperator.h"

class QWidget;
class CDlgStatus;

class ShellOperator final : public QObject, public IOperator {
    Q_OBJECT
public:
    explicit ShellOperator(QObject* parent = nullptr);
    ~ShellOperator() override;

    // The window message boxes are shown over; the program's title is their default caption.
    void SetMainWindow(QWidget* window) { mainWindow_ = window; }
    void SetTitle(const QString& title) { title_ = title; }
    // Message boxes are answered by this function instead of a window (tests, scripted start-ups).
    void SetMessageBoxAnswerer(std::function<int(const MessageBoxRequest&)> answerer)
    {
        answerer_ = std::move(answerer);
    }

    int MessageBox(const MessageBoxRequest& request) override;
    // The icon a box is shown with: the one asked for, or for a box asked for without one, the one its buttons
    // and words call for (a question, a warning for trouble, else a notice).
    static MsgIcon IconOf(const MessageBoxRequest& request);
    // The caption of a box that names none: the program's title.
    QString CaptionTitle() const;
    void Beep() override;
    unsigned KeyState() override { return keys_.load(); }
    // Ctrl+Space no longer counts as held until the next key event says so; Ctrl and Alt as they really are.
    void ForgetHeldKeys();

    void SendStatusText(const std::string& text) override;
    void PostAtcStations() override;
    void PostRunStatus(int flags, const std::string* text) override;
    void SendRunPrompt(const std::string& text) override;
    void SendRunEnded() override;
    int SendChainPresence() override;
    bool PostChainOpen(const std::string& fileName, std::atomic<int>* resultCell) override;

    int CreateProgressDialog(const std::string& message, bool allowCancel) override;
    void SetProgressPosition(int dialog, int percent) override;
    bool ProgressStopRequested(int dialog) override;
    void DestroyProgressDialog(int dialog) override;
    void PumpMessages() override;

    // The tool changer's dialogs ("Waiting...", the reference-tool dialogs, "Configure ATC"), shown on the
    // user-interface thread by the functions the program installs; a call from another thread (the run
    // thread's reference-tool step) waits there for the operator's answer. None installed: the core's answer
    // without windows.
    using AtcDialogFunction = std::function<int(const AtcDialogRequest&)>;
    using AtcConfigurationFunction = std::function<bool(AtcConfiguration&)>;
    void SetAtcDialogs(AtcDialogFunction dialog, AtcConfigurationFunction configuration);
    int RunAtcDialog(const AtcDialogRequest& request) override;
    bool RunAtcConfiguration(AtcConfiguration& configuration) override;

    // Answers 1240 with the message bar's presence value while a message bar is connected.
    void SetMessageBarPresent(bool present) { messageBarPresent_ = present; }

signals:
    void statusText(const QString& text);                       // 1230
    void atcStations();                                         // 1235
    void runStatus(int flags, const QString& text, bool clear); // 1237
    void runPrompt(const QString& text);                        // 1238
    void runEnded();                                            // 1239
    // 1241: open the file as the running program, write 1 or 2 into the cell.
    void chainOpen(const QString& fileName, std::atomic<int>* resultCell);
    // Ctrl+Space was pressed somewhere in the program.
    void stopRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OnUiThread() const;
    template <typename F>
    void Send(F&& call);
    template <typename F>
    void Post(F&& call);
    int ShowBox(const MessageBoxRequest& request);

    QPointer<QWidget> mainWindow_;
    QString title_;
    std::function<int(const MessageBoxRequest&)> answerer_;
    AtcDialogFunction atcDialog_;
    AtcConfigurationFunction atcConfiguration_;
    std::atomic<unsigned> keys_{0};
    std::atomic<bool> messageBarPresent_{false};
    int nextDialog_ = 1;
    std::map<int, std::unique_ptr<CDlgStatus>> dialogs_;
    // The dialogs' stop requests, read by the thread of the operation without a round trip (an estimate asks
    // every few lines).
    std::mutex stopFlagsLock_;
    std::map<int, std::shared_ptr<const std::atomic<bool>>> stopFlags_;
};
