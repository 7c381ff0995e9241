#include "preview/BandCutters.h"

#include <algorithm>
#include <bit>

namespace preview {

namespace {

std::uint64_t Area(const CellRect& r) {
  return r.Empty() ? 0 : static_cast<std::uint64_t>(r.i1 - r.i0 + 1) * static_cast<std::uint64_t>(r.j1 - r.j0 + 1);
}

// Consecutive moves mostly lower cells next to each other: one rectangle
// holds them while it spans no more than they do (and a few cells), so that
// the session marks fewer rectangles than moves, and draws no more.
void JoinOrAdd(std::vector<CellRect>& rects, const CellRect& r) {
  if (r.Empty()) return;
  if (!rects.empty()) {
    CellRect joined = rects.back();
    joined.Add(r);
    if (Area(joined) <= Area(rects.back()) + Area(r) + 64) {
      rects.back() = joined;
      return;
    }
  }
  rects.push_back(r);
}

}  // namespace

BandCutters::BandCutters(HeightField& field, int threads)
    : field_(field), count_(std::clamp(threads, 1, kMostThreads)), workers_(static_cast<std::size_t>(count_)) {
  for (Slot& s : slots_) s.outputs.resize(static_cast<std::size_t>(count_));
  threads_.reserve(static_cast<std::size_t>(count_));
  for (int k = 0; k < count_; ++k) threads_.emplace_back([this, k] { Run(k); });
}

BandCutters::~BandCutters() {
  Outcome dropped;
  CollectAll(dropped);
  stop_.store(true);
  for (Worker& w : workers_) {
    // Taken once, so that a thread between its look at stop_ and its sleep
    // hears the word.
    { std::lock_guard<std::mutex> g(w.lock); }
    w.woken.notify_one();
  }
  for (std::thread& t : threads_) t.join();
}

int BandCutters::Automatic() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 0, 4);
}

void BandCutters::Reaching(int firstBand, int lastBand, CutBatch& batch) const {
  batch.bands.push_back(static_cast<std::uint32_t>(firstBand) | static_cast<std::uint32_t>(lastBand) << 16);
  if (lastBand - firstBand + 1 >= count_) {
    batch.threads = count_ >= 32 ? ~0u : (1u << count_) - 1;
    return;
  }
  for (int b = firstBand; b <= lastBand; ++b) batch.threads |= 1u << (b % count_);
}

void BandCutters::Start(CutBatch& batch) {
  const auto index = static_cast<std::uint8_t>(next_ % kSlots);
  Slot& slot = slots_[index];
  slot.batch.Clear();
  slot.batch.tools.swap(batch.tools);
  slot.batch.cuts.swap(batch.cuts);
  slot.batch.bands.swap(batch.bands);
  slot.batch.threads = batch.threads;
  batch.threads = 0;
  slot.remaining.store(std::popcount(slot.batch.threads), std::memory_order_relaxed);
  ++next_;
  for (int k = 0; k < count_; ++k)
    if (slot.batch.threads & (1u << k)) {
      Worker& w = workers_[static_cast<std::size_t>(k)];
      {
        std::lock_guard<std::mutex> g(w.lock);
        w.slots[w.published++ % kSlots] = index;
      }
      w.woken.notify_one();
    }
}

void BandCutters::Gather(Slot& slot, Outcome& outcome) {
  for (Output& o : slot.outputs) {
    outcome.tally.lowered += o.tally.lowered, outcome.tally.visited += o.tally.visited;
    outcome.changed.insert(outcome.changed.end(), o.changed.begin(), o.changed.end());
    outcome.whole = outcome.whole || o.failed;
    o.tally = CutTally(), o.changed.clear(), o.failed = false;
  }
  ++oldest_;
}

bool BandCutters::CollectCut(Outcome& outcome, bool wait) {
  if (Idle()) return false;
  if (wait) {
    const std::atomic<int>& left = slots_[oldest_ % kSlots].remaining;
    std::unique_lock<std::mutex> g(doneLock_);
    done_.wait(g, [&left] { return left.load(std::memory_order_acquire) == 0; });
  }
  while (!Idle() && slots_[oldest_ % kSlots].remaining.load(std::memory_order_acquire) == 0)
    Gather(slots_[oldest_ % kSlots], outcome);
  return true;
}

void BandCutters::CollectAll(Outcome& outcome) {
  while (CollectCut(outcome, true)) {
  }
}

void BandCutters::Run(int index) {
  Worker& worker = workers_[static_cast<std::size_t>(index)];
  std::uint32_t taken = 0;
  for (;;) {
    std::uint32_t published;
    std::array<std::uint8_t, kSlots> slots;
    {
      std::unique_lock<std::mutex> g(worker.lock);
      worker.woken.wait(g, [&] { return stop_.load() || worker.published != taken; });
      if (stop_.load()) return;
      published = worker.published, slots = worker.slots;
    }
    for (; taken != published; ++taken) {
      Slot& slot = slots_[slots[taken % kSlots]];
      Output& output = slot.outputs[static_cast<std::size_t>(index)];
      try {
        Cut(slot.batch, index, output);
      } catch (...) {
        // Out of memory for the rectangles: the picture is drawn whole.
        output.failed = true;
      }
      if (slot.remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard<std::mutex> g(doneLock_);
        done_.notify_one();
      }
    }
  }
}

void BandCutters::Cut(const CutBatch& batch, int index, Output& output) {
  const RowBands bands{index, count_};
  for (std::size_t k = 0; k < batch.cuts.size(); ++k) {
    // The move's first band of this thread, if it reaches one.
    const int firstBand = static_cast<int>(batch.bands[k] & 0xffff), lastBand = static_cast<int>(batch.bands[k] >> 16);
    if (firstBand + ((index - firstBand % count_) % count_ + count_) % count_ > lastBand) continue;
    const QueuedCut& c = batch.cuts[k];
    SweptCut cut(field_, batch.tools[static_cast<std::size_t>(c.tool)], bands, output.tally);
    JoinOrAdd(output.changed, c.plane < 0 ? cut.Line(c.from, c.to) : cut.Arc(c.from, c.to, c.centre, c.plane, c.ccw));
  }
}

}  // namespace preview
