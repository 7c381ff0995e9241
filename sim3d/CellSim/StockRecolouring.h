#pragma once
// The recolouring of the milling stock after its cuts, done as RecolourStock does it but looking again only at
// the faces round the vertices that moved since the last time: a 512 x 512-cell stock has 524 288 top faces, and
// a cut moves a few hundred vertices. A face's colour follows from its corners and the stock's top alone, so a
// face none of whose corners moved keeps the colour the last pass gave it. Every face is looked at when the stock
// is new or rebuilt, when its top changed, when someone else changed its surfaces since, or when its faces do
// not form a grid.
#include "gfx/Clump.h"
#include "gfx/GridDetail.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sim3d {

class StockRecolouring {
public:
    void recolour(gfx::Clump& stock);
    // True when the last call looked at every face.
    bool lastWasWhole() const { return lastWhole_; }

private:
    bool sameStock(const gfx::Clump& stock) const;
    void takeStock(const gfx::Clump& stock);
    void recolourAround(gfx::Clump& stock, int vertex, float limit);  // vertex from 0

    const gfx::Clump* clump_ = nullptr;
    std::uint32_t handle_ = 0;
    std::uint64_t topology_ = 0, geometry_ = 0, material_ = 0;
    int vertices_ = -1, polygons_ = -1;
    float limit_ = 0;
    bool lastWhole_ = false;
    std::optional<gfx::GridLayout> grid_;
    std::vector<gfx::Vec3> seen_;  // the vertices as the last pass saw them
    // The faces outside the grid (sides, bottom) by their vertices: those of vertex v are
    // otherFaces_[otherStart_[v] .. otherStart_[v + 1]).
    std::vector<int> otherStart_, otherFaces_;
};

}  // namespace sim3d
