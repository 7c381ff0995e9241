#pragma once
// The lock that serialises the engine's entry points. A replay takes it once
// for every record line, millions of times, nearly always with nobody else
// waiting: taking it is one atomic exchange and giving it back one plain
// store, where a mutex's release is a second locked instruction that waits
// for every store of the line's work to drain first. The price is paid by a
// caller that finds it held (a refresh while a line is taken, a line while a
// refresh copies the stock): it retries a few times, then sleeps in short,
// growing steps until the holder is done, so that a long hold (a refresh
// waiting for the cutting threads) costs it no processor time to speak of.
//
// Meets BasicLockable: std::lock_guard and std::unique_lock take it.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace preview {

class EngineLock {
 public:
  void lock() {
    if (!held_.exchange(true, std::memory_order_acquire)) return;
    WaitAndTake();
  }
  void unlock() { held_.store(false, std::memory_order_release); }

 private:
  void WaitAndTake() {
    // The longest nap is short beside a frame: the line that waits for a
    // refresh's copy of the stock goes on soon after the copy is done.
    auto nap = std::chrono::microseconds(20);
    for (int tries = 0;; ++tries) {
      if (!held_.load(std::memory_order_relaxed) && !held_.exchange(true, std::memory_order_acquire)) return;
      if (tries < 16)
        std::this_thread::yield();
      else
        std::this_thread::sleep_for(nap), nap = std::min(nap * 2, std::chrono::microseconds(200));
    }
  }

  std::atomic<bool> held_{false};
};

}  // namespace preview
