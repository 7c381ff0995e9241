#include "gfx/Modeller.h"
#include "gfx/Scene.h"

#include "GfxTestUtil.h"

#include <random>

using namespace gfx;
using gfxtest::expectNear;

namespace {

ClumpPtr box(Vec3 size, Vec3 at, int tag)
{
    Modeller m;
    m.beginClump();
    m.setClumpTag(tag);
    m.block(size);
    ClumpPtr c = m.endClump();
    c->setJoint(Matrix::translation(at));
    return c;
}

// A square height field of n x n cells, `side` metres wide, top at height 0, triangulated as the
// stock mesh is: for each cell the triangles (D, B, C) and (B, A, C).
ClumpPtr heightField(int n, float side)
{
    Modeller m;
    m.beginClump();
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) m.vertex({-side / 2 + side * j / n, 0, -side / 2 + side * i / n});
    auto idx = [n](int i, int j) { return i * (n + 1) + j + 1; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            int a = idx(i, j), b = idx(i, j + 1), c = idx(i + 1, j), d = idx(i + 1, j + 1);
            m.triangle(d, b, c);
            m.triangle(b, a, c);
        }
    return m.endClump();
}

// The probe of the milling check: a 100 x 100 camera, view window 0.01, near clipping 0.051,
// placed by a translation composed in mode 2 with 90 degrees about x (looking straight down).
Camera downProbe(Vec3 at)
{
    Camera cam(100, 100);
    cam.setViewWindow(0.01f, 0.01f);
    cam.setNearClip(0.051f);
    Matrix m = Matrix::translation(at);
    m.rotate({1, 0, 0}, 90, Combine::Precat);
    cam.setMatrix(m);
    return cam;
}

}  // namespace

TEST(Pick, NearestPolygonGivesItsClumpVertexAndWorldPoint)
{
    Scene scene;
    Clump* far = scene.add(box({1, 1, 1}, {0, 0, 5}, 1));
    Clump* near = scene.add(box({1, 1, 1}, {0.2f, 0.1f, 3}, 2));
    Camera cam(101, 101);  // pixel 50 is the centre
    PickResult r = scene.pick(cam, 50, 50);
    ASSERT_TRUE(r.hit());
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.clump, near);
    expectNear(r.point, {0, 0, 2.5f});
    EXPECT_NEAR(r.depth, 2.5f, 1e-5);
    // The face towards the camera is the block's -z face; the corner nearest (0, 0, 2.5) is
    // (-0.3, -0.4, 2.5) in the world, the block's b5 (-x, -y, -z): vertex 6.
    EXPECT_EQ(near->polygon(r.polygon).vertices, (std::vector<int>{5, 6, 8, 7}));
    EXPECT_EQ(r.vertex, 6);
    near->setState(kClumpOff);
    r = scene.pick(cam, 50, 50);
    EXPECT_EQ(r.clump, far);
    far->setState(kClumpOff);
    EXPECT_FALSE(scene.pick(cam, 50, 50).hit());
}

TEST(Pick, StateIsPerClumpAndOpacityZeroFacesAreSeenThrough)
{
    Scene scene;
    Clump* parent = scene.add(box({1, 1, 1}, {0, 0, 3}, 1));
    Clump* child = parent->addChild(box({1, 1, 1}, {0, 0, 3}, 2));  // at z = 6 in the world
    Clump* floorBox = scene.add(box({4, 4, 0.1f}, {0, 0, 9}, 3));
    Camera cam(11, 11);
    parent->setState(kClumpOff);
    EXPECT_EQ(scene.pick(cam, 5, 5).clump, child);  // a hidden parent does not hide its child
    parent->setStateAll(kClumpOff);
    EXPECT_EQ(scene.pick(cam, 5, 5).clump, floorBox);
    parent->setStateAll(kClumpOn);
    parent->forEachPolygon([](Polygon& p) { p.opacity = 0; });
    EXPECT_EQ(scene.pick(cam, 5, 5).clump, child);
}

TEST(Pick, ProbeCameraAimedAtABoxSeesItAndAimedPastSeesNothing)
{
    Scene scene;
    Clump* target = scene.add(box({0.05f, 0.05f, 0.05f}, {1, 0.8f, 0.5f}, 7));
    Camera cam(100, 100);
    cam.setViewWindow(0.01f, 0.01f);
    cam.setNearClip(0.051f);
    cam.setPosition({0.2f, 1.0f, 0.1f});
    cam.pointAt({1, 0.8f, 0.5f});
    PickResult r = scene.pick(cam, 50, 50);
    ASSERT_TRUE(r.hit());
    EXPECT_EQ(r.clump, target);
    cam.pointAt({1, 0.8f, 0.6f});  // 0.1 beside the box, far outside the narrow view
    EXPECT_FALSE(scene.pick(cam, 50, 50).hit());
    // The sensor camera: 4 x 4 pixels, view window 0.25, near 0.0251, far 0.124, picked at (2, 2).
    Camera sensor(4, 4);
    sensor.setViewWindow(0.25f, 0.25f);
    sensor.setNearClip(0.0251f);
    sensor.setFarClip(0.124f);
    sensor.setPosition({1, 0.8f, 0.4f});
    sensor.pointAt({1, 0.8f, 0.6f});
    EXPECT_EQ(scene.pick(sensor, 2, 2).clump, target);
    sensor.setPosition({1, 0.8f, 0.3f});  // the face is now 0.175 away: beyond the far clipping
    sensor.pointAt({1, 0.8f, 0.6f});
    EXPECT_FALSE(scene.pick(sensor, 2, 2).hit());
}

TEST(Pick, ProbeLookingStraightDownFindsTheHeightBelow)
{
    Scene scene;
    Clump* stock = scene.add(heightField(8, 0.08f));
    stock->setJoint(Matrix::translation({0.3f, 0.85f, -0.1f}));
    Clump* table = scene.add(box({1, 0.1f, 1}, {0, 0.75f, 0}, 2));
    PickResult r = scene.pick(downProbe({0.31f, 1.0f, -0.09f}), 50, 50);
    ASSERT_TRUE(r.hit());
    EXPECT_EQ(r.clump, stock);
    EXPECT_NEAR(r.point.y, 0.85f, 1e-4);
    EXPECT_NEAR(r.point.x, 0.31f, 1e-4);
    EXPECT_NEAR(r.point.z, -0.09f, 1e-4);
    // Beside the stock the probe reaches the table top.
    r = scene.pick(downProbe({-0.2f, 1.0f, 0.2f}), 50, 50);
    EXPECT_EQ(r.clump, table);
    EXPECT_NEAR(r.point.y, 0.8f, 1e-4);
    // A stock top closer than the near clipping is not seen: the probe sees the table through it.
    r = scene.pick(downProbe({0.31f, 0.89f, -0.09f}), 50, 50);
    EXPECT_EQ(r.clump, table);
    stock->setState(kClumpOff);
    r = scene.pick(downProbe({0.31f, 1.0f, -0.09f}), 50, 50);
    EXPECT_EQ(r.clump, table);
}

TEST(Pick, PicksAfterVertexWritesSeeTheNewSurface)
{
    Scene scene;
    const int n = 64;
    Clump* hf = scene.add(heightField(n, 1.0f));
    Camera probe = downProbe({0.0f, 1.0f, 0.0f});
    EXPECT_NEAR(scene.pick(probe, 50, 50).point.y, 0, 1e-5);
    hf->index();  // built before the writes, so the writes must refit it
    // Lower a patch round the centre, as a cut does, then probe.
    for (int v = 1; v <= hf->vertexCount(); ++v) {
        Vec3 p = hf->vertex(v);
        if (std::fabs(p.x) < 0.1f && std::fabs(p.z) < 0.1f) hf->setVertex(v, {p.x, -0.3f, p.z});
    }
    PickResult r = scene.pick(probe, 50, 50);
    ASSERT_TRUE(r.hit());
    EXPECT_NEAR(r.point.y, -0.3f, 1e-5);
    // Raising one vertex above everything: a ray that used to miss its old box now hits it.
    int corner = 1;  // (-0.5, 0, -0.5)
    hf->setVertex(corner, {-0.5f, 0.5f, -0.5f});
    Ray slanted{{-0.4995f, 0.45f, -2}, {0, 0, 1}};
    r = scene.pickRay(slanted, 0, 10);
    ASSERT_TRUE(r.hit());
    EXPECT_EQ(r.vertex, corner);
    // Many rounds of writes up and down (enough for the index to tighten its boxes on the way)
    // keep agreeing with a test of every triangle.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    for (int round = 0; round < 5; ++round) {
        for (int v = 1; v <= hf->vertexCount(); ++v) {
            Vec3 p = hf->vertex(v);
            hf->setVertex(v, {p.x, u(rng) * 0.2f, p.z});
        }
        for (int k = 0; k < 50; ++k) {
            Ray ray{{u(rng), 1, u(rng)}, {u(rng) * 0.3f, -1, u(rng) * 0.3f}};
            PickResult fast = scene.pickRay(ray, 0, 10), slow = scene.pickRayBruteForce(ray, 0, 10);
            ASSERT_EQ(fast.hit(), slow.hit());
            EXPECT_EQ(fast.polygon, slow.polygon);
            EXPECT_EQ(fast.depth, slow.depth);
        }
    }
}

TEST(Pick, ViewWindowMapsPixelsAndProjectionIsItsInverse)
{
    Camera cam(200, 100);
    cam.setViewWindow(0.4f, 0.2f);
    cam.setPosition({1, 2, 3});
    cam.pointAt({1, 2, 10});  // looking along world +z: image right is world -x
    Ray r = cam.rayThroughPixel(0, 0);  // top-left corner of the image
    expectNear(r.direction, {0.4f, 0.2f, 1});
    r = cam.rayThroughPixel(200, 100);
    expectNear(r.direction, {-0.4f, -0.2f, 1});
    for (Vec3 p : {Vec3{1, 2, 5}, Vec3{1.3f, 1.9f, 4}, Vec3{0.2f, 2.5f, 9}}) {
        auto pr = cam.project(p);
        ASSERT_TRUE(pr);
        Ray back = cam.rayThroughPixel(pr->x, pr->y);
        expectNear(back.origin + back.direction * pr->depth, p, 1e-4f);
    }
    EXPECT_FALSE(cam.project({1, 2, 2}).has_value());  // behind the camera
    cam.move({0, 0, -0.5f});
    expectNear(cam.position(), {1, 2, 2.5f});
}

TEST(Pick, RandomRaysAgreeWithBruteForce)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int sceneNo = 0; sceneNo < 20; ++sceneNo) {
        Scene scene;
        std::vector<Clump*> all;
        for (int k = 0; k < 12; ++k) {
            Modeller m;
            m.beginClump();
            m.setClumpTag(k);
            m.translate({u(rng), u(rng), u(rng)});
            m.rotate({u(rng), u(rng), u(rng) + 1.5f}, u(rng) * 180);
            switch (k % 4) {
            case 0: m.block({0.1f + std::fabs(u(rng)), 0.1f + std::fabs(u(rng)), 0.1f + std::fabs(u(rng)) * 0.3f}); break;
            case 1: m.sphere(0.05f + std::fabs(u(rng)) * 0.4f, 12); break;
            case 2: m.cylinder(std::fabs(u(rng)), 0.3f, 0.1f, 7); m.disc(0, -0.3f, 7); break;
            default: {
                ClumpPtr hf = heightField(12, 0.8f);
                for (int v = 1; v <= hf->vertexCount(); ++v) {
                    Vec3 p = hf->vertex(v);
                    hf->setVertex(v, {p.x, u(rng) * 0.05f, p.z});
                }
                m.embed(std::move(hf));
            }
            }
            ClumpPtr c = m.endClump();
            ASSERT_TRUE(c);
            Matrix j = Matrix::rotation({u(rng), u(rng), u(rng) + 1.5f}, u(rng) * 90);
            j.translate({u(rng), u(rng), u(rng)}, Combine::Postcat);
            if (k % 3 == 0) j.scale({1.5f, 0.5f, 1}, Combine::Precat);
            c->setJoint(j);
            if (k >= 4 && k % 2 == 0) all.push_back(all[std::size_t(k / 2)]->addChild(std::move(c)));
            else all.push_back(scene.add(std::move(c)));
        }
        all[3]->setState(kClumpOff);
        for (int ray = 0; ray < 300; ++ray) {
            Vec3 o{u(rng) * 3, u(rng) * 3, u(rng) * 3};
            Vec3 target{u(rng) * 0.8f, u(rng) * 0.8f, u(rng) * 0.8f};
            Ray r{o, target - o};
            float tMin = ray % 5 == 0 ? 0.7f : 0.0f, tMax = ray % 7 == 0 ? 0.9f : 100.0f;
            PickResult fast = scene.pickRay(r, tMin, tMax);
            PickResult slow = scene.pickRayBruteForce(r, tMin, tMax);
            ASSERT_EQ(fast.hit(), slow.hit()) << "scene " << sceneNo << " ray " << ray;
            if (!fast.hit()) continue;
            EXPECT_EQ(fast.clump, slow.clump);
            EXPECT_EQ(fast.polygon, slow.polygon);
            EXPECT_EQ(fast.depth, slow.depth);
            EXPECT_NE(fast.clump, all[3]);
        }
        // Writing vertices of a clump whose index exists keeps the two in step.
        Clump* hfc = all[7];
        for (int v = 1; v <= hfc->vertexCount(); v += 3) {
            Vec3 p = hfc->vertex(v);
            hfc->setVertex(v, {p.x, p.y + u(rng) * 0.3f, p.z});
        }
        for (int ray = 0; ray < 100; ++ray) {
            Vec3 o{u(rng) * 3, u(rng) * 3, u(rng) * 3};
            Ray r{o, hfc->worldOrigin() - o + Vec3{u(rng) * 0.3f, u(rng) * 0.3f, u(rng) * 0.3f}};
            PickResult fast = scene.pickRay(r, 0, 100), slow = scene.pickRayBruteForce(r, 0, 100);
            ASSERT_EQ(fast.hit(), slow.hit());
            EXPECT_EQ(fast.clump, slow.clump);
            EXPECT_EQ(fast.depth, slow.depth);
        }
    }
}
