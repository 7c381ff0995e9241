#include "preview/HeightField.h"

#include <algorithm>
#include <cmath>

namespace preview {

void CellRect::Add(int i, int j) {
  if (Empty()) {
    i0 = i1 = i;
    j0 = j1 = j;
    return;
  }
  i0 = std::min(i0, i), i1 = std::max(i1, i);
  j0 = std::min(j0, j), j1 = std::max(j1, j);
}

void CellRect::Add(const CellRect& r) {
  if (r.Empty()) return;
  Add(r.i0, r.j0);
  Add(r.i1, r.j1);
}

bool HeightField::Reset(double x0, double y0, double z0, double sizeX, double sizeY, double sizeZ,
                        int cellsAlongLonger) {
  for (double v : {x0, y0, z0, sizeX, sizeY, sizeZ})
    if (!std::isfinite(v)) return false;
  if (sizeX <= 0 || sizeY <= 0 || sizeZ <= 0) return false;
  const int cells = std::clamp(cellsAlongLonger, 1, 1 << 14);
  const double cell = std::max(sizeX, sizeY) / cells;
  nx_ = std::clamp(static_cast<int>(std::lround(sizeX / cell)), 1, cells);
  ny_ = std::clamp(static_cast<int>(std::lround(sizeY / cell)), 1, cells);
  x0_ = x0, y0_ = y0;
  hx_ = sizeX / nx_, hy_ = sizeY / ny_;
  bottom_ = z0, top_ = z0 + sizeZ;
  tolerance_ = std::min(hx_, hy_) * 0.01;
  h_.assign(static_cast<std::size_t>(nx_) * ny_, static_cast<float>(top_));
  tx_ = (nx_ + kTile - 1) / kTile, ty_ = (ny_ + kTile - 1) / kTile;
  tileMax_.assign(static_cast<std::size_t>(tx_) * ty_, static_cast<float>(top_));
  lowered_ = visited_ = 0;
  return true;
}

int HeightField::CellAtOrAboveX(double x) const { return static_cast<int>(std::ceil((x - x0_) / hx_ - 0.5)); }
int HeightField::CellAtOrAboveY(double y) const { return static_cast<int>(std::ceil((y - y0_) / hy_ - 0.5)); }

void HeightField::UpdateTileMax(int ti, int tj) {
  const int i0 = ti * kTile, i1 = std::min(nx_, i0 + kTile);
  const int j0 = tj * kTile, j1 = std::min(ny_, j0 + kTile);
  float m = -INFINITY;
  for (int j = j0; j < j1; ++j) {
    const float* row = &h_[static_cast<std::size_t>(j) * nx_];
    for (int i = i0; i < i1; ++i) m = std::max(m, row[i]);
  }
  tileMax_[static_cast<std::size_t>(tj) * tx_ + ti] = m;
}

double HeightField::RemovedVolume() const {
  double sum = 0;
  for (float v : h_) sum += top_ - v;
  return sum * hx_ * hy_;
}

}  // namespace preview
