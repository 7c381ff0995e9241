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

// Cuts in the order they came, and the tools they name.
struct CutBatch {
  std::vector<ToolShape> tools;
  std::vector<QueuedCut> cuts;

  bool Empty() const { return cuts.empty(); }
  void Clear() {
    tools.clear();
    cuts.clear();
  }
};

}  // namespace preview
