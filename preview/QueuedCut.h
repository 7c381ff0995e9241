#pragma once
// A cut waiting for the cutting threads: a straight move or an arc of the
// tool's tip, with the tool it is cut with, and the batches they go in.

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

// Cuts in the order they came, the tools they name, and the bands they reach.
struct CutBatch {
  std::vector<ToolShape> tools;
  std::vector<QueuedCut> cuts;
  // A cut's first band of rows it may lower cells in, and its last << 16: by
  // themselves, so that a band's thread looks only at the cuts in its band.
  std::vector<std::uint32_t> bands;
  std::vector<std::uint8_t> reached;  // 1 for each band some cut reaches, by band

  bool Empty() const { return cuts.empty(); }
  void Clear() {
    tools.clear();
    cuts.clear();
    bands.clear();
    reached.clear();
  }
};

}  // namespace preview
