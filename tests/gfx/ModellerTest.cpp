#include "gfx/Modeller.h"

#include "GfxTestUtil.h"

#include <cmath>
#include <functional>
#include <set>

using namespace gfx;
using gfxtest::expectNear;

namespace {

std::vector<int> corners(const Clump& c, int polygon)
{
    return c.polygon(polygon).vertices;
}

// Centre of a polygon's corners.
Vec3 centre(const Clump& c, int polygon)
{
    Vec3 s;
    for (int v : c.polygon(polygon).vertices) s += c.vertex(v);
    return s * (1.0f / float(c.polygon(polygon).vertices.size()));
}

// Every face of a solid centred (in x and z) on `middle` points away from it.
void expectOutward(const Clump& c, Vec3 middle, const char* what)
{
    for (int p = 1; p <= c.polygonCount(); ++p) {
        Vec3 out = centre(c, p) - middle;
        EXPECT_GT(dot(c.polygonNormal(p), out), 0) << what << " face " << p;
    }
}

// Direction angle about y, in degrees, of the line from vertex a to vertex b, as the resting-yaw
// rule computes it from a camera pointed along the line.
double yawBetween(Vec3 a, Vec3 b)
{
    Vec3 z = normalized(b - a);
    Vec3 x = normalized(cross({0, 1, 0}, z));
    double g = std::asin(std::clamp(double(x.z), -1.0, 1.0)) >= 0 ? -std::acos(std::clamp(double(x.x), -1.0, 1.0))
                                                                   : std::acos(std::clamp(double(x.x), -1.0, 1.0));
    return g * 180 / 3.14159265358979;
}

}  // namespace

TEST(ModellerNumbering, BoxFacesMatchTheRestingFaceCodes)
{
    // The box part: a foot vertex at the origin, then the block; the face codes of the falling
    // parts name these corner lists.
    Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    ASSERT_TRUE(m.block({0.04f, 0.02f, 0.06f}));
    ClumpPtr box = m.endClump();
    ASSERT_TRUE(box);
    ASSERT_EQ(box->vertexCount(), 9);
    ASSERT_EQ(box->polygonCount(), 6);
    std::set<std::vector<int>> faces;
    for (int p = 1; p <= 6; ++p) faces.insert(corners(*box, p));
    for (std::vector<int> f : {std::vector<int>{3, 2, 4, 5}, {6, 7, 9, 8}, {2, 6, 8, 4}, {7, 3, 5, 9}})
        EXPECT_TRUE(faces.count(f)) << f[0] << f[1] << f[2] << f[3];
    // The code-2 pair are the z faces, the code-3 pair the x faces; the rest (code 1) lie in y.
    struct Axis {
        std::vector<int> face;
        Vec3 normal;
    };
    for (const Axis& a : {Axis{{3, 2, 4, 5}, {0, 0, 1}}, Axis{{6, 7, 9, 8}, {0, 0, -1}}, Axis{{2, 6, 8, 4}, {1, 0, 0}},
                          Axis{{7, 3, 5, 9}, {-1, 0, 0}}}) {
        for (int p = 1; p <= 6; ++p)
            if (corners(*box, p) == a.face) expectNear(box->polygonNormal(p), a.normal);
    }
    // An unturned box lying flat has yaw 0 from vertices 6 and 2, and the yaw lines of the other
    // two resting faces are horizontal when the box rests on them.
    EXPECT_NEAR(yawBetween(box->vertex(6), box->vertex(2)), 0, 1e-4);
    EXPECT_NEAR((box->vertex(6) - box->vertex(8)).x, 0, 1e-6);  // code 2: along y, horizontal on a z face
    EXPECT_NEAR((box->vertex(6) - box->vertex(8)).z, 0, 1e-6);
    EXPECT_NEAR((box->vertex(7) - box->vertex(3)).x, 0, 1e-6);  // code 3: along z, horizontal on an x face
    EXPECT_NEAR((box->vertex(7) - box->vertex(3)).y, 0, 1e-6);
}

TEST(ModellerNumbering, BlockSecondFaceIsItsTop)
{
    // The digital I/O box textures its second face and expects to see it from above.
    Modeller m;
    m.beginClump();
    m.block({0.4f, 0.08f, 0.3f});
    ClumpPtr c = m.endClump();
    ASSERT_TRUE(c);
    expectNear(c->polygonNormal(2), {0, 1, 0});
    EXPECT_NEAR(centre(*c, 2).y, 0.04f, 1e-6);
    expectNear(c->polygonNormal(1), {0, -1, 0});
}

TEST(ModellerNumbering, CylinderCapsAreTrianglesAndCentresAreVertices2And23)
{
    // The cylinder part: foot vertex, top disc, bottom disc facing down, then the side.
    const float d = 0.03f, len = 0.08f;
    Modeller m;
    m.beginClump();
    m.translate({0, 0.0001f, 0});
    m.vertex({0, 0, 0});
    m.setLightSampling(2);
    ASSERT_TRUE(m.disc(len, d / 2, 20));
    ASSERT_TRUE(m.disc(0, -d / 2, 20));
    ASSERT_TRUE(m.cylinder(len, d / 2, d / 2, 20));
    ClumpPtr c = m.endClump();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->vertexCount(), 1 + 21 + 21 + 40);
    EXPECT_EQ(c->polygonCount(), 20 + 20 + 20);
    expectNear(c->vertex(2), {0, len + 0.0001f, 0});
    expectNear(c->vertex(23), {0, 0.0001f, 0});
    for (int p = 1; p <= 40; ++p) {
        EXPECT_EQ(c->polygon(p).vertices.size(), 3u) << p;
        expectNear(c->polygonNormal(p), {0, p <= 20 ? 1.0f : -1.0f, 0});
    }
    for (int p = 41; p <= 60; ++p) EXPECT_EQ(c->polygon(p).vertices.size(), 4u) << p;
    // Discs: centre first, then the rim.
    EXPECT_EQ(c->polygon(1).vertices[0], 2);
    EXPECT_EQ(c->polygon(21).vertices[0], 23);
    EXPECT_EQ(c->polygon(41).lightSampling, 2);
}

TEST(ModellerSolids, EveryFaceFacesOutwards)
{
    struct Case {
        const char* name;
        std::function<bool(Modeller&)> build;
        Vec3 middle;
    };
    const Case cases[] = {
        {"block", [](Modeller& m) { return m.block({1, 2, 3}); }, {0, 0, 0}},
        {"cylinder", [](Modeller& m) { return m.cylinder(2, 0.5f, 0.5f, 12); }, {0, 1, 0}},
        {"cone", [](Modeller& m) { return m.cylinder(1, 0.6f, 0.2f, 8); }, {0, 0.4f, 0}},
        {"sphere", [](Modeller& m) { return m.sphere(0.5f, 16); }, {0, 0, 0}},
        {"odd sphere", [](Modeller& m) { return m.sphere(1, 5); }, {0, 0, 0}},
        {"hemisphere", [](Modeller& m) { return m.hemisphere(0.5f, 8); }, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        Modeller m;
        m.beginClump();
        ASSERT_TRUE(c.build(m)) << c.name;
        ClumpPtr clump = m.endClump();
        ASSERT_TRUE(clump) << c.name;
        expectOutward(*clump, c.middle, c.name);
    }
    // Discs face up, or down for a negative radius, at their height.
    for (float r : {0.5f, -0.5f}) {
        Modeller m;
        m.beginClump();
        ASSERT_TRUE(m.disc(0.3f, r, 6));
        ClumpPtr c = m.endClump();
        for (int p = 1; p <= c->polygonCount(); ++p) expectNear(c->polygonNormal(p), {0, r > 0 ? 1.0f : -1.0f, 0});
        expectNear(c->vertex(2), {0.5f, 0.3f, 0});
    }
}

TEST(ModellerSolids, CylinderAndConeRiseAlongYFromTheModellingOrigin)
{
    Modeller m;
    m.beginClump();
    m.translate({1, 0, 0});
    m.rotate({0, 0, 1}, 90);  // in the turned frame +y points along world -x
    ASSERT_TRUE(m.cylinder(2, 0.5f, 0.1f, 4));
    ClumpPtr c = m.endClump();
    ASSERT_TRUE(c);
    expectNear(c->vertex(1), {1, 0.5f, 0});   // foot ring, radius 0.5, at the origin
    expectNear(c->vertex(5), {-1, 0.1f, 0});  // top ring, radius 0.1, 2 along the turned +y
    Box b = c->bounds();
    EXPECT_NEAR(b.min.x, -1, 1e-5);
    EXPECT_NEAR(b.max.x, 1, 1e-5);
}

TEST(ModellerSolids, AHemisphereIsADomeOverItsOpenRim)
{
    for (int subdivision : {3, 8, 16}) {
        Modeller m;
        m.beginClump();
        m.rotate({1, 0, 0}, 90);  // the dome along +z
        ASSERT_TRUE(m.hemisphere(0.5f, subdivision));
        ClumpPtr c = m.endClump();
        ASSERT_TRUE(c);
        const Box b = c->bounds();
        EXPECT_NEAR(b.min.z, 0, 1e-6) << subdivision;
        EXPECT_NEAR(b.max.z, 0.5f, 1e-6) << subdivision;
        EXPECT_NEAR(b.max.x - b.min.x, 1, 0.3f) << subdivision;  // a polygon as wide as the rim
        for (const Vec3& v : c->vertices()) EXPECT_NEAR(length(v), 0.5f, 1e-5) << subdivision;
        // The last ring is the rim, in the plane of the modelling origin.
        EXPECT_NEAR(c->vertex(c->vertexCount()).z, 0, 1e-6) << subdivision;
    }
}

TEST(Modeller, SurfaceTagsAndNestedClumps)
{
    Modeller m;
    m.beginClump();
    m.setClumpTag(7);
    m.setSurface(0.1f, 0.2f, 0.3f);
    m.setColor(1, 0, 0);
    m.setOpacity(0.5f);
    int a = m.vertex({0, 0, 0}), b = m.vertex({1, 0, 0}), c = m.vertex({0, 1, 0});
    EXPECT_EQ(m.taggedTriangle(a, b, c, 42), 1);
    m.beginChild();
    m.setClumpTag(8);
    m.translate({0, 0, 2});
    m.setColor(0, 1, 0);
    m.block({1, 1, 1});
    Clump* child = m.endChild();
    ClumpPtr top = m.endClump();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->tag(), 7);
    const Polygon& p = top->polygon(1);
    EXPECT_EQ(p.tag, 42);
    EXPECT_EQ(p.color, (Color{1, 0, 0}));
    EXPECT_EQ(p.opacity, 0.5f);
    EXPECT_EQ(p.surface, (Surface{0.1f, 0.2f, 0.3f}));
    ASSERT_EQ(top->childCount(), 1);
    EXPECT_EQ(top->child(0), child);
    EXPECT_EQ(child->tag(), 8);
    EXPECT_EQ(child->polygon(1).color, (Color{0, 1, 0}));
    EXPECT_NEAR(child->bounds().min.z, 1.5f, 1e-6);  // the modelling transform carries into the child
    EXPECT_EQ(top->findTagged(8), child);
}

TEST(Modeller, FailuresEndWithoutAClump)
{
    struct Case {
        const char* name;
        std::function<void(Modeller&)> body;
    };
    const Case cases[] = {
        {"corner out of range", [](Modeller& m) { m.vertex({}); m.vertex({1, 0, 0}); m.triangle(1, 2, 3); }},
        {"two sides", [](Modeller& m) { m.cylinder(1, 1, 1, 2); }},
        {"unbalanced child", [](Modeller& m) { m.beginChild(); }},
        {"end child without one", [](Modeller& m) { m.endChild(); }},
    };
    for (const auto& c : cases) {
        Modeller m;
        m.beginClump();
        c.body(m);
        EXPECT_EQ(m.endClump(), nullptr) << c.name;
    }
    Modeller idle;
    EXPECT_EQ(idle.endClump(), nullptr);
    EXPECT_EQ(idle.vertex({}), 0);
}

TEST(Modeller, EmbedAddsTheShapeThroughTheModellingTransform)
{
    Modeller s;
    s.beginClump();
    s.setClumpTag(5);
    s.block({1, 1, 1});
    s.beginChild();
    s.setClumpTag(201);
    s.vertex({0, 0, 0});
    s.endChild();
    ClumpPtr shape = s.endClump();
    ASSERT_TRUE(shape);
    shape->findTagged(201)->setJoint(Matrix::translation({0, 0, 1}));

    Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    m.translate({0, 1, 0});
    m.scale({2, 2, 2});
    ASSERT_TRUE(m.embed(std::move(shape)));
    ClumpPtr c = m.endClump();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->vertexCount(), 9);
    EXPECT_EQ(c->polygonCount(), 6);
    EXPECT_EQ(c->polygon(1).vertices[0], 2);  // corners renumbered after the foot vertex
    expectNear(c->vertex(2), {1, 0, 1});      // (0.5, -0.5, 0.5) scaled by 2, raised 1
    Clump* jaw = c->findTagged(201);
    ASSERT_NE(jaw, nullptr);
    EXPECT_EQ(jaw->parent(), c.get());
    expectNear(jaw->worldOrigin(), {0, 1, 2});
}
