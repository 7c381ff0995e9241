/*
 * Sizes the grid of stock heights, keeps its coarser maxima true after cuts and answers questions
 * over many cells. Row maxima give a tile's maximum and tile maxima a block's, so a cut must
 * refresh them in that order. Reset sizes all the arrays together, and the other methods index
 * them by the counts it sets.
 */
#include "preview/HeightField.h"

#include <algorithm>
#include <cmath>

namespace preview {

bool HeightField::Reset(double x0, double y0, double z0, double sizeX, double sizeY, double sizeZ,
                        int cellsAlongLonger) {
  for (double v : {x0, y0, z0, sizeX, sizeY, sizeZ})
    if (!std::isfinite(v)) return false;
  if (sizeX <= 0 || sizeY <= 0 || sizeZ <= 0) return false;
  const int cells = std::clamp(cellsAlongLonger, 1, 1 << 14);
  const double cell = std::max(sizeX, sizeY) / cells;
  // For a 100 by 33 stock at 10 cells the wanted cell is 10, so ny_ is 3 and hy_ becomes 11: cells
  // stretch to fill the stock exactly. A side under half a cell rounds to 0 and is held at 1.
  nx_ = std::clamp(static_cast<int>(std::lround(sizeX / cell)), 1, cells);
  ny_ = std::clamp(static_cast<int>(std::lround(sizeY / cell)), 1, cells);
  x0_ = x0, y0_ = y0;
  hx_ = sizeX / nx_, hy_ = sizeY / ny_;
  inverseX_ = 1 / hx_, inverseY_ = 1 / hy_;
  bottom_ = z0, top_ = z0 + sizeZ;
  tolerance_ = std::min(hx_, hy_) * 0.05;
  tx_ = (nx_ + kTile - 1) / kTile, ty_ = (ny_ + kTile - 1) / kTile;
  h_.assign(TileStart(0, ty_, tx_), static_cast<float>(top_));
  tileMax_.assign(static_cast<std::size_t>(tx_) * ty_, static_cast<float>(top_));
  rowMax_.assign(static_cast<std::size_t>(tx_) * ny_, static_cast<float>(top_));
  bx_ = (tx_ + kBlock - 1) / kBlock, by_ = (ty_ + kBlock - 1) / kBlock;
  blockMax_.assign(static_cast<std::size_t>(bx_) * by_, static_cast<float>(top_));
  lowered_ = visited_ = 0;
  return true;
}

void HeightField::UpdateTileMax(int ti, int tj) {
  const int j0 = tj * kTile, j1 = std::min(ny_, j0 + kTile);
  float m = -INFINITY;
  for (int j = j0; j < j1; ++j) m = std::max(m, rowMax_[static_cast<std::size_t>(j) * tx_ + ti]);
  float& tileMax = tileMax_[static_cast<std::size_t>(tj) * tx_ + ti];
  const float old = tileMax;
  tileMax = m;
  // The block's highest tile, when that may have been this one.
  const int bi = ti / kBlock, bj = tj / kBlock;
  float& blockMax = blockMax_[static_cast<std::size_t>(bj) * bx_ + bi];
  // Cuts only lower cells, so a tile that lay below the block's maximum did not set it and the
  // scan of up to 64 tiles can be skipped.
  if (old < blockMax) return;
  float b = -INFINITY;
  for (int v = bj * kBlock; v < std::min(ty_, bj * kBlock + kBlock); ++v)
    for (int u = bi * kBlock; u < std::min(tx_, bi * kBlock + kBlock); ++u)
      b = std::max(b, tileMax_[static_cast<std::size_t>(v) * tx_ + u]);
  blockMax = b;
}

// Copies heights only; the maxima here keep their old values. Columns 20 to 40 widen to tiles 1
// and 2, that is 16 to 47.
void HeightField::CopyTilesFrom(const HeightField& from, const CellRect& cells) {
  if (cells.Empty() || from.h_.size() != h_.size() || from.tx_ != tx_) return;
  const int ti0 = std::max(0, cells.i0 / kTile), ti1 = std::min(tx_ - 1, cells.i1 / kTile);
  const int tj0 = std::max(0, cells.j0 / kTile), tj1 = std::min(ty_ - 1, cells.j1 / kTile);
  // A row of tiles lies together: one copy a row.
  for (int tj = tj0; tj <= tj1 && ti0 <= ti1; ++tj)
    std::copy(from.h_.data() + TileStart(ti0, tj, tx_), from.h_.data() + TileStart(ti1 + 1, tj, tx_),
              h_.data() + TileStart(ti0, tj, tx_));
}

// Gives an upper bound, since a block of 128 by 128 cells counts whole even when touched at its
// edge. Cells must lie inside the grid: nothing is clamped here.
float HeightField::HighestOver(const CellRect& cells) const {
  if (cells.Empty()) return -INFINITY;
  constexpr int B = kTile * kBlock;
  float m = -INFINITY;
  for (int bj = cells.j0 / B; bj <= cells.j1 / B; ++bj)
    for (int bi = cells.i0 / B; bi <= cells.i1 / B; ++bi) m = std::max(m, blockMax_[static_cast<std::size_t>(bj) * bx_ + bi]);
  return m;
}

double HeightField::RemovedVolume() const {
  double sum = 0;
  for (int j = 0; j < ny_; ++j)
    for (int i = 0; i < nx_; ++i) sum += top_ - At(i, j);
  return sum * hx_ * hy_;
}

}  // namespace preview
