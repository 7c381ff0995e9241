#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "preview/EngineLock.h"

namespace {

// Threads taking turns at a plain counter lose no count (and the thread
// checker sees the counter ordered by the lock).
TEST(EngineLock, KeepsThreadsApart) {
  preview::EngineLock lock;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int k = 0; k < 20000; ++k) {
        std::lock_guard<preview::EngineLock> g(lock);
        ++counter;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
}

// A caller that finds the lock held for long (a refresh waiting for the
// cutting threads) gets it once it is given back, and not before.
TEST(EngineLock, AWaiterGetsInWhenALongHoldEnds) {
  preview::EngineLock lock;
  std::atomic<bool> holding{false}, released{false}, entered{false};
  std::thread holder([&] {
    std::lock_guard<preview::EngineLock> g(lock);
    holding = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    released = true;
  });
  while (!holding) std::this_thread::yield();
  {
    std::unique_lock<preview::EngineLock> g(lock);
    EXPECT_TRUE(released);
    entered = true;
  }
  holder.join();
  EXPECT_TRUE(entered);
}

}  // namespace
