#pragma once
// The turning verification's data-ready signal: a manual-reset event that the recording hooks set after each
// record and the playback thread waits on, reset when the playback has taken every record (or is paused). The
// run thread of a verification without a machine waits for that reset after each move; it is woken by it
// instead of looking every millisecond.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/Event.h"

class TurnDataReady {
 public:
  void Set() { event_.set(); }
  void Reset() {
    event_.reset();
    std::lock_guard<std::mutex> g(lock_);
    played_.notify_all();
  }
  bool IsSet() const { return event_.isSet(); }
  plat::Event& Event() { return event_; }

  // Waits until the event is reset, or giveUp() holds (asked again every 50 ms and at every reset); true when
  // it was reset.
  bool WaitUntilPlayed(const std::function<bool()>& giveUp) {
    std::unique_lock<std::mutex> g(lock_);
    while (event_.isSet()) {
      if (giveUp && giveUp()) return false;
      played_.wait_for(g, std::chrono::milliseconds(50));
    }
    return true;
  }
  // Wakes the waiters so that they ask giveUp again.
  void Nudge() {
    std::lock_guard<std::mutex> g(lock_);
    played_.notify_all();
  }

 private:
  plat::Event event_{plat::Event::Reset::Manual};
  std::mutex lock_;
  std::condition_variable played_;
};
