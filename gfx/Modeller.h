#pragma once
// Procedural modelling: clumps are begun and ended, and between those calls vertices, polygons
// and solids are added through a modelling transform, taking the current surface (colour,
// opacity, lighting coefficients, texture, sampling, polygon tag).
//
// Numbering is fixed, because callers address vertices and faces by index:
//  - vertices and polygons are numbered from 1 in the order they are added;
//  - block (8 vertices b0..b7, then 6 quads): b0 (+x,-y,+z), b1 (-x,-y,+z), b2 (+x,+y,+z),
//    b3 (-x,+y,+z), b4 (+x,-y,-z), b5 (-x,-y,-z), b6 (+x,+y,-z), b7 (-x,+y,-z); faces in the order
//    bottom (b0 b1 b5 b4), top (b2 b6 b7 b3), +z (b1 b0 b2 b3), -z (b4 b5 b7 b6),
//    +x (b0 b4 b6 b2), -x (b5 b1 b3 b7). The block is centred on the modelling origin.
//  - cylinder and cone: a ring of `sides` vertices at the foot, then one at the top, rising along
//    +y from the modelling origin, and `sides` quads round the side (no caps);
//  - disc: the centre, then the rim, and `sides` triangles (centre first); it lies at its height
//    and faces up, or down for a negative radius;
//  - sphere: the top pole, the rings from the top down, the bottom pole; triangles at the poles
//    and quads between the rings;
//  - hemisphere: the sphere's top half, a dome rising along +y from its open rim on the modelling
//    origin's plane: the pole, then the rings from the top down to the rim.
// Rings start on +x and turn from +x towards -z. Every face is counter-clockwise seen from outside.
#include "gfx/Clump.h"

#include <span>
#include <string>
#include <vector>

namespace gfx {

class Modeller {
public:
    Modeller();
    ~Modeller();

    // A top-level clump: null from endClump when nothing was begun or a call inside failed.
    void beginClump();
    ClumpPtr endClump();
    // A clump modelled inside the open one becomes its child when ended.
    void beginChild();
    Clump* endChild();
    Clump* current() const { return stack_.empty() ? nullptr : stack_.back(); }

    // Surface of the polygons that follow.
    void setSurface(Real ambient, Real diffuse, Real specular) { proto_.surface = {ambient, diffuse, specular}; }
    void setColor(Real r, Real g, Real b) { proto_.color = {r, g, b}; }
    void setOpacity(Real opacity) { proto_.opacity = opacity; }
    void setLightSampling(int mode) { proto_.lightSampling = mode; }
    void setGeometrySampling(int mode) { proto_.geometrySampling = mode; }
    void setTexture(TexturePtr texture) { proto_.texture = std::move(texture); }
    // Loads the texture by name through the shape path; false (and no texture) when missing.
    bool setTexture(const std::string& name);
    void setTextureMode(int mode) { proto_.textureMode = mode; }
    void setPolygonTag(int tag) { proto_.tag = tag; }
    void setClumpTag(int tag);
    void setMode(int mode) { mode_ = mode; }
    int mode() const { return mode_; }

    // Modelling transform: the new step applies in the current modelling frame.
    void translate(Vec3 t) { transform_.translate(t, Combine::Precat); }
    void rotate(Vec3 axis, Real degrees) { transform_.rotate(axis, degrees, Combine::Precat); }
    void scale(Vec3 s) { transform_.scale(s, Combine::Precat); }
    void transform(const Matrix& m, Combine mode) { transform_.combine(m, mode); }
    void resetTransform() { transform_ = Matrix(); }
    const Matrix& modellingTransform() const { return transform_; }

    // Vertices and polygons; indices are 1-based within the open clump. Each returns the new
    // index, or 0 (and the clump fails) when no clump is open or a corner names no vertex.
    int vertex(Vec3 v);
    int triangle(int a, int b, int c);
    int taggedTriangle(int a, int b, int c, int tag);
    int quad(int a, int b, int c, int d);
    int polygon(std::span<const int> corners);
    int polygon(std::span<const int> corners, std::span<const Uv> uvs);

    // Solids (see the numbering above). Each returns false (and the clump fails) when no clump is
    // open or the sizes make no solid (fewer than 3 sides).
    bool block(Vec3 size);
    bool cylinder(Real height, Real bottomRadius, Real topRadius, int sides);
    bool disc(Real height, Real radius, int sides);
    bool sphere(Real radius, int subdivision);
    bool hemisphere(Real radius, int subdivision);
    // Adds a shape's own geometry to the open clump through the modelling transform, and hangs
    // its children below the open clump, placed through the same transform.
    bool embed(ClumpPtr shape);

private:
    int addPolygon(std::vector<int> corners, std::vector<Uv> uvs, int tag);
    bool fail();

    std::vector<Clump*> stack_;  // open clumps, innermost last
    ClumpPtr top_;
    bool failed_ = false;
    Polygon proto_;
    Matrix transform_;
    int mode_ = 0;
};

}  // namespace gfx
