#include "platform/Event.h"

#include <algorithm>
#include <mutex>

namespace plat {

namespace {
// One lock for every event: a wait for any of several events checks and registers on all of
// them as one step. Events change rarely, so the shared lock costs nothing that matters.
std::mutex& eventLock()
{
    static std::mutex m;
    return m;
}
}  // namespace

Event::Event(Reset reset, bool initiallySet) : reset_(reset), signalled_(initiallySet) {}

Event::~Event() = default;

void Event::set()
{
    std::lock_guard g(eventLock());
    signalled_ = true;
    wakeWaiters();
}

void Event::reset()
{
    std::lock_guard g(eventLock());
    signalled_ = false;
}

bool Event::isSet() const
{
    std::lock_guard g(eventLock());
    return signalled_;
}

void Event::wakeWaiters()
{
    // Even for auto reset every waiter is woken: a waiter of several events may be satisfied
    // by another one and leave this signal for the next. The first to run consumes it.
    for (Waiter* w : waiters_)
        w->cv.notify_one();
}

bool Event::wait(Duration timeout, Clock& clock)
{
    Event* self = this;
    return waitAny(std::span<Event* const>(&self, 1), timeout, clock) == 0;
}

int Event::waitAny(std::initializer_list<Event*> events, Duration timeout, Clock& clock)
{
    return waitAny(std::span<Event* const>(events.begin(), events.size()), timeout, clock);
}

int Event::waitAny(std::span<Event* const> events, Duration timeout, Clock& clock)
{
    std::unique_lock lock(eventLock());
    const TimePoint deadline = deadlineAfter(clock.now(), timeout);
    Waiter self;
    bool registered = false;
    bool timedOut = false;
    auto unregister = [&] {
        if (!registered)
            return;
        for (Event* e : events)
            std::erase(e->waiters_, &self);
    };
    for (;;) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            Event* e = events[i];
            if (e->signalled_) {
                if (e->reset_ == Reset::Auto)
                    e->signalled_ = false;
                unregister();
                return static_cast<int>(i);
            }
        }
        if (timedOut || events.empty()) {
            unregister();
            return kWaitTimeout;
        }
        if (!registered) {
            for (Event* e : events)
                e->waiters_.push_back(&self);
            registered = true;
        }
        timedOut = !clock.waitUntil(lock, self.cv, deadline);
    }
}

}  // namespace plat
