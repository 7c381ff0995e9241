#pragma once
// The stand-in welding station of CIM cells ("WELDST.RWX"), with the parts its builder and its welding
// process read.
#include "gfx/Clump.h"

namespace sim3d {

// In the station's frame, the arm robot welding here stands on the hollow pedestal at the origin (its
// top 0.8 up); nothing of the station lies straight above the origin, so the robot on it is what a
// look up from the pedestal finds. The root has no vertex: with the one at the origin that the type
// builder's clump brings, the builder's vertex 1, its added vertex 2 and its seam ring 3 to 66 are the
// station's vertices. Tags:
// - 1: the torch, resting upright in its holder with its grip point at (-0.413, 0.888, 0.102) (vertex 2,
//   where the robot takes it): its handle reaches 0.09 up from there, its nozzle 0.1 down; 11 its arc
//   (at the nozzle's tip), 15 the hose socket on its top, 13 and 14 the balancer wires, each 1.04 long
//   up from the socket's height, so that they reach the balancer rail 2 m up when stretched by
//   (2 - socket height) / 1.04.
// - 5: the hose, 0.44 long along its +y from its origin; 41: the hose outlet of the wire feeder.
// - 32 to 35: the four screens around the welding table (switched off while the cell is shown).
// The work on the table is a pipe on a fixture with its rim 0.1 under the seam ring (1.025 up around
// (-0.3, 0)), where the torch's tip runs when its grip point follows the ring.
gfx::ClumpPtr WeldStationShape();

}  // namespace sim3d
