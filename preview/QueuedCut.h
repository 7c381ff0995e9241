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
  std::uint16_t firstBand = 0, lastBand = 0;  // the bands of rows it may lower cells in
};

// Cuts in the order they came, the tools they name, and the bands they reach.
struct CutBatch {
  std::vector<ToolShape> tools;
  std::vector<QueuedCut> cuts;
  std::uint32_t threads = 0;  // bit k: the k-th of the cutting threads has bands here

  bool Empty() const { return cuts.empty(); }
  void Clear() {
    tools.clear();
    cuts.clear();
    threads = 0;
  }
};

}  // namespace preview
