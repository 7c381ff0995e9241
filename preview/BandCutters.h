#pragma once
// Threads that cut batches of moves into one height field together, each in
// its own bands of rows (HeightField::kBandRows each, dealt out in turn so
// that moves in one corner still spread). Each thread cuts every move of a
// batch that reaches its bands, in order, where it crosses them: a cell's
// height depends only on the moves that touch it, in their order, so the
// field ends cell for cell as one thread cutting the batch would leave it.
//
// One caller (the session, under its lock) hands out a batch, polls or waits
// for it and collects what it did; meanwhile it fills the next one. Only the
// threads whose bands the batch reaches are woken.

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "preview/HeightField.h"
#include "preview/QueuedCut.h"

namespace preview {

class BandCutters {
 public:
  // At most so many threads (one bit each in CutBatch::threads).
  static constexpr int kMostThreads = 16;

  // What a batch did: the cells looked at and lowered, and the rectangles of
  // cells lowered (near ones joined); whole when a thread could not say.
  struct Outcome {
    CutTally tally;
    std::vector<CellRect> changed;
    bool whole = false;
  };

  // Starts the threads (1 to kMostThreads) over the field, which must outlive
  // them and keep its size while a batch is out.
  BandCutters(HeightField& field, int threads);
  // Waits for a batch that is out, then ends the threads.
  ~BandCutters();
  BandCutters(const BandCutters&) = delete;
  BandCutters& operator=(const BandCutters&) = delete;

  int Threads() const { return count_; }
  // Marks the threads whose bands a move over the bands first..last reaches.
  void Reaching(QueuedCut& cut, int firstBand, int lastBand, CutBatch& batch) const;
  // Whether a batch is out (cut or not) and not collected.
  bool Out() const { return out_; }
  // Whether the batch out is cut.
  bool Finished() const { return remaining_.load(std::memory_order_acquire) == 0; }
  // Hands the batch to the threads, leaving an empty one in its place. Only
  // while none is out.
  void Start(CutBatch& batch);
  // Waits until the batch out is cut.
  void Wait();
  // Once the batch is cut: adds what it did to outcome; none is out after.
  void Collect(Outcome& outcome);

  // The cutting threads a session starts: none on one core, else one fewer
  // than the cores, at most four.
  static int Automatic();

 private:
  struct alignas(64) Worker {
    std::atomic<std::uint32_t> batch{0};  // the batches handed to it: its wake-up
    CutTally tally;
    std::vector<CellRect> changed;
    bool failed = false;
  };
  void Run(int index);
  void CutBatchInBands(Worker& worker, int index);

  HeightField& field_;
  const int count_;
  CutBatch batch_;
  std::vector<Worker> workers_;
  std::atomic<bool> stop_{false};
  std::atomic<int> remaining_{0};  // threads still cutting the batch out
  bool out_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace preview
