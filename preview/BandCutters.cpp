#include "preview/BandCutters.h"

#include <system_error>

#include <algorithm>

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
    : field_(field), count_(std::clamp(threads, 1, kMostThreads)) {
  threads_.reserve(static_cast<std::size_t>(count_));
  try {
    for (int k = 0; k < count_; ++k) threads_.emplace_back([this] { Run(); });
  } catch (...) {
    // The system would start no more threads: those started end before the
    // error leaves, so that none is left running on a cutter that is gone.
    {
      std::lock_guard<std::mutex> g(lock_);
      stop_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
    throw;
  }
}

std::unique_ptr<BandCutters> BandCutters::Start(HeightField& field, int threads) {
  try {
    return std::make_unique<BandCutters>(field, threads);
  } catch (const std::system_error&) {
    return nullptr;
  }
}

BandCutters::~BandCutters() {
  Outcome dropped;
  CollectAll(dropped);
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

int BandCutters::Automatic() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 0, 4);
}

void BandCutters::Reaching(int firstBand, int lastBand, CutBatch& batch) const {
  batch.bands.push_back(static_cast<std::uint32_t>(firstBand) | static_cast<std::uint32_t>(lastBand) << 16);
  if (batch.reached.size() <= static_cast<std::size_t>(lastBand)) batch.reached.resize(static_cast<std::size_t>(lastBand) + 1);
  // Nearly every move stays in one band: a store, not a fill.
  batch.reached[static_cast<std::size_t>(firstBand)] = 1;
  if (lastBand > firstBand)
    std::fill(batch.reached.begin() + firstBand + 1, batch.reached.begin() + lastBand + 1, std::uint8_t{1});
}

void BandCutters::Start(CutBatch& batch) {
  const std::uint64_t number = next_;
  Slot& slot = slots_[number % kSlots];
  // The slot is the caller's until the batch is published below. Its room
  // comes first: out of memory there, the batch stays the caller's, whole.
  const std::size_t bands = static_cast<std::size_t>(field_.Bands());
  if (slot.outputs.size() < bands) slot.outputs.resize(bands);
  if (number == oldest_ && bands_.size() != bands) {
    // No band is being cut while no batch is out: the field's size may have
    // changed since.
    std::lock_guard<std::mutex> g(lock_);
    bands_.assign(bands, Band());
  }
  slot.batch.Clear();
  slot.batch.tools.swap(batch.tools);
  slot.batch.cuts.swap(batch.cuts);
  slot.batch.bands.swap(batch.bands);
  slot.batch.reached.swap(batch.reached);
  ++next_;
  int reached = 0, woken = 0;
  {
    std::lock_guard<std::mutex> g(lock_);
    for (std::size_t b = 0; b < slot.batch.reached.size() && b < bands; ++b) {
      if (!slot.batch.reached[b]) continue;
      Band& band = bands_[b];
      const bool nowReady = band.head == band.tail && !band.cutting;
      ready_ += nowReady;
      woken += nowReady;
      band.waiting[band.tail++ % kSlots] = number;
      ++reached;
    }
    slot.remaining.store(reached, std::memory_order_relaxed);
  }
  for (int k = 0; k < std::min(woken, count_); ++k) work_.notify_one();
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
  const auto cut = [this] { return slots_[oldest_ % kSlots].remaining.load(std::memory_order_acquire) == 0; };
  if (wait && !cut()) {
    std::unique_lock<std::mutex> g(lock_);
    done_.wait(g, cut);
  }
  while (!Idle() && cut()) Gather(slots_[oldest_ % kSlots], outcome);
  return true;
}

void BandCutters::CollectAll(Outcome& outcome) {
  while (CollectCut(outcome, true)) {
  }
}

int BandCutters::Choose(int last) const {
  int best = -1;
  std::uint64_t oldest = 0;
  for (std::size_t b = 0; b < bands_.size(); ++b) {
    const Band& band = bands_[b];
    if (band.cutting || band.head == band.tail) continue;
    const std::uint64_t first = band.waiting[band.head % kSlots];
    if (best < 0 || first < oldest || (first == oldest && static_cast<int>(b) == last))
      best = static_cast<int>(b), oldest = first;
  }
  return best;
}

void BandCutters::Run() {
  int last = -1;
  std::unique_lock<std::mutex> g(lock_);
  for (;;) {
    work_.wait(g, [this] { return stop_ || ready_ > 0; });
    if (stop_) return;
    const int b = Choose(last);
    Band& band = bands_[static_cast<std::size_t>(b)];
    band.cutting = true;
    --ready_;
    const std::uint64_t number = band.waiting[band.head % kSlots];
    Slot& slot = slots_[number % kSlots];
    Output& output = slot.outputs[static_cast<std::size_t>(b)];
    g.unlock();
    try {
      Cut(slot.batch, b, output);
    } catch (...) {
      // Out of memory for the rectangles: the picture is drawn whole.
      output.failed = true;
    }
    g.lock();
    last = b;
    ++band.head;
    band.cutting = false;
    ready_ += band.head != band.tail;
    if (slot.remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) done_.notify_one();
  }
}

void BandCutters::Cut(const CutBatch& batch, int band, Output& output) {
  const RowBands bands{band, band};
  for (std::size_t k = 0; k < batch.cuts.size(); ++k) {
    const int firstBand = static_cast<int>(batch.bands[k] & 0xffff), lastBand = static_cast<int>(batch.bands[k] >> 16);
    if (band < firstBand || band > lastBand) continue;
    const QueuedCut& c = batch.cuts[k];
    SweptCut cut(field_, batch.tools[static_cast<std::size_t>(c.tool)], bands, output.tally);
    JoinOrAdd(output.changed, c.plane < 0 ? cut.Line(c.from, c.to) : cut.Arc(c.from, c.to, c.centre, c.plane, c.ccw));
  }
}

}  // namespace preview
