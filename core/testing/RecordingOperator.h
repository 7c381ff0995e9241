#pragma once
// RecordingOperator: the operator of tests. It records every call (thread-safe), answers message boxes from a
// script (else with the default button), and lets a test set the key state, the progress dialog's stop
// button and whether the dialog can be created. Install it with ScopedOperator.

#include "core/base/IOperator.h"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class RecordingOperator : public IOperator {
public:
    struct Call {
        int message = 0;           // a PrivateMessage number, or 0 for the calls below
        std::string what;          // "box", "beep", "create", "position", "destroy", "pump", or the message's name
        std::string text;          // the text carried (message box text, status, prompt, file name)
        int value = 0;             // flags, percentage, dialog id, answer
    };

    // --- what a test sets ---
    void QueueAnswer(int answer) { Locked([&] { answers_.push_back(answer); }); }
    void SetKeyState(unsigned keys) { Locked([&] { keys_ = keys; }); }
    void SetDialogCreationFails(bool fails) { Locked([&] { createFails_ = fails; }); }
    void PressProgressStop() { Locked([&] { stopRequested_ = true; }); }
    void SetChainPresence(int answer) { Locked([&] { presence_ = answer; }); }
    // The next tool-changer dialog: Continue polls until the dialog may go on (at most maxPolls polls,
    // then it is cancelled); Cancel ends it at once. Unscripted dialogs go on like Continue.
    void QueueAtcDialog(int answer, int maxPolls = 100)
    {
        Locked([&] { atcDialogs_.push_back({answer, maxPolls}); });
    }
    // Runs before every poll of a tool-changer dialog (the poll's number from 0), outside the lock.
    void OnAtcPoll(std::function<void(int poll)> f) { Locked([&] { onAtcPoll_ = std::move(f); }); }
    // The answer of the next "Configure ATC" (none queued: Cancel).
    void QueueAtcConfiguration(AtcConfiguration answer)
    {
        Locked([&] { configurations_.push_back(answer); });
    }

    // --- what a test reads ---
    std::vector<Call> Calls() const { return Locked([&] { return calls_; }); }
    std::vector<MessageBoxRequest> Boxes() const { return Locked([&] { return boxes_; }); }
    std::vector<Call> CallsOf(const std::string& what) const
    {
        return Locked([&] {
            std::vector<Call> out;
            for (const Call& c : calls_)
                if (c.what == what) out.push_back(c);
            return out;
        });
    }
    bool DialogShown() const { return Locked([&] { return dialogOpen_; }); }
    // The state a tool-changer dialog's last poll gave.
    AtcDialogState LastAtcDialogState() const { return Locked([&] { return lastAtcState_; }); }
    // What each "Configure ATC" was shown with.
    std::vector<AtcConfiguration> ConfigurationsShown() const { return Locked([&] { return shown_; }); }

    // --- IOperator ---
    int MessageBox(const MessageBoxRequest& request) override
    {
        return Locked([&] {
            int answer = DefaultAnswer(request);
            if (!answers_.empty()) {
                answer = answers_.front();
                answers_.pop_front();
            }
            boxes_.push_back(request);
            calls_.push_back({0, "box", request.text, answer});
            return answer;
        });
    }
    void Beep() override { Record(0, "beep", {}, 0); }
    unsigned KeyState() override { return Locked([&] { return keys_; }); }
    void SendStatusText(const std::string& text) override { Record(MsgStatusText, "status", text, 0); }
    void PostAtcStations() override { Record(MsgAtcStations, "atc", {}, 0); }
    void PostRunStatus(int flags, const std::string* text) override
    {
        Record(MsgRunStatus, text ? "run-status" : "run-status-clear", text ? *text : std::string(), flags);
    }
    void SendRunPrompt(const std::string& text) override { Record(MsgRunPrompt, "prompt", text, 0); }
    void SendRunEnded() override { Record(MsgRunEnded, "run-ended", {}, 0); }
    int SendChainPresence() override
    {
        Record(MsgChainPresence, "chain-presence", {}, 0);
        return Locked([&] { return presence_; });
    }
    bool PostChainOpen(const std::string& fileName, std::atomic<int>* resultCell) override
    {
        Record(MsgChainOpen, "chain-open", fileName, 0);
        return Locked([&] {
            chainCell_ = resultCell;
            return true;
        });
    }
    int CreateProgressDialog(const std::string& message, bool allowCancel) override
    {
        return Locked([&] {
            int id = createFails_ ? 0 : ++lastDialog_;
            calls_.push_back({0, "create", message, allowCancel ? 1 : 0});
            if (id) {
                dialogOpen_ = true;
                stopRequested_ = false;
            }
            return id;
        });
    }
    void SetProgressPosition(int, int percent) override { Record(0, "position", {}, percent); }
    bool ProgressStopRequested(int) override { return Locked([&] { return stopRequested_; }); }
    void DestroyProgressDialog(int dialog) override
    {
        Record(0, "destroy", {}, dialog);
        Locked([&] { dialogOpen_ = false; });
    }
    void PumpMessages() override { Record(0, "pump", {}, 0); }

    // Records "atc-dialog" with the dialog's text and, as value, the polls it took (negative: cancelled).
    int RunAtcDialog(const AtcDialogRequest& request) override
    {
        auto [script, onPoll] = Locked([&] {
            AtcScript next{AtcDialogContinue, 100};
            if (!atcDialogs_.empty()) {
                next = atcDialogs_.front();
                atcDialogs_.pop_front();
            }
            return std::make_pair(next, onAtcPoll_);
        });
        int polls = 0;
        int result = AtcDialogCancel;
        while (script.answer == AtcDialogContinue && request.poll && polls < script.maxPolls) {
            if (onPoll) onPoll(polls);
            const AtcDialogState state = request.poll();
            Locked([&] { lastAtcState_ = state; });
            ++polls;
            const bool go = request.kind == AtcDialogKind::Wait ? state.done
                                                                : state.pressContinue || state.continueEnabled;
            if (go) {
                result = AtcDialogContinue;
                break;
            }
        }
        Record(0, "atc-dialog", request.text, result == AtcDialogContinue ? polls : -polls - 1);
        return result;
    }
    bool RunAtcConfiguration(AtcConfiguration& configuration) override
    {
        return Locked([&] {
            shown_.push_back(configuration);
            calls_.push_back({0, "atc-configure", {}, configuration.inUse});
            if (configurations_.empty()) return false;
            configuration = configurations_.front();
            configurations_.pop_front();
            return true;
        });
    }

    // The cell of the last chain request (the test plays the message bar).
    std::atomic<int>* ChainCell() const { return Locked([&] { return chainCell_; }); }

private:
    template <class F>
    auto Locked(F f) const -> decltype(f())
    {
        std::lock_guard lock(mutex_);
        return f();
    }
    void Record(int message, const char* what, std::string text, int value)
    {
        Locked([&] { calls_.push_back({message, what, std::move(text), value}); });
    }

    struct AtcScript {
        int answer;
        int maxPolls;
    };

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::deque<AtcScript> atcDialogs_;
    std::function<void(int)> onAtcPoll_;
    std::deque<AtcConfiguration> configurations_;
    std::vector<AtcConfiguration> shown_;
    AtcDialogState lastAtcState_;
    std::vector<MessageBoxRequest> boxes_;
    std::deque<int> answers_;
    unsigned keys_ = 0;
    bool createFails_ = false;
    bool stopRequested_ = false;
    bool dialogOpen_ = false;
    int lastDialog_ = 0;
    int presence_ = kMessageBarPresent;
    std::atomic<int>* chainCell_ = nullptr;
};

// Installs an operator for the life of a scope.
class ScopedOperator {
public:
    explicit ScopedOperator(IOperator& op) { SetOperator(&op); }
    ~ScopedOperator() { SetOperator(nullptr); }
    ScopedOperator(const ScopedOperator&) = delete;
    ScopedOperator& operator=(const ScopedOperator&) = delete;
};
