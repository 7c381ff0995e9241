#pragma once
// Run listeners: functions that follow a run (the message bar, the verification window, the program's view) and
// the texts of a run on their way to the message bar.
//
// Events: 0 the first time ever, 1 a run begins, 2 a new block started, 3 the run ended, 5 a message (its text
// handed along, the message flags in bits 8 and up of the event). Estimates and line lists tell the listeners
// nothing. The list is set up again at the start of every other run; listeners run on the thread that tells them
// (the user-interface thread for 0, 1 and 3, the run thread for 2 and 5).
//
// The message-bar listener turns each "~" of a message into a line break and each backslash-b into one beep, and
// clears the message at the second new-block event after it, unless the message is to stay (flag 0x10000000); the
// block the run ends at (which the listeners hear of too, so that the program's view marks its line) clears none.
// Every text goes to the operator as a copy of its own.

#include <string>

struct MachineContext;

enum RunEvent : int {
    kRunFirstTime = 0,
    kRunBegins = 1,
    kRunNewBlock = 2,
    kRunEnded = 3,
    kRunMessage = 5,
};

using RunListener = void (*)(MachineContext* context, int event, const std::string* text);

void AddRunListener(RunListener listener);
void NotifyRunListeners(MachineContext* context, int event, const std::string* text = nullptr);
// Whether the listeners this thread would tell now are only ones that a row of new blocks leaves as the first two
// of the row left them: the message bar (the first arms its clear, the second clears) and the empty one. A caller
// starting blocks by the thousand (an arc's segments) may then tell them of the first two only; any other
// listener (the trace, the verification window, the program view, a module's) hears of every block.
bool RunListenersSettleAfterTwoBlocks();
// The list a run starts with: the message bar's, the verification window's, and the program view's. The mills'
// verification window follows a run when it verifies or verifies while running (flags 0x2000800); the lathes'
// follows every run and verification. The first time every listener gets event 0; then event 1.
void SetUpRunListeners(MachineContext* context);
// The listeners other layers bring (null: none). Which runs the verification window follows:
enum class VerifyWindowFollows { VerifyRuns, EveryRun };
void SetVerifyWindowListener(RunListener listener, VerifyWindowFollows follows = VerifyWindowFollows::VerifyRuns);
void SetProgramViewListener(RunListener listener);
// Back to the list of a new process (the message bar's alone, no first-time event given yet); for tests.
void ResetRunListeners();

void MessageBarListener(MachineContext* context, int event, const std::string* text);

// Tells the listeners a message with its flags (event 5); an empty text clears it.
void SendRunMessage(MachineContext* context, const std::string& text, int flags = 0);
// The status text of the message bar (1237); null clears it.
void PostStatusText(const char* text, int flags = 0);
// The prompt of the message bar (1238).
void SendPromptText(const std::string& text);
// "Program Paused" as the prompt.
void ShowPausedPrompt();
