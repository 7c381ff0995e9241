/*
 * Polls a button word on a thread of its own and queues what changed. Body sleeps on wake_ while
 * monitoring is off; otherwise it runs Pass at the poll interval until the exit event or quit_
 * ends it. Pass compares the word with last_ and fills the queue that PopAction empties.
 * passMutex_ guards the record and is taken before queueMutex_, which guards the queue and the
 * button state.
 */
#include "core/controllers/CJogMonitor.h"

#include <bit>

#include "platform/NamedEvent.h"

namespace {

// Buttons that only report press and release, in the order their bits are looked at, with the number each
// reports.
struct NonRepeatingButton {
    int bit;
    int value;
};
constexpr NonRepeatingButton kNonRepeating[] = {
    {14, 14}, {15, 15}, {23, 23}, {24, 24}, {16, 16}, {17, 17}, {18, 18}, {19, 19}, {20, 20}, {21, 21}, {22, 22},
};

}  // namespace

CJogMonitor::CJogMonitor(plat::Clock& clock, std::shared_ptr<plat::Event> exitEvent)
    : clock_(clock), exit_(exitEvent ? std::move(exitEvent) : plat::appExitEvent())
{
    // Started in the body, when the events and mutexes the thread uses have been built.
    thread_ = std::thread([this] { Body(); });
}

CJogMonitor::~CJogMonitor()
{
    quit_.set();
    if (thread_.joinable()) thread_.join();
}

int CJogMonitor::SetMonitoring(JogButtonSource* record, bool on)
{
    std::lock_guard lock(passMutex_);
    // Stored even when on is unchanged, so a second call can swap the record while polling goes
    // on. wake_ is a manual event and stays set until switched off, which lets Body loop without
    // blocking on it.
    record_ = record;
    if (monitoring_ == on) return 0;
    monitoring_ = on;
    if (on)
        wake_.set();
    else
        wake_.reset();
    return 1;
}

void CJogMonitor::Body()
{
    for (;;) {
        const int which = plat::Event::waitAny({exit_.get(), &quit_, &wake_}, plat::kInfinite, clock_);
        if (which != 2) return;
        Pass();
        if (plat::Event::waitAny({exit_.get(), &quit_}, kPollInterval, clock_) != plat::kWaitTimeout) return;
    }
}

void CJogMonitor::Pass()
{
    std::lock_guard pass(passMutex_);
    // Tested again under the lock: monitoring may have been switched off after Body's wait
    // returned.
    if (monitoring_ && record_ != nullptr) {
        const std::uint32_t s = record_->JogButtonState();
        const plat::TimePoint now = clock_.now();
        std::lock_guard lock(queueMutex_);
        if (s == last_) {
            if (repeating_ >= 0 && now >= nextRepeat_) {
                Queue(JogRepeat, repeating_);
                // Counted from now, not from the missed moment, so a late pass gives one repeat
                // and no burst.
                nextRepeat_ = now + kRepeatInterval;
            }
        } else {
            const std::uint32_t changed = s ^ last_;
            if (changed & kRepeatMask) {
                if (repeating_ >= 0) {
                    Queue(JogRelease, repeating_);
                    repeating_ = -1;
                }
                // Only the repeatable buttons may become the repeating one.
                const std::uint32_t held = s & kRepeatMask;
                if (held != 0) {
                    // The lowest held button wins. With button 3 held (0x08), pressing 5 gives
                    // 0x28: release 3, then press 3 again. Letting go of 3 leaves 0x20: release 3,
                    // press 5.
                    repeating_ = std::countr_zero(held);
                    Queue(JogPress, repeating_);
                    nextRepeat_ = now + kRepeatInterval;
                }
            }
            std::uint32_t others = changed & ~kRepeatMask;
            for (const NonRepeatingButton& b : kNonRepeating) {
                if (others == 0) break;
                const std::uint32_t bit = 1u << b.bit;
                if (!(others & bit)) continue;
                Queue((s & bit) ? JogPress : JogRelease, b.value);
                others &= ~bit;
            }
            last_ = s;
        }
    }
    passes_.fetch_add(1);
}

void CJogMonitor::Queue(std::int32_t action, std::int32_t button)
{
    queue_.push_back(JogAction{action, button});
}

int CJogMonitor::PopAction(int* button)
{
    std::lock_guard lock(queueMutex_);
    if (queue_.empty()) return 0;
    const JogAction a = queue_.front();
    queue_.pop_front();
    if (button) *button = a.button;
    return a.action;
}

int CJogMonitor::PeekAction(int* button)
{
    std::lock_guard lock(queueMutex_);
    if (queue_.empty()) return 0;
    if (button) *button = queue_.front().button;
    return queue_.front().action;
}

int CJogMonitor::IsJogging()
{
    std::lock_guard lock(queueMutex_);
    return (!queue_.empty() || (last_ & kRepeatMask) != 0) ? 1 : 0;
}

void CJogMonitor::ClearQueue()
{
    std::lock_guard lock(queueMutex_);
    // Drops the records alone; a button still held goes on repeating.
    queue_.clear();
}
