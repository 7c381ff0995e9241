#pragma once
// The turning verification's data-ready signal: a manual-reset event that the recording hooks set after each
// record and the playback thread waits on, reset when the playback has taken every record (or is paused). The
// run thread of a verification without a machine waits for the playback after each move; it is woken by the
// playback instead of looking every millisecond.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/Event.h"

class TurnDataReady {
 public:
  // Only a reset event is set through its lock: while records wait, setting it again costs nothing.
  void Set() {
    if (!set_.load(std::memory_order_relaxed) && !set_.exchange(true)) event_.set();
  }
  // The event first: a Set meanwhile then leaves the event set (one wake-up more), never the flag set over a
  // reset event (a playback asleep while a run waits for it). A Set lost in between is caught by the playback,
  // which looks at the length once more after it reset the event.
  void Reset() {
    event_.reset();
    set_.store(false);
    Nudge();
  }
  // Without taking the events' lock.
  bool IsSet() const { return set_.load(); }
  plat::Event& Event() { return event_; }

  // Waits until the event is reset or enough() holds, or until giveUp() holds (asked again at every nudge and
  // every 50 ms); true unless it gave up.
  bool WaitUntilPlayed(const std::function<bool()>& giveUp, const std::function<bool()>& enough = {}) {
    std::unique_lock<std::mutex> g(lock_);
    waiters_.fetch_add(1);
    bool played = true;
    while (set_.load() && !(enough && enough())) {
      if (giveUp && giveUp()) {
        played = false;
        break;
      }
      woken_.wait_for(g, std::chrono::milliseconds(50));
    }
    waiters_.fetch_sub(1);
    return played;
  }
  bool Waiting() const { return waiters_.load(std::memory_order_relaxed) > 0; }
  // Wakes the waiters so that they look again (nothing when none waits).
  void Nudge() {
    if (waiters_.load() == 0) return;
    std::lock_guard<std::mutex> g(lock_);
    woken_.notify_all();
  }

 private:
  plat::Event event_{plat::Event::Reset::Manual};
  alignas(64) std::atomic<bool> set_{false};
  alignas(64) std::atomic<int> waiters_{0};
  std::mutex lock_;
  std::condition_variable woken_;
};
