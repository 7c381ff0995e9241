#pragma once
// How far the lathe's tool stands in its stock, and whether a move takes it further in. The 3D control answers
// every command that finds the stopped tool in the stock with an impact, including the moves that back it out:
// after a restart the stock is built whole again round a tool that a stopped run left in its cut, and the control
// judges each move by the tool's outline where it stood and where it stands. The program reads those answers
// against this measure, taken from its own stock and tool models in the cell.
//
// The stock is a row of slices along the spindle axis (the rings, or the plain bar as one slice), each with its
// radius; the tool is its outline in world coordinates (metres). At each outline point and wherever the outline
// crosses a slice's middle, the depth is how far inside that slice's radius the tool reaches. A move goes further
// in when the deepest reach grows, or when it brings the tool into a slice it was not in while moving towards the
// chuck (along the bar into work it has not cut). Backing out radially, out through the face, or along a cut it
// made, is no move into the stock.
//
//   LatheStockShape shape = ...;                     // slices, axis, which way the chuck lies
//   MoveGoesIntoStock(shape, outlineNow, {dz, dx, 0});  // the move that brought the outline where it is
#include "gfx/Vec3.h"

#include <span>
#include <vector>

struct StockSlice {
    float x0 = 0, x1 = 0;  // its extent along the spindle axis (world x)
    float radius = 0;
};

struct LatheStockShape {
    std::vector<StockSlice> slices;
    float axisY = 0, axisZ = 0;  // where the spindle axis runs
    float chuckSide = -1;        // -1: the chuck lies towards smaller x, +1 towards larger x
};

// Reaches closer than this count as touching, not as in the stock: a ring the tool cut is as deep as its edge.
inline constexpr float kStockDepthTolerance = 2e-5f;

// The tool's depth in each slice (0 where it does not reach into it), one entry per slice.
std::vector<float> SliceDepths(const LatheStockShape& stock, std::span<const gfx::Vec3> outline);

// Whether the move `shift` (world metres) that brought the tool's outline to `outlineNow` took it further into the
// stock, as above.
bool MoveGoesIntoStock(const LatheStockShape& stock, std::span<const gfx::Vec3> outlineNow, gfx::Vec3 shift);
