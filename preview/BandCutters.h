#pragma once
// Threads that cut batches of moves into one height field together, a band
// of rows (HeightField::kBandRows) at a time. A band's cells change only by
// the moves that reach them, in their order, so each band takes the batches
// one after the other while different bands go on side by side: the field
// ends cell for cell as one thread cutting the batches would leave it.
//
// The bands are not dealt out for good: a thread that is done with a band's
// batch takes, of the bands waiting and not being cut, the one furthest
// behind (its own again where that is as far behind, for its cells are in
// that thread's caches). A program that cuts in a few bands for a while, or a
// thread held up by a busy machine, leaves no thread idle while work waits.
//
// One caller (the session, under its lock) hands out batches, up to kSlots at
// a time, and collects what they did, oldest first.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "preview/HeightField.h"
#include "preview/QueuedCut.h"

namespace preview {

class BandCutters {
 public:
  static constexpr int kMostThreads = 16;
  static constexpr int kSlots = 8;  // batches out at most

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
  // Notes the bands first..last of the move last put into the batch.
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
  // Cutters with their threads started, or none when the system would start
  // no thread (the caller then cuts on its own thread).
  static std::unique_ptr<BandCutters> Start(HeightField& field, int threads);

 private:
  struct alignas(64) Output {
    CutTally tally;
    std::vector<CellRect> changed;
    bool failed = false;
  };
  struct Slot {
    CutBatch batch;
    // Bands still to cut it: written under lock_, read by the caller without
    // it (a look at a batch that is not done yet must not wait for the threads).
    std::atomic<int> remaining{0};
    std::vector<Output> outputs;  // a band's each
  };
  // A band's batches waiting, oldest first, and whether a thread cuts it.
  struct Band {
    std::array<std::uint64_t, kSlots> waiting{};  // batch numbers, by position % kSlots
    std::uint32_t head = 0, tail = 0;
    bool cutting = false;
  };
  void Run();
  // The band a thread that last cut `last` takes next, or -1 (under lock_).
  int Choose(int last) const;
  void Cut(const CutBatch& batch, int band, Output& output);
  void Gather(Slot& slot, Outcome& outcome);

  HeightField& field_;
  const int count_;
  std::array<Slot, kSlots> slots_;
  std::uint64_t next_ = 0, oldest_ = 0;  // batches handed out, collected (caller's own)
  // Waits sleep on condition variables (no spinning: a busy machine needs
  // its cores for the caller).
  std::mutex lock_;
  std::condition_variable work_;  // a band has a batch waiting, or stop
  std::condition_variable done_;  // a batch is cut
  std::vector<Band> bands_;       // sized while no batch is out
  int ready_ = 0;                 // bands waiting and not being cut
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace preview
