/*
 * Routes the core's requests to whichever operator is installed, through one atomic pointer that
 * starts at a built-in null operator. That one shows nothing, answers message boxes through
 * DefaultAnswer and reports failure or absence elsewhere, so callers need no null check. The
 * installed operator is not owned here and must outlive every call made through Operator().
 */
#include "core/base/IOperator.h"

namespace {

// Answers without windows: every box takes its default button.
class NullOperator final : public IOperator {
public:
    int MessageBox(const MessageBoxRequest& request) override { return DefaultAnswer(request); }
    void Beep() override {}
    unsigned KeyState() override { return 0; }
    void SendStatusText(const std::string&) override {}
    void PostAtcStations() override {}
    void PostRunStatus(int, const std::string*) override {}
    void SendRunPrompt(const std::string&) override {}
    void SendRunEnded() override {}
    int SendChainPresence() override { return 0; }
    bool PostChainOpen(const std::string&, std::atomic<int>*) override { return false; }
    int CreateProgressDialog(const std::string&, bool) override { return 0; }
    void SetProgressPosition(int, int) override {}
    bool ProgressStopRequested(int) override { return false; }
    void DestroyProgressDialog(int) override {}
    void PumpMessages() override {}
};

NullOperator gNullOperator;
std::atomic<IOperator*> gOperator{&gNullOperator};

}  // namespace

// Polls once and does not wait. An enabled Continue button is not enough for the reference
// dialogs: only pressContinue counts, and a request without a poll function is cancelled.
int IOperator::RunAtcDialog(const AtcDialogRequest& request)
{
    if (!request.poll) return AtcDialogCancel;
    const AtcDialogState state = request.poll();
    const bool go = request.kind == AtcDialogKind::Wait ? state.done : state.pressContinue;
    return go ? AtcDialogContinue : AtcDialogCancel;
}

bool IOperator::RunAtcConfiguration(AtcConfiguration&) { return false; }

int DefaultAnswer(const MessageBoxRequest& request)
{
    // Buttons from the left, per MsgButtons.
    static constexpr int kAnswers[][3] = {
        {AnswerOk, AnswerOk, AnswerOk},
        {AnswerOk, AnswerCancel, AnswerCancel},
        {AnswerYes, AnswerNo, AnswerNo},
        {AnswerYes, AnswerNo, AnswerCancel},
        {AnswerRetry, AnswerCancel, AnswerCancel},
        {AnswerAbort, AnswerRetry, AnswerIgnore},
    };
    // An index outside 0 .. 2 falls back to the leftmost button. The table's rows must keep the
    // order of MsgButtons: YesNoCancel with default 2 reads row 3 and answers AnswerCancel.
    int index = request.defaultButton >= 0 && request.defaultButton < 3 ? request.defaultButton : 0;
    return kAnswers[static_cast<int>(request.buttons)][index];
}

IOperator& Operator() { return *gOperator.load(std::memory_order_acquire); }

// The release store pairs with the acquire load in Operator(), so a thread that sees the new
// pointer also sees the object fully set up.
void SetOperator(IOperator* op) { gOperator.store(op ? op : &gNullOperator, std::memory_order_release); }

int ShowOperatorMessage(const char* text, MsgButtons buttons)
{
    MessageBoxRequest request;
    request.text = text;
    request.buttons = buttons;
    return Operator().MessageBox(request);
}
