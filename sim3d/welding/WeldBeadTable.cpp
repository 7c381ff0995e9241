/*
 * Turns the welder's settings and the gun's motion value into a bead by reading one constant
 * table. The entries use shapes 1 to 3 only, and the shape 2 entries are the ones that do not
 * join.
 */
#include "sim3d/welding/WeldBeadTable.h"

namespace sim3d {

namespace {

using BeadRow = std::array<WeldBead, 4>;  // by motion band

// By voltage tap 1 to 4, then wire-speed band.
constexpr std::array<std::array<BeadRow, 3>, 4> kBeads{{
    {{{{{2, 1, 1}, {1.8f, 3, 1}, {1.6f, 2, 0}, {1.2f, 2, 0}}},
      {{{3, 1, 1}, {2, 3, 1}, {1.6f, 2, 0}, {1.2f, 2, 0}}},
      {{{4, 1, 1}, {2.4f, 3, 1}, {1.6f, 2, 0}, {1.2f, 2, 0}}}}},
    {{{{{3, 1, 1}, {2, 1, 1}, {1.8f, 1, 1}, {1.4f, 1, 1}}},
      {{{4, 1, 1}, {2.2f, 1, 1}, {2, 3, 1}, {1.6f, 2, 0}}},
      {{{4.8f, 1, 1}, {2.8f, 3, 1}, {2, 2, 0}, {1.8f, 2, 0}}}}},
    {{{{{4, 1, 1}, {3, 1, 1}, {2.4f, 1, 1}, {2, 1, 1}}},
      {{{4.5f, 1, 1}, {2.8f, 1, 1}, {2.2f, 1, 1}, {1.6f, 1, 1}}},
      {{{5, 1, 1}, {3, 3, 1}, {2.4f, 3, 1}, {2, 2, 0}}}}},
    {{{{{5.6f, 1, 1}, {4, 1, 1}, {3, 1, 1}, {2, 1, 1}}},
      {{{6, 1, 1}, {4, 1, 1}, {2.4f, 3, 1}, {2, 2, 0}}},
      {{{6.4f, 1, 1}, {3, 3, 1}, {2.4f, 3, 1}, {2, 2, 0}}}}},
}};

}  // namespace

int WireSpeedBand(int wireSpeed)
{
    // Open at both ends, so any value gives a valid index.
    return wireSpeed < 38 ? 0 : wireSpeed <= 52 ? 1 : 2;
}

int MotionBand(int motion)
{
    return motion <= 3 ? 0 : motion <= 15 ? 1 : motion <= 23 ? 2 : 3;
}

std::optional<WeldBead> LookUpWeldBead(int voltageTap, int wireSpeed, int motion)
{
    // The tap is the one index that needs a check. Tap 2 with wire speed 45 and motion 20 reads
    // [1][1][2]: 2 mm, shape 3, joining.
    if (voltageTap < 1 || voltageTap > 4) return std::nullopt;
    return kBeads[std::size_t(voltageTap - 1)][std::size_t(WireSpeedBand(wireSpeed))][std::size_t(MotionBand(motion))];
}

}  // namespace sim3d
