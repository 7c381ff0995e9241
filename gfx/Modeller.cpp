/*
 * Builds clumps step by step from vertices, faces and whole solids. A stack of open clumps decides
 * where geometry goes: its innermost entry receives each vertex, already moved by the modelling
 * transform, and each polygon, copied from a prototype that holds the current surface. The solids
 * are made from the same vertex and polygon calls, so their numbering follows from the order of
 * those calls. A failure inside sets a flag that lasts until the next beginClump(), and endClump()
 * then returns null instead of a partly built clump.
 */
#include "gfx/Modeller.h"

#include "gfx/Engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gfx {

namespace {

// Point on a ring: angle 0 on +x, turning towards -z (right-handed about +y).
Vec3 ringPoint(Real radius, Real y, int i, int sides)
{
    // With 4 sides and radius 1, i = 1 gives (0, y, -1), a quarter turn from +x.
    double a = 2 * std::numbers::pi * i / sides;
    return {Real(radius * std::cos(a)), y, Real(-radius * std::sin(a))};
}
}  // namespace

Modeller::Modeller() = default;
Modeller::~Modeller() = default;

void Modeller::beginClump()
{
    // A new top-level clump drops any unfinished one.
    stack_.clear();
    // `top_` owns the whole tree while `stack_` only points into it. The transform and failure
    // flag start afresh, but the prototype surface carries over from earlier clumps.
    top_ = Clump::create();
    failed_ = false;
    transform_ = Matrix();
    stack_.push_back(top_.get());
}

ClumpPtr Modeller::endClump()
{
    // Exactly one clump must be open: a child left unended makes the size 2 and discards the whole
    // tree.
    if (stack_.size() != 1 || !top_) {
        stack_.clear();
        top_.reset();
        setLastError(kErrorModelling);
        return nullptr;
    }
    stack_.clear();
    ClumpPtr out = std::move(top_);
    if (failed_) {
        setLastError(kErrorModelling);
        return nullptr;
    }
    return out;
}

void Modeller::beginChild()
{
    if (stack_.empty()) {
        failed_ = true;
        return;
    }
    // The child is attached to its parent at once, so endChild() only has to pop it. The modelling
    // transform is neither saved nor reset, so changes made inside the child stay in force after
    // it.
    stack_.push_back(stack_.back()->addChild(Clump::create()));
}

Clump* Modeller::endChild()
{
    // The top-level clump stays on the stack, since only endClump() may close it.
    if (stack_.size() < 2) {
        failed_ = true;
        return nullptr;
    }
    Clump* c = stack_.back();
    stack_.pop_back();
    return c;
}

bool Modeller::fail()
{
    failed_ = true;
    return false;
}

bool Modeller::setTexture(const std::string& name)
{
    // A failed load also clears the previous texture, but does not fail the clump.
    proto_.texture = Texture::load(name);
    return proto_.texture != nullptr;
}

void Modeller::setClumpTag(int tag)
{
    if (Clump* c = current()) c->setTag(tag);
}

int Modeller::vertex(Vec3 v)
{
    Clump* c = current();
    if (!c) {
        fail();
        return 0;
    }
    // The transform is applied now; changing it later does not move vertices already added.
    return c->addVertex(transform_.transformPoint(v));
}

int Modeller::addPolygon(std::vector<int> corners, std::vector<Uv> uvs, int tag)
{
    Clump* c = current();
    if (!c) {
        fail();
        return 0;
    }
    // A copy, so later surface changes affect only later polygons.
    Polygon p = proto_;
    p.vertices = std::move(corners);
    p.uvs = std::move(uvs);
    p.tag = tag;
    int index = c->addPolygon(std::move(p));
    if (!index) fail();
    return index;
}

int Modeller::triangle(int a, int b, int c) { return addPolygon({a, b, c}, {}, proto_.tag); }
int Modeller::taggedTriangle(int a, int b, int c, int tag) { return addPolygon({a, b, c}, {}, tag); }
int Modeller::quad(int a, int b, int c, int d)
{
    // The edge a-b gets v = 1 and the edge d-c gets v = 0. Coordinates are stored even without a
    // texture.
    return addPolygon({a, b, c, d}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, proto_.tag);
}
int Modeller::polygon(std::span<const int> corners)
{
    return addPolygon({corners.begin(), corners.end()}, {}, proto_.tag);
}
int Modeller::polygon(std::span<const int> corners, std::span<const Uv> uvs)
{
    return addPolygon({corners.begin(), corners.end()}, {uvs.begin(), uvs.end()}, proto_.tag);
}

bool Modeller::block(Vec3 size)
{
    if (!current()) return fail();
    Vec3 h = size * 0.5f;
    int base = 0;
    for (int k = 0; k < 8; ++k) {
        // The bits of k choose the corner: bit 0 picks -x, bit 1 +y and bit 2 -z, so k = 5 is (-x,
        // -y, -z). The face table depends on this order.
        Vec3 p{(k & 1) ? -h.x : h.x, (k & 2) ? h.y : -h.y, (k & 4) ? -h.z : h.z};
        int i = vertex(p);
        // The open clump may already hold vertices, so faces count from the first index returned:
        // after 10 vertices, base is 11.
        if (k == 0) base = i;
    }
    static const int faces[6][4] = {{0, 1, 5, 4}, {2, 6, 7, 3}, {1, 0, 2, 3},
                                    {4, 5, 7, 6}, {0, 4, 6, 2}, {5, 1, 3, 7}};
    for (const auto& f : faces)
        if (!quad(base + f[0], base + f[1], base + f[2], base + f[3])) return false;
    return true;
}

bool Modeller::cylinder(Real height, Real bottomRadius, Real topRadius, int sides)
{
    if (!current() || sides < 3) return fail();
    int base = 0;
    for (int i = 0; i < sides; ++i) {
        int v = vertex(ringPoint(bottomRadius, 0, i, sides));
        if (i == 0) base = v;
    }
    // A zero top radius still adds a full ring, so a cone is numbered like a cylinder.
    for (int i = 0; i < sides; ++i) vertex(ringPoint(topRadius, height, i, sides));
    for (int i = 0; i < sides; ++i) {
        // The last quad wraps to the first vertices: with base 1, 4 sides and i = 3 its corners
        // are 4, 1, 5, 8. The texture uses i + 1 instead of j, so it runs on from 0.75 to 1 and
        // not back to 0.
        int j = (i + 1) % sides;
        std::vector<Uv> uv{{Real(i) / sides, 1}, {Real(i + 1) / sides, 1}, {Real(i + 1) / sides, 0}, {Real(i) / sides, 0}};
        if (!addPolygon({base + i, base + j, base + sides + j, base + sides + i}, std::move(uv), proto_.tag))
            return false;
    }
    return true;
}

bool Modeller::disc(Real height, Real radius, int sides)
{
    if (!current() || sides < 3) return fail();
    int centre = vertex({0, height, 0});
    // The rim keeps its start and direction for either sign; swapping two corners of each triangle
    // is what turns the face downwards.
    Real r = std::fabs(radius);
    for (int i = 0; i < sides; ++i) vertex(ringPoint(r, height, i, sides));
    for (int i = 0; i < sides; ++i) {
        int a = centre + 1 + i, b = centre + 1 + (i + 1) % sides;
        if (radius < 0) std::swap(a, b);
        if (!triangle(centre, a, b)) return false;
    }
    return true;
}

bool Modeller::sphere(Real radius, int subdivision)
{
    if (!current() || subdivision < 3) return fail();
    int slices = subdivision;
    // A subdivision of 8 gives 4 stacks and so 3 rings, 26 vertices with the poles. At least 2
    // stacks are needed to have a ring between the poles.
    int stacks = subdivision / 2 < 2 ? 2 : subdivision / 2;
    int top = vertex({0, radius, 0});
    for (int j = 1; j < stacks; ++j) {
        double phi = std::numbers::pi * j / stacks;
        for (int i = 0; i < slices; ++i)
            vertex(ringPoint(Real(radius * std::sin(phi)), Real(radius * std::cos(phi)), i, slices));
    }
    int bottom = vertex({0, -radius, 0});
    // Rings count from 1 and i wraps round: with top = 1 and 8 slices, ring(2, 8) is 10, the same
    // as ring(2, 0).
    auto ring = [&](int j, int i) { return top + 1 + (j - 1) * slices + (i % slices); };
    for (int i = 0; i < slices; ++i)
        if (!triangle(top, ring(1, i), ring(1, i + 1))) return false;
    for (int j = 1; j + 1 < stacks; ++j)
        for (int i = 0; i < slices; ++i)
            if (!quad(ring(j, i), ring(j + 1, i), ring(j + 1, i + 1), ring(j, i + 1))) return false;
    // The corners run the other way round from the top fan, so that these faces look downwards.
    for (int i = 0; i < slices; ++i)
        if (!triangle(bottom, ring(stacks - 1, i + 1), ring(stacks - 1, i))) return false;
    return true;
}

bool Modeller::hemisphere(Real radius, int subdivision)
{
    if (!current() || subdivision < 3) return fail();
    const int slices = subdivision;
    const int rings = std::max(1, subdivision / 4);
    const int top = vertex({0, radius, 0});
    for (int j = 1; j <= rings; ++j) {
        // The last ring falls at 90 degrees and forms the open rim. A subdivision of 8 puts rings
        // at 45 and 90 degrees, as in the matching sphere.
        const double phi = std::numbers::pi / 2 * j / rings;
        for (int i = 0; i < slices; ++i)
            vertex(ringPoint(Real(radius * std::sin(phi)), Real(radius * std::cos(phi)), i, slices));
    }
    auto ring = [&](int j, int i) { return top + 1 + (j - 1) * slices + (i % slices); };
    for (int i = 0; i < slices; ++i)
        if (!triangle(top, ring(1, i), ring(1, i + 1))) return false;
    for (int j = 1; j < rings; ++j)
        for (int i = 0; i < slices; ++i)
            if (!quad(ring(j, i), ring(j + 1, i), ring(j + 1, i + 1), ring(j, i + 1))) return false;
    return true;
}

bool Modeller::embed(ClumpPtr shape)
{
    Clump* c = current();
    if (!c || !shape) return fail();
    // Must be read before the vertices are added: with 10 already present, the shape's vertex 1
    // becomes 11.
    int offset = c->vertexCount();
    for (Vec3 v : shape->vertices()) c->addVertex(transform_.transformPoint(v));
    for (int p = 1; p <= shape->polygonCount(); ++p) {
        Polygon poly = shape->polygon(p);
        for (int& v : poly.vertices) v += offset;
        if (!c->addPolygon(std::move(poly))) return fail();
    }
    if (c->tag() == 0) c->setTag(shape->tag());
    // Detaching shortens the shape's child list, so index 0 is the next child each time round.
    while (shape->childCount() > 0) {
        ClumpPtr child = shape->child(0)->detach();
        // The child's own joint applies first, then the modelling transform.
        child->setJoint(child->joint() * transform_);
        c->addChild(std::move(child));
    }
    return true;
}

}  // namespace gfx
