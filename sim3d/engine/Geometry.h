#pragma once
// Angles, extents and tagged parts of clumps, shared by the object operations and builders.
#include "gfx/Clump.h"

#include <initializer_list>
#include <string>

namespace sim3d {

// Length of a - b.
float VectorDistance(gfx::Vec3 a, gfx::Vec3 b);
// The root of the clump's hierarchy (the clump itself without a parent).
gfx::Clump* GetRootClump(gfx::Clump* clump);

// The angle about the vertical axis of a matrix, degrees: acos of element (0, 0), negative when
// element (0, 2) is not below 0.
float MatrixYAngle(const gfx::Matrix& m);
// From the clump's joint matrix, and from its local-to-world matrix.
float GetClumpJointAngle(const gfx::Clump& clump);
float GetClumpWorldAngle(const gfx::Clump& clump);
double JointYAngle(const gfx::Clump& clump);

// Extreme world coordinates of a clump's own vertices, starting from its world origin. Kind 0 widens
// both corners over every vertex (result 0); 1 and 2 give the largest and smallest x, 3 and 4 of y,
// 5 and 6 of z; other kinds 0.
float ClumpWorldExtent(const gfx::Clump& clump, int kind, gfx::Vec3* minCorner, gfx::Vec3* maxCorner);

// Sets the state (gfx::kClumpOff, kClumpOn) of each tagged part in order; stops at the first tag the
// clump does not have. Returns false when it stopped early.
bool SetTaggedClumpsState(gfx::Clump& clump, int state, std::initializer_list<int> tags);

// The first folder of the shape search path (the RESOURCE folder).
std::string FirstShapeFolder();

}  // namespace sim3d
