#include "core/engine/RunListeners.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <vector>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/engine/MotionNodePool.h"

namespace {

struct ListenerState {
    std::mutex lock;
    std::vector<RunListener> list{MessageBarListener};
    bool firstTimeGiven = false;
    RunListener verifyWindow = nullptr;
    VerifyWindowFollows verifyFollows = VerifyWindowFollows::VerifyRuns;
    RunListener programView = nullptr;
};

// Grows with every change of the list (under its lock). Constant-initialised, so the run thread reads it
// without the function-local static's guard.
std::atomic<uint64_t> g_listGeneration{0};

// A thread's copy of the list. Plain data, so that the thread_local needs no guard or destructor on each use;
// a list longer than this (none is) is copied for every call instead.
constexpr size_t kCopiedListeners = 16;
struct ListenerCopy {
    RunListener list[kCopiedListeners];
    size_t count;
    uint64_t generation;
};
thread_local ListenerCopy t_listenerCopy{{}, 0, ~uint64_t{0}};

ListenerState& State()
{
    static ListenerState state;
    return state;
}

// The message bar's side: a message is on show; the next new block arms its clear.
std::atomic<bool> g_messageShown{false};
std::atomic<bool> g_clearArmed{false};

void NoListener(MachineContext*, int, const std::string*) {}

}  // namespace

void AddRunListener(RunListener listener)
{
    if (!listener) return;
    std::lock_guard<std::mutex> guard(State().lock);
    State().list.push_back(listener);
    g_listGeneration.fetch_add(1);
}

namespace {

// This thread's copy of the list, taken anew where the list changed since; null for a list too long to copy,
// which is then handed to longList.
const ListenerCopy* ThreadListeners(std::vector<RunListener>& longList)
{
    ListenerCopy& copy = t_listenerCopy;
    if (g_listGeneration.load(std::memory_order_acquire) == copy.generation) return &copy;
    ListenerState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.list.size() > kCopiedListeners) {
        longList = state.list;
        return nullptr;
    }
    std::copy(state.list.begin(), state.list.end(), copy.list);
    copy.count = state.list.size();
    copy.generation = g_listGeneration.load(std::memory_order_relaxed);
    return &copy;
}

}  // namespace

void NotifyRunListeners(MachineContext* context, int event, const std::string* text)
{
    // The run thread tells of every block it starts: each thread keeps its own copy of the list and takes a new
    // one only when the list changed, so a block costs neither a lock nor an allocation.
    std::vector<RunListener> longList;
    if (const ListenerCopy* copy = ThreadListeners(longList)) {
        for (size_t i = 0; i < copy->count; ++i) copy->list[i](context, event, text);
        return;
    }
    for (RunListener listener : longList) listener(context, event, text);
}

bool RunListenersSettleAfterTwoBlocks()
{
    std::vector<RunListener> longList;
    const ListenerCopy* copy = ThreadListeners(longList);
    if (!copy) return false;
    for (size_t i = 0; i < copy->count; ++i)
        if (copy->list[i] != MessageBarListener && copy->list[i] != NoListener) return false;
    return true;
}

void SetUpRunListeners(MachineContext* context)
{
    ListenerState& state = State();
    bool first = false;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.list.clear();
        state.list.push_back(MessageBarListener);
        const bool verifying = (context->flags.load() & (kFlagVerify | kFlagVerifyWhileRunning)) != 0;
        if (state.verifyWindow && (verifying || state.verifyFollows == VerifyWindowFollows::EveryRun))
            state.list.push_back(state.verifyWindow);
        state.list.push_back(state.programView ? state.programView : NoListener);
        g_listGeneration.fetch_add(1);
        first = !state.firstTimeGiven;
        state.firstTimeGiven = true;
    }
    if (first) NotifyRunListeners(context, kRunFirstTime);
    NotifyRunListeners(context, kRunBegins);
}

void SetVerifyWindowListener(RunListener listener, VerifyWindowFollows follows)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().verifyWindow = listener;
    State().verifyFollows = follows;
}

void SetProgramViewListener(RunListener listener)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().programView = listener;
}

void ResetRunListeners()
{
    ListenerState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.list = {MessageBarListener};
    g_listGeneration.fetch_add(1);
    state.firstTimeGiven = false;
    state.verifyWindow = nullptr;
    state.verifyFollows = VerifyWindowFollows::VerifyRuns;
    state.programView = nullptr;
    g_messageShown.store(false);
    g_clearArmed.store(false);
}

void MessageBarListener(MachineContext* context, int event, const std::string* text)
{
    switch (event & 0xFF) {
    case kRunBegins:
        g_messageShown.store(false);
        g_clearArmed.store(false);
        break;
    case kRunMessage: {
        if (!text || text->empty()) {
            PostStatusText(nullptr, event >> 8);
            g_messageShown.store(false);
            g_clearArmed.store(false);
            break;
        }
        std::string shown;
        shown.reserve(text->size());
        int beeps = 0;
        for (size_t i = 0; i < text->size(); ++i) {
            const char c = (*text)[i];
            if (c == '~') {
                shown += '\n';
            } else if (c == '\\' && i + 1 < text->size() && (*text)[i + 1] == 'b') {
                ++beeps;
                ++i;
            } else {
                shown += c;
            }
        }
        PostStatusText(shown.c_str(), event >> 8);
        for (int i = 0; i < beeps; ++i) Operator().Beep();
        g_messageShown.store(true);
        g_clearArmed.store(false);
        break;
    }
    case kRunNewBlock:
        if (!g_messageShown.load()) break;
        // The block the run ends at (the program's end code, a block that fails) leaves the program's last message
        // on show beside the stop text.
        if (context && context->currentNode && context->currentNode->stopCode) break;
        if (!g_clearArmed.exchange(true)) break;
        if (context && (context->flags.load() & kFlagMessageShown)) break;  // the message is to stay
        PostStatusText(nullptr, 0);
        g_messageShown.store(false);
        g_clearArmed.store(false);
        break;
    default: break;
    }
}

void SendRunMessage(MachineContext* context, const std::string& text, int flags)
{
    NotifyRunListeners(context, kRunMessage | (flags << 8), &text);
}

void PostStatusText(const char* text, int flags)
{
    if (!text) {
        Operator().PostRunStatus(flags, nullptr);
        return;
    }
    const std::string copy(text);
    Operator().PostRunStatus(flags, &copy);
}

void SendPromptText(const std::string& text) { Operator().SendRunPrompt(text); }

void ShowPausedPrompt() { SendPromptText("Program Paused"); }
