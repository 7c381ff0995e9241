#pragma once
// Whether points and vertices lie in a clump's box: the box of its own vertices, turned back by the clump's
// heading (its turn about the vertical axis) so that it stands square to the world. Mode 1 tests the three axes,
// any other mode the horizontal ones (x and z). Bounds are inclusive; a null clump is never in anything.
#include "gfx/Clump.h"

int PointInClumpBox(gfx::Vec3 point, gfx::Clump* clump, int mode);
// 1 when some vertex of a (placed in the world) lies in b's box.
int AnyVertexInBox(gfx::Clump* a, gfx::Clump* b, int mode);
// 1 when every vertex of a lies in b's box (also for a clump without vertices).
int AllVerticesInBox(gfx::Clump* a, gfx::Clump* b, int mode);
