#include "preview/BandCutters.h"

#include <algorithm>
#include <bit>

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

BandCutters::BandCutters(HeightField& field, int threads)
    : field_(field), count_(std::clamp(threads, 1, kMostThreads)), workers_(static_cast<std::size_t>(count_)) {
  threads_.reserve(static_cast<std::size_t>(count_));
  for (int k = 0; k < count_; ++k) threads_.emplace_back([this, k] { Run(k); });
}

BandCutters::~BandCutters() {
  if (out_) Wait();
  stop_.store(true);
  for (Worker& w : workers_) {
    w.batch.fetch_add(1, std::memory_order_release);
    w.batch.notify_one();
  }
  for (std::thread& t : threads_) t.join();
}

int BandCutters::Automatic() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 0, 4);
}

void BandCutters::Reaching(QueuedCut& cut, int firstBand, int lastBand, CutBatch& batch) const {
  cut.firstBand = static_cast<std::uint16_t>(firstBand), cut.lastBand = static_cast<std::uint16_t>(lastBand);
  if (lastBand - firstBand + 1 >= count_) {
    batch.threads = (count_ >= 32 ? ~0u : (1u << count_) - 1);
    return;
  }
  for (int b = firstBand; b <= lastBand; ++b) batch.threads |= 1u << (b % count_);
}

void BandCutters::Start(CutBatch& batch) {
  batch_.Clear();
  batch_.tools.swap(batch.tools);
  batch_.cuts.swap(batch.cuts);
  std::swap(batch_.threads, batch.threads);
  batch.threads = 0;
  remaining_.store(std::popcount(batch_.threads), std::memory_order_relaxed);
  out_ = true;
  for (int k = 0; k < count_; ++k)
    if (batch_.threads & (1u << k)) {
      Worker& w = workers_[static_cast<std::size_t>(k)];
      w.batch.fetch_add(1, std::memory_order_release);
      w.batch.notify_one();
    }
}

void BandCutters::Wait() {
  for (int left = remaining_.load(std::memory_order_acquire); left != 0;
       left = remaining_.load(std::memory_order_acquire))
    remaining_.wait(left, std::memory_order_acquire);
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
  Worker& worker = workers_[static_cast<std::size_t>(index)];
  std::uint32_t seen = 0;
  for (;;) {
    worker.batch.wait(seen, std::memory_order_acquire);
    seen = worker.batch.load(std::memory_order_acquire);
    if (stop_.load()) return;
    try {
      CutBatchInBands(worker, index);
    } catch (...) {
      // Out of memory for the rectangles: the picture is drawn whole.
      worker.failed = true;
    }
    if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1) remaining_.notify_one();
  }
}

void BandCutters::CutBatchInBands(Worker& worker, int index) {
  const RowBands bands{index, count_};
  for (const QueuedCut& c : batch_.cuts) {
    // The move's first band of this thread, if it reaches one.
    const int first = c.firstBand + ((index - c.firstBand % count_) % count_ + count_) % count_;
    if (first > c.lastBand) continue;
    SweptCut cut(field_, batch_.tools[static_cast<std::size_t>(c.tool)], bands, worker.tally);
    JoinOrAdd(worker.changed, c.plane < 0 ? cut.Line(c.from, c.to) : cut.Arc(c.from, c.to, c.centre, c.plane, c.ccw));
  }
}

}  // namespace preview
