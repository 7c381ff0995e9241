#pragma once
// A cut waiting for the cutting threads: a straight move or an arc of the
// tool's tip, with the tool it is cut with, and the batches they go in.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "preview/SweptCut.h"
#include "preview/ToolShape.h"

namespace preview {

struct QueuedCut {
  Point3 from{};
  Point3 to{};
  Point3 centre{};         // an arc's centre
  int tool = 0;            // the batch's tool it is cut with
  std::int8_t plane = -1;  // -1 a straight move, else the arc's plane (see SweptCut::Arc)
  bool ccw = false;        // an arc's direction
};

// A hint that the bytes `ahead` past `end` will be written soon. Reckoned as a number: near a batch's end the
// place lies past its room, where the hint is merely wasted (a prefetch never faults).
inline void ReadyAt(const void* end, std::size_t ahead) {
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(end) + ahead), 1);
}

// Cuts in the order they came, the tools they name, and the bands they reach.
struct CutBatch {
  std::vector<ToolShape> tools;
  std::vector<QueuedCut> cuts;
  // A cut's first band of rows it may lower cells in, and its last << 16: by
  // themselves, so that a band's thread looks only at the cuts in its band.
  std::vector<std::uint32_t> bands;
  std::vector<std::uint8_t> reached;  // 1 for each band some cut reaches, by band

  bool Empty() const { return cuts.empty(); }
  // Asks for the room a few cuts past the last to be made ready for writing. The room last held a batch that a
  // cutting thread read: a store into one of its lines waits for the line to come back from that thread's cache,
  // and every later store of the reading thread (its next record line too) waits behind it. Asked for ahead, the
  // line is back before the cut that fills it comes.
  void ReadyAhead() const {
    ReadyAt(cuts.data() + cuts.size(), 8 * sizeof(QueuedCut));
    ReadyAt(bands.data() + bands.size(), 32 * sizeof(std::uint32_t));
  }
  void Clear() {
    tools.clear();
    cuts.clear();
    bands.clear();
    reached.clear();
  }
};

}  // namespace preview
