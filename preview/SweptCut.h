#pragma once
// Cuts the path a tool sweeps through the stock: every cell whose centre the
// tool passes over sinks to the lowest height the tool's underside reaches
// there anywhere along the move. Straight moves and arcs in the XY plane at
// one height are cut exactly; helices and arcs in the ZX and YZ planes as
// straight pieces that stray from the arc by at most a quarter of a cell.
//
// A cut visits only the tiles of cells that its tool can reach lower than
// they stand, so its cost follows the swept area that still changes.

#include <array>

#include "preview/HeightField.h"
#include "preview/ToolShape.h"

namespace preview {

using Point3 = std::array<double, 3>;

// The bands of rows (HeightField::kBandRows each) a cut may change: first to
// last. The default takes them all.
struct RowBands {
  int first = 0;
  int last = 1 << 30;
  bool All() const { return first <= 0 && last >= (1 << 30); }
};

class SweptCut {
 public:
  // Cuts over the whole field, counted in the field's totals at once.
  SweptCut(HeightField& field, const ToolShape& tool) : field_(field), tool_(tool), tally_(&ownTally_) {}
  // Cuts confined to bands, counted in tally (the field's totals are left to
  // the caller): threads cutting different bands of one field never write
  // the same cell or maximum.
  SweptCut(HeightField& field, const ToolShape& tool, RowBands bands, CutTally& tally)
      : field_(field), tool_(tool), bands_(bands), tally_(&tally) {}

  // The tool's tip from one point to another. The cells that changed.
  CellRect Line(const Point3& from, const Point3& to);
  // An arc from one point to another about the centre, in the plane 0 XY, 1
  // ZX, 2 YZ, counter-clockwise about the plane's normal (+Z, +Y, +X) when ccw.
  // An end that is the start makes a full circle; the axis out of the plane
  // moves evenly with the angle.
  CellRect Arc(const Point3& from, const Point3& to, const Point3& centre, int plane, bool ccw);

 private:
  CellRect CutLine(const Point3& from, const Point3& to);
  template <class Move>
  CellRect Cut(const Move& move);
  template <class Move>
  void CutRows(const Move& move, const CellRect& cells, CellRect& changed);
  // Adds what the cut did to the field's totals when it keeps no tally of its own.
  CellRect Counted(const CellRect& changed);

  HeightField& field_;
  const ToolShape& tool_;
  RowBands bands_;
  CutTally ownTally_;
  CutTally* tally_;
};

}  // namespace preview
