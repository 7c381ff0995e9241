#pragma once
// Threads that cut batches of moves into one height field together, each in
// its own bands of rows (HeightField::kBandRows each, dealt out in turn so
// that moves in one corner still spread). Each thread cuts every move of a
// batch that reaches its bands, in order, where it crosses them: a cell's
// height depends only on the moves that touch it, in their order, so the
// field ends cell for cell as one thread cutting the batches would leave it.
//
// One caller (the session, under its lock) hands out batches, up to kSlots at
// a time, and collects what they did, oldest first. A thread goes on to its
// next batch without waiting for the others: one held up for a moment (a busy
// machine, a band with more to cut) catches up later while the rest go on.
// Only the threads whose bands a batch reaches are woken for it.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "preview/HeightField.h"
#include "preview/QueuedCut.h"

namespace preview {

class BandCutters {
 public:
  static constexpr int kMostThreads = 16;  // one bit each in CutBatch::threads
  static constexpr int kSlots = 8;         // batches out at most

  // What batches did: the cells looked at and lowered, and the rectangles of
  // cells lowered (near ones joined); whole when a thread could not say.
  struct Outcome {
    CutTally tally;
    std::vector<CellRect> changed;
    bool whole = false;
  };

  // Starts the threads (1 to kMostThreads) over the field, which must outlive
  // them and keep its size while a batch is out.
  BandCutters(HeightField& field, int threads);
  // Waits for the batches out, then ends the threads.
  ~BandCutters();
  BandCutters(const BandCutters&) = delete;
  BandCutters& operator=(const BandCutters&) = delete;

  int Threads() const { return count_; }
  // Notes the bands first..last of the move last put into the batch, and
  // marks the threads they belong to.
  void Reaching(int firstBand, int lastBand, CutBatch& batch) const;
  bool Idle() const { return next_ == oldest_; }
  bool Full() const { return next_ - oldest_ >= kSlots; }
  // Hands the batch to the threads, leaving an empty one in its place. Only
  // while not Full().
  void Start(CutBatch& batch);
  // Adds what the oldest batches did to outcome: those already cut; with
  // wait, also the oldest when none is (false: none was out).
  bool CollectCut(Outcome& outcome, bool wait);
  // Waits for every batch out and adds what they did.
  void CollectAll(Outcome& outcome);

  // The cutting threads a session starts: none on one core, else one fewer
  // than the cores, at most four.
  static int Automatic();

 private:
  struct alignas(64) Output {
    CutTally tally;
    std::vector<CellRect> changed;
    bool failed = false;
  };
  struct Slot {
    CutBatch batch;
    std::atomic<int> remaining{0};  // threads still cutting it
    std::vector<Output> outputs;    // a thread's each
  };
  // Waits sleep on condition variables (no spinning: a busy machine needs
  // its cores for the caller).
  struct alignas(64) Worker {
    std::mutex lock;
    std::condition_variable woken;
    std::uint32_t published = 0;               // batches handed to it
    std::array<std::uint8_t, kSlots> slots{};  // their slots, by published % kSlots
  };
  void Run(int index);
  void Cut(const CutBatch& batch, int index, Output& output);
  void Gather(Slot& slot, Outcome& outcome);

  HeightField& field_;
  const int count_;
  std::array<Slot, kSlots> slots_;
  std::vector<Worker> workers_;
  std::uint64_t next_ = 0, oldest_ = 0;  // batches handed out, collected
  std::atomic<bool> stop_{false};
  std::mutex doneLock_;
  std::condition_variable done_;  // a batch is cut
  std::vector<std::thread> threads_;
};

}  // namespace preview
