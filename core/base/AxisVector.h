#pragma once
// The shared position record of the interpreter and the command blocks, and the plane tables.

#include <cstdint>

constexpr int kMaxAxes = 4;
constexpr int kAxisZ = 2;                 // the tool axis of a mill
constexpr uint32_t kAxisZMask = 1u << kAxisZ;

// Coordinate kind, in the low 4 bits of AxisVector::kind.
enum CoordKind : int32_t {
    CoordAbsolute = 0,     // program coordinates
    CoordIncremental = 1,
    CoordMachine = 2,
};

struct AxisVector {
    double values[kMaxAxes];  // axis values in axis order
    int32_t kind;             // low 4 bits: CoordKind; the upper bits belong to the producer
    uint8_t mask;             // low 4 bits: the axes the vector names (bit n = axis n)
};

// Planes: 0 XY, 1 ZX, 2 YZ (the plane codes of G17, G18, G19).
int PlaneAxisMask(int plane);    // 3, 5, 6
int PlaneFirstAxis(int plane);   // 0, 2, 1
int PlaneSecondAxis(int plane);  // 1, 0, 2

// out = the values of the plane's first and second axes.
void GetPlaneCoords(int plane, const double values[kMaxAxes], double out[2]);

// For each of the first four axes in mask: b = (a + b) / 2. Returns b.
double* MidpointAxes(const double a[kMaxAxes], double b[kMaxAxes], unsigned mask);

// Copies the values and sets the low 4 bits of the kind word and the mask byte, keeping their upper bits.
// Inline: it runs for every arc segment.
inline AxisVector* SetAxisVector(AxisVector* vector, const double values[kMaxAxes], unsigned axisMask, int coordKind)
{
    for (int i = 0; i < kMaxAxes; ++i) vector->values[i] = values[i];
    vector->kind = (vector->kind & ~0xF) | (coordKind & 0xF);
    vector->mask = static_cast<uint8_t>((vector->mask & ~0xFu) | (axisMask & 0xFu));
    return vector;
}
