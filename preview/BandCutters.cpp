#include "preview/BandCutters.h"

#include <algorithm>

namespace preview {

namespace {

std::uint64_t Area(const CellRect& r) {
  return r.Empty() ? 0 : static_cast<std::uint64_t>(r.i1 - r.i0 + 1) * static_cast<std::uint64_t>(r.j1 - r.j0 + 1);
}

// Consecutive moves mostly lower cells next to each other: one rectangle
// holds them while it spans little more than they do, so that the session
// marks a few rectangles a batch, not one a move.
void JoinOrAdd(std::vector<CellRect>& rects, const CellRect& r) {
  if (r.Empty()) return;
  if (!rects.empty()) {
    CellRect joined = rects.back();
    joined.Add(r);
    if (Area(joined) <= 2 * (Area(rects.back()) + Area(r)) + 256) {
      rects.back() = joined;
      return;
    }
  }
  rects.push_back(r);
}

}  // namespace

BandCutters::BandCutters(HeightField& field, int threads) : field_(field), count_(std::max(1, threads)) {
  workers_.resize(static_cast<std::size_t>(count_));
  threads_.reserve(static_cast<std::size_t>(count_));
  for (int k = 0; k < count_; ++k) threads_.emplace_back([this, k] { Run(k); });
}

BandCutters::~BandCutters() {
  if (out_) Wait();
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
  }
  started_.notify_all();
  for (std::thread& t : threads_) t.join();
}

int BandCutters::Automatic() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 0, 4);
}

void BandCutters::Start(CutBatch& batch) {
  {
    std::lock_guard<std::mutex> g(lock_);
    batch_.Clear();
    batch_.tools.swap(batch.tools);
    batch_.cuts.swap(batch.cuts);
    remaining_.store(Threads(), std::memory_order_relaxed);
    ++generation_;
  }
  out_ = true;
  started_.notify_all();
}

void BandCutters::Wait() {
  if (Finished()) return;
  std::unique_lock<std::mutex> g(lock_);
  finished_.wait(g, [this] { return Finished(); });
}

void BandCutters::Collect(Outcome& outcome) {
  Wait();
  for (Worker& w : workers_) {
    outcome.tally.lowered += w.tally.lowered, outcome.tally.visited += w.tally.visited;
    outcome.changed.insert(outcome.changed.end(), w.changed.begin(), w.changed.end());
    outcome.whole = outcome.whole || w.failed;
    w.tally = CutTally(), w.changed.clear(), w.failed = false;
  }
  out_ = false;
}

void BandCutters::Run(int index) {
  std::uint64_t seen = 0;
  const RowBands bands{index, Threads()};
  for (;;) {
    {
      std::unique_lock<std::mutex> g(lock_);
      started_.wait(g, [this, seen] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
    }
    Worker& worker = workers_[static_cast<std::size_t>(index)];
    try {
      CutBatchInBands(worker, bands);
    } catch (...) {
      // Out of memory for the rectangles: the picture is drawn whole.
      worker.failed = true;
    }
    if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      std::lock_guard<std::mutex> g(lock_);
      finished_.notify_all();
    }
  }
}

void BandCutters::CutBatchInBands(Worker& worker, RowBands bands) {
  for (const QueuedCut& c : batch_.cuts) {
    SweptCut cut(field_, batch_.tools[static_cast<std::size_t>(c.tool)], bands, worker.tally);
    JoinOrAdd(worker.changed, c.plane < 0 ? cut.Line(c.from, c.to) : cut.Arc(c.from, c.to, c.centre, c.plane, c.ccw));
  }
}

}  // namespace preview
