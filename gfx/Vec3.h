/*
 * Plain value types passed by copy, with componentwise operators and the free functions that the
 * normal and bounds code is built from. Vectors start at zero so they can serve as sums; a box
 * starts inverted and takes its first extent from the first point added.
 */
#pragma once
// Reals, points and colours of the 3D layer. Every length is a 32-bit float in metres, y up.
#include <cmath>

namespace gfx {

using Real = float;

struct Vec3 {
    Real x = 0, y = 0, z = 0;

    friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vec3 operator*(Vec3 a, Real s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vec3 operator*(Real s, Vec3 a) { return a * s; }
    friend constexpr bool operator==(Vec3 a, Vec3 b) = default;
    Vec3& operator+=(Vec3 b) { x += b.x; y += b.y; z += b.z; return *this; }
    // An index other than 0 or 1 selects z; nothing checks the range.
    constexpr Real operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    Real& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
};

constexpr Real dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline Real length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Real distance(Vec3 a, Vec3 b) { return length(a - b); }
// A zero vector comes back unchanged instead of being divided by zero, so a degenerate polygon
// gets a zero normal rather than NaN.
inline Vec3 normalized(Vec3 a) { Real l = length(a); return l > 0 ? a * (1 / l) : a; }
constexpr Vec3 vmin(Vec3 a, Vec3 b) { return {b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y, b.z < a.z ? b.z : a.z}; }
constexpr Vec3 vmax(Vec3 a, Vec3 b) { return {b.x > a.x ? b.x : a.x, b.y > a.y ? b.y : a.y, b.z > a.z ? b.z : a.z}; }

// Red, green, blue from 0 to 1.
struct Color {
    Real r = 1, g = 1, b = 1;
    friend constexpr bool operator==(Color, Color) = default;
};

// Texture coordinates of one polygon corner.
struct Uv {
    Real u = 0, v = 0;
    friend constexpr bool operator==(Uv, Uv) = default;
};

// An axis-aligned box; empty while min > max.
struct Box {
    Vec3 min{1, 1, 1}, max{-1, -1, -1};
    // Looking at x alone is enough for boxes grown by add(), which sets all three axes together.
    bool empty() const { return min.x > max.x; }
    void add(Vec3 p) {
        // The first point replaces the inverted start values. Merged with them, the point (5, 5,
        // 5) would give a min of 1.
        if (empty()) { min = max = p; return; }
        min = vmin(min, p);
        max = vmax(max, p);
    }
};

}  // namespace gfx
