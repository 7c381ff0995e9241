#pragma once
// IOperator: everything the core asks of the operator. The shell implements it on its user-interface thread;
// tests install RecordingOperator (core/testing/RecordingOperator.h). Calls may come from any core thread:
// "sent" calls wait for the user-interface thread (never the other way round), "posted" ones return at once
// and the texts they carry are copies owned by the message. With no operator installed a null one answers
// (default buttons, no windows), so the engine runs headless.

#include <array>
#include <atomic>
#include <functional>
#include <string>

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Information, Warning, Error, Question };

// Answers of a message box (the numbers the callers compare with).
enum MsgAnswer : int {
    AnswerNone = 0, AnswerOk = 1, AnswerCancel = 2, AnswerAbort = 3, AnswerRetry = 4, AnswerIgnore = 5,
    AnswerYes = 6, AnswerNo = 7,
};

struct MessageBoxRequest {
    std::string text;                    // line breaks as '\n'
    std::string caption;                 // empty: the program's title
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    int defaultButton = 0;               // index of the default button, from the left
    bool systemModal = false;            // in front of every window on the screen, not only the program's
};

// The private window messages, by their numbers.
enum PrivateMessage : int {
    MsgStatusText = 1230,      // any thread -> main frame, sent: status bar text
    MsgAtcStations = 1235,     // tool changer -> main frame, posted: refresh the station buttons
    MsgRunStatus = 1237,       // run engine -> message bar, posted: status text with its flags (none clears)
    MsgRunPrompt = 1238,       // run engine -> message bar, sent: prompt or pause text
    MsgRunEnded = 1239,        // run thread -> message bar, sent: the run ended
    MsgChainPresence = 1240,   // run engine -> message bar, sent: answers kMessageBarPresent
    MsgChainOpen = 1241,       // run engine -> message bar, posted: open a chained program
};
constexpr int kMessageBarPresent = 53731;

// Keys the core reads (KeyState bits).
constexpr unsigned kKeyCtrlSpace = 0x1;  // Ctrl+Space held: stop the run
constexpr unsigned kKeyCtrl = 0x2;
constexpr unsigned kKeyAlt = 0x4;

// The tool changer's dialogs ("Waiting...", the two reference-tool dialogs). The dialog polls its state
// about every 100 ms on the thread that shows it, while the asking thread waits for the answer.
enum class AtcDialogKind { Wait, ReferenceAction, ReferenceContinue };
struct AtcDialogState {
    bool done = false;             // Wait: the condition came (the dialog ends with Continue)
    bool continueEnabled = false;  // reference dialogs: "C&ontinue" can be pressed
    bool pressContinue = false;    // reference dialogs: the machine presses "C&ontinue" itself
};
struct AtcDialogRequest {
    AtcDialogKind kind = AtcDialogKind::Wait;
    std::string caption;
    std::string text;
    std::function<AtcDialogState()> poll;
};
enum AtcDialogResult : int { AtcDialogContinue = 1, AtcDialogCancel = 2 };

// "Configure ATC": the tool in each station (0 none) and the station whose tool is in the spindle
// (-1: none, the tool plug is in use).
struct AtcConfiguration {
    std::array<int, 4> stationTools{};
    int inUse = -1;
    bool operator==(const AtcConfiguration&) const = default;
};

class IOperator {
public:
    virtual ~IOperator() = default;

    // Modal message box; returns the MsgAnswer of the button pressed.
    virtual int MessageBox(const MessageBoxRequest& request) = 0;
    virtual void Beep() = 0;
    virtual unsigned KeyState() = 0;

    virtual void SendStatusText(const std::string& text) = 0;                  // 1230
    virtual void PostAtcStations() = 0;                                        // 1235
    virtual void PostRunStatus(int flags, const std::string* text) = 0;        // 1237; null text clears
    virtual void SendRunPrompt(const std::string& text) = 0;                   // 1238
    virtual void SendRunEnded() = 0;                                           // 1239
    virtual int SendChainPresence() = 0;                                       // 1240; 0 when no message bar
    // 1241: the message bar opens the file as the running program and writes 1 (opened) or 2 (failed) into
    // the cell, which the caller keeps alive. False when it could not be posted.
    virtual bool PostChainOpen(const std::string& fileName, std::atomic<int>* resultCell) = 0;

    // The progress dialog that ProgressTracker shows (user-interface thread). Create returns an id, 0 when
    // the dialog could not be made; the dialog's stop button (and Esc) only set its stop-requested flag.
    virtual int CreateProgressDialog(const std::string& message, bool allowCancel) = 0;
    virtual void SetProgressPosition(int dialog, int percent) = 0;
    virtual bool ProgressStopRequested(int dialog) = 0;
    virtual void DestroyProgressDialog(int dialog) = 0;
    // Lets the user-interface thread's pending messages through while a long operation keeps it.
    virtual void PumpMessages() = 0;

    // The tool changer's dialogs, modal; without an operator they poll once and answer from that
    // (Continue only when the condition holds or the machine presses it; Cancel otherwise).
    virtual int RunAtcDialog(const AtcDialogRequest& request);
    // Shows the configuration; true on OK, with the operator's answer written into it.
    virtual bool RunAtcConfiguration(AtcConfiguration& configuration);
};

// The answer of a box's default button (what a box without an operator answers).
int DefaultAnswer(const MessageBoxRequest& request);

// A box with the text and the buttons (OK alone by default); the operator\'s answer.
int ShowOperatorMessage(const char* text, MsgButtons buttons = MsgButtons::Ok);

// The installed operator (never null); SetOperator(nullptr) puts the null operator back.
IOperator& Operator();
void SetOperator(IOperator* op);
