#pragma once
// The stock as a height field: a grid of cells over the stock's footprint,
// each holding the height of the stock's top over the cell's centre, from the
// stock's top (uncut) down to its bottom (cut through). Cuts only lower cells.
//
// A cell is lowered only when the new height lies below it by more than the
// field's tolerance (a twentieth of a cell), so that cutting the same path
// again changes nothing and a pass beside an earlier one does not rework every
// cell of the earlier pass's faint ridges; the cells keep, per tile of 16 x 16, their highest
// height, so that a cut passes by whole tiles its tool cannot reach down to.

#include <cmath>
#include <cstdint>
#include <vector>

#include "preview/Heights.h"

namespace preview {

// Cells i0..i1 by j0..j1 (inclusive); empty while i0 > i1.
struct CellRect {
  int i0 = 0, j0 = 0, i1 = -1, j1 = -1;
  bool Empty() const { return i0 > i1 || j0 > j1; }
  // Inline: a cut adds every cell it lowers.
  void Add(int i, int j) {
    if (Empty()) {
      i0 = i1 = i;
      j0 = j1 = j;
      return;
    }
    i0 = i < i0 ? i : i0, i1 = i > i1 ? i : i1;
    j0 = j < j0 ? j : j0, j1 = j > j1 ? j : j1;
  }
  void Add(const CellRect& r) {
    if (r.Empty()) return;
    Add(r.i0, r.j0);
    Add(r.i1, r.j1);
  }
  bool Contains(const CellRect& r) const { return !Empty() && r.i0 >= i0 && r.i1 <= i1 && r.j0 >= j0 && r.j1 <= j1; }
};

// What cuts did to a field: kept by each cutting thread apart, added to the
// field's totals when its cuts are done.
struct CutTally {
  std::uint64_t lowered = 0;  // cells lowered
  std::uint64_t visited = 0;  // cells looked at
};

class HeightField {
 public:
  static constexpr int kTile = 16;
  static constexpr int kBlock = 8;  // tiles a side of a block

  // A new, uncut stock: lower corner, size (each above 0) and the number of
  // cells along its longer side; the other side gets as many cells as come
  // closest to square ones (at least one). False for a size that is not
  // positive and finite.
  bool Reset(double x0, double y0, double z0, double sizeX, double sizeY, double sizeZ, int cellsAlongLonger);

  int Nx() const { return nx_; }
  int Ny() const { return ny_; }
  double X0() const { return x0_; }
  double Y0() const { return y0_; }
  double CellX() const { return hx_; }
  double CellY() const { return hy_; }
  double Bottom() const { return bottom_; }
  double Top() const { return top_; }
  double SizeX() const { return nx_ * hx_; }
  double SizeY() const { return ny_ * hy_; }
  double Tolerance() const { return tolerance_; }
  double CentreX(int i) const { return x0_ + (i + 0.5) * hx_; }
  double CentreY(int j) const { return y0_ + (j + 0.5) * hy_; }

  float At(int i, int j) const { return h_[Index(i, j)]; }
  // The lowest index of the cells whose centres lie at or above x (y).
  int CellAtOrAboveX(double x) const { return Ceiling((x - x0_) * inverseX_ - 0.5); }
  int CellAtOrAboveY(double y) const { return Ceiling((y - y0_) * inverseY_ - 0.5); }

  int TilesX() const { return tx_; }
  int TilesY() const { return ty_; }
  float TileMax(int ti, int tj) const { return tileMax_[static_cast<std::size_t>(tj) * tx_ + ti]; }
  // The highest cells of the tiles of tile row tj, by tile column.
  const float* TileMaxRow(int tj) const { return &tileMax_[static_cast<std::size_t>(tj) * tx_]; }
  // The highest of the cells of row j within tile column ti.
  float RowMax(int ti, int j) const { return rowMax_[static_cast<std::size_t>(j) * tx_ + ti]; }
  // The highest cell of the blocks of tiles over the cells (a quick look).
  float HighestOver(const CellRect& cells) const;

  // Lowers the cells of one tile (ti, tj) within rect to what bottomAt gives
  // for their centres (held at the stock's bottom), where it is lower by more
  // than the tolerance (counted in tally). rowSpan(y, highest, from, to) narrows a row's cells
  // from..to to those the tool may reach, given the highest of them (false:
  // none). bottomAt(x, y, above) returns a height,
  // or +infinity where the tool does not reach, never below lowest (a cell
  // no higher than that is passed by unasked); it may also return +infinity
  // where the tool stays at or above `above` (the height a cell must be
  // lowered below to change), which spares it working out heights that
  // change nothing. Returns whether a cell changed; changed cells join
  // changed.
  template <class RowSpan, class BottomAt>
  bool CutTile(int ti, int tj, const CellRect& rect, const RowSpan& rowSpan, const BottomAt& bottomAt,
               double lowest, CellRect& changed, CutTally& tally);

  // Takes over the heights of the tiles holding the cells from a field of the
  // same cells (a copy kept for drawing while cuts go on).
  void CopyTilesFrom(const HeightField& from, const CellRect& cells);

  // Volume between the uncut top and the cells (cell area times depth).
  double RemovedVolume() const;
  // Cells lowered or visited by cuts since the stock was made (as far as
  // their tallies were counted in).
  std::uint64_t CellsLowered() const { return lowered_; }
  std::uint64_t CellsVisited() const { return visited_; }
  void Count(const CutTally& tally) { lowered_ += tally.lowered, visited_ += tally.visited; }
  // Rows of cells a band of blocks spans: a cut confined to bands writes no
  // tile, row or block maximum of another band.
  static constexpr int kBandRows = kTile * kBlock;
  int Bands() const { return (ny_ + kBandRows - 1) / kBandRows; }

 private:
  // The smallest whole number at or above t, held within +-2^30 (written so
  // that the compiler holds it by a minimum and a maximum, no branches: a cut
  // asks this for every row it passes).
  static int Ceiling(double t) {
    t = t > -1073741824.0 ? t : -1073741824.0;
    t = t < 1073741824.0 ? t : 1073741824.0;
    const int n = static_cast<int>(t);
    return n < t ? n + 1 : n;
  }
  void UpdateTileMax(int ti, int tj);
  // The cells lie tile by tile, each tile's 16 x 16 together: a cut works a
  // tile at a time, and rows a whole field's width apart would meet in the
  // same few cache sets and pages.
  static std::size_t TileStart(int ti, int tj, int tilesX) {
    return (static_cast<std::size_t>(tj) * tilesX + ti) * (kTile * kTile);
  }
  std::size_t Index(int i, int j) const {
    const auto u = static_cast<unsigned>(i), v = static_cast<unsigned>(j);
    return TileStart(static_cast<int>(u / kTile), static_cast<int>(v / kTile), tx_) + (v % kTile) * kTile + u % kTile;
  }

  int nx_ = 0, ny_ = 0, tx_ = 0, ty_ = 0, bx_ = 0, by_ = 0;
  double x0_ = 0, y0_ = 0, hx_ = 1, hy_ = 1, inverseX_ = 1, inverseY_ = 1;
  double bottom_ = 0, top_ = 0, tolerance_ = 0;
  Heights h_;
  std::vector<float> tileMax_;
  std::vector<float> rowMax_;
  std::vector<float> blockMax_;
  std::uint64_t lowered_ = 0, visited_ = 0;
};

template <class RowSpan, class BottomAt>
bool HeightField::CutTile(int ti, int tj, const CellRect& rect, const RowSpan& rowSpan, const BottomAt& bottomAt,
                          double lowest, CellRect& changed, CutTally& tally) {
  const int i0 = rect.i0 > ti * kTile ? rect.i0 : ti * kTile;
  const int j0 = rect.j0 > tj * kTile ? rect.j0 : tj * kTile;
  const int i1 = rect.i1 < ti * kTile + kTile - 1 ? rect.i1 : ti * kTile + kTile - 1;
  const int j1 = rect.j1 < tj * kTile + kTile - 1 ? rect.j1 : tj * kTile + kTile - 1;
  bool any = false, maxLowered = false;
  const float floor = static_cast<float>(bottom_);
  const float tileMax = tileMax_[static_cast<std::size_t>(tj) * tx_ + ti];
  // Most cells a pass revisits already lie at its depth: no need to ask how
  // low the tool comes there.
  const double reachable = lowest + tolerance_;
  for (int j = j0; j <= j1; ++j) {
    const double y = CentreY(j);
    float& rowMax = rowMax_[static_cast<std::size_t>(j) * tx_ + ti];
    int from = i0, to = i1;
    if (!rowSpan(y, static_cast<double>(rowMax), from, to)) continue;
    // row[i - left] is cell (i, j).
    float* row = &h_[TileStart(ti, tj, tx_) + static_cast<std::size_t>(j - tj * kTile) * kTile];
    const int left = ti * kTile;
    tally.visited += static_cast<std::uint64_t>(to - from + 1);
    bool rowMaxLowered = false;
    for (int i = from; i <= to; ++i) {
      float& cell = row[i - left];
      if (!(static_cast<double>(cell) > reachable)) continue;
      const double above = static_cast<double>(cell) - tolerance_;
      const double v = bottomAt(CentreX(i), y, above);
      if (!(v < above)) continue;
      const float nv = v > bottom_ ? static_cast<float>(v) : floor;
      if (!(static_cast<double>(nv) < static_cast<double>(cell) - tolerance_)) continue;
      maxLowered = maxLowered || cell >= tileMax;
      rowMaxLowered = rowMaxLowered || cell >= rowMax;
      cell = nv;
      changed.Add(i, j);
      ++tally.lowered;
      any = true;
    }
    if (rowMaxLowered) {
      float m = -INFINITY;
      for (int i = left; i < left + kTile && i < nx_; ++i) m = row[i - left] > m ? row[i - left] : m;
      rowMax = m;
    }
  }
  // The tile's highest cell changes only when it was one of those lowered.
  if (maxLowered) UpdateTileMax(ti, tj);
  return any;
}

}  // namespace preview
