#pragma once
// The cuttable stock: a height field over the stock's top (a grid of at most 512 x 512 cells), the four sides
// and the bottom, one clump the 3D control's cut lowers vertex by vertex. The last mesh's length, width and
// cell size are kept: a mesh asked for again with the same three (whatever its height) is the old clump with
// every vertex put back and its faces recoloured, which also restores a cut surface.
//
// Vertices, in order: the top grid row by row (z from -width/2, x from -length/2; height h); the bottom corners
// (-l,-w) (-l,+w) (+l,+w) (+l,-w) at 0.0001; the side strips as (bottom, top) pairs along x = -l/2 (rows up),
// z = +w/2 (columns up), x = +l/2 (rows down) and z = -w/2 (columns down). Count (nx+1)(nz+1) + 4 + 4(nx+nz+2).
#include "gfx/Clump.h"

struct StockMesh {
    gfx::Clump* clump = nullptr;  // the mesh: the old clump, or `made`
    gfx::ClumpPtr made;           // a new mesh, not yet attached anywhere
    int vertexCount = 0;
};

// Lengths in metres. At least one cell in each direction (a stock smaller than a cell, or a cell size of 0,
// makes one cell), at most 512. `old` (may be null) is reused or destroyed.
StockMesh BuildStockMesh(float length, float height, float width, float cellSize, int color, gfx::Clump* old);
// The cells along a side: trunc(size / cell) in double precision, held to 1 .. 512.
int StockMeshCells(float size, float cellSize);
// A plain block was built instead: the next mesh is a new one.
void ForgetStockMeshCache();
// The volume the cut has taken from the last mesh built (cubic metres): over each cell of the top grid, its area
// times the mean depth its four corners were lowered from the mesh's height. 0 for any other clump.
double StockMeshRemovedVolume(const gfx::Clump& mesh);
