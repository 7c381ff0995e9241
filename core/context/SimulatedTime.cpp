/*
 * Runs periodic work on a virtual clock from whichever thread calls Pass. Pass picks the earliest
 * entry due, moves the clock to it and runs the work with mutex_ released, so the work may itself
 * call Join. The list keeps an entry's address steady meanwhile, and Leave waits for a running
 * entry before erasing it.
 */
#include "core/context/SimulatedTime.h"

#include <algorithm>

SimulatedTime::SimulatedTime(plat::VirtualClock& clock) : clock_(clock) {}

int SimulatedTime::Join(Work work, plat::Duration firstDue)
{
    std::lock_guard lock(mutex_);
    Entry entry;
    entry.handle = nextHandle_++;
    entry.work = std::move(work);
    entry.due = plat::deadlineAfter(clock_.now(), firstDue);
    entries_.push_back(std::move(entry));
    return entries_.back().handle;
}

void SimulatedTime::Leave(int handle)
{
    std::unique_lock lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(), [handle](const Entry& e) { return e.handle == handle; });
    if (it == entries_.end()) return;
    // Set before the wait, so that Pass cannot pick the entry again. Work must not leave its own
    // handle: it would wait for itself.
    it->leaving = true;
    finished_.wait(lock, [&] { return !it->running; });
    entries_.erase(it);
}

void SimulatedTime::Pass(plat::Duration d)
{
    const plat::TimePoint end = plat::deadlineAfter(clock_.now(), d);
    for (;;) {
        std::unique_lock lock(mutex_);
        Entry* next = nullptr;
        for (Entry& e : entries_)
            if (!e.leaving && !e.running && e.due <= end && (!next || e.due < next->due)) next = &e;
        if (!next) break;
        next->running = true;
        const plat::TimePoint due = next->due;
        lock.unlock();
        if (clock_.now() < due) clock_.advanceTo(due);
        const plat::Duration again = next->work();
        lock.lock();
        next->running = false;
        // At least one clock tick: work returning zero would otherwise stay due at the same moment
        // and Pass would never end.
        next->due = plat::deadlineAfter(clock_.now(), std::max(again, plat::Duration(1)));
        finished_.notify_all();
    }
    if (clock_.now() < end) clock_.advanceTo(end);
}

void SimulatedTime::PassToNextDue(plat::Duration d)
{
    plat::TimePoint end = plat::deadlineAfter(clock_.now(), d);
    {
        std::lock_guard lock(mutex_);
        for (const Entry& e : entries_)
            if (!e.leaving && !e.running) end = std::min(end, e.due);
    }
    Pass(end > clock_.now() ? end - clock_.now() : plat::Duration::zero());
}
