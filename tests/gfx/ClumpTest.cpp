#include "gfx/Clump.h"
#include "gfx/Scene.h"

#include "GfxTestUtil.h"

#include <cmath>
#include <set>
#include <thread>

using namespace gfx;
using gfxtest::expectNear;

namespace {

ClumpPtr tagged(int tag, Matrix joint = Matrix())
{
    ClumpPtr c = Clump::create();
    c->setTag(tag);
    c->setJoint(joint);
    return c;
}

}  // namespace

TEST(Clump, LocalToWorldComposesThroughTheHierarchy)
{
    Scene scene;
    Clump* table = scene.add(tagged(2, Matrix::translation({1, 0, 0})));
    Matrix turn = Matrix::rotation({0, 1, 0}, 90);
    Clump* vise = table->addChild(tagged(200, turn * Matrix::translation({0, 0.5f, 0})));
    Clump* jaw = vise->addChild(tagged(201, Matrix::translation({0.1f, 0, 0})));
    // The jaw's origin: (0.1, 0, 0) turned about y to (0, 0, -0.1), raised 0.5, moved by 1 along x.
    expectNear(jaw->worldOrigin(), {1, 0.5f, -0.1f});
    expectNear(jaw->toWorld({0, 0.2f, 0}), {1, 0.7f, -0.1f});
    expectNear(jaw->localToWorld(), jaw->joint() * vise->joint() * table->joint());
}

TEST(Clump, AttachAndDetachKeepTheJointMatrix)
{
    Scene scene;
    Clump* a = scene.add(tagged(1, Matrix::translation({5, 0, 0})));
    Clump* b = scene.add(tagged(2, Matrix::translation({0, 7, 0})));
    const Matrix joint = Matrix::translation({0, 0, 1});
    Clump* child = a->addChild(tagged(3, joint));
    EXPECT_EQ(child->joint(), joint);
    ClumpPtr loose = child->detach();
    ASSERT_EQ(loose.get(), child);
    EXPECT_EQ(a->childCount(), 0);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->joint(), joint);
    b->addChild(std::move(loose));
    EXPECT_EQ(child->joint(), joint);
    expectNear(child->worldOrigin(), {0, 7, 1});
    // Detaching a top-level clump takes it out of the scene.
    ClumpPtr top = b->detach();
    EXPECT_EQ(scene.clumpCount(), 1);
    EXPECT_EQ(top->scene(), nullptr);
    // A clump cannot become a child of its own descendant.
    EXPECT_EQ(child->addChild(std::move(top)), nullptr);
}

TEST(Clump, HolderMoveEndsAtTheMarkersWorldPosition)
{
    // The tool-holder transfer of the cell scene: keep the world placement, detach, make the joint a
    // translation to the marker's vertex 1 in world space, post-concatenate the inverse of the new
    // parent's local-to-world matrix, attach.
    Scene scene;
    Clump* machine = scene.add(tagged(1, Matrix::rotation({0, 1, 0}, 30) * Matrix::translation({0.4f, 0.8f, 0.1f})));
    Clump* spindle = machine->addChild(tagged(100, Matrix::translation({0, 0.3f, 0})));
    Clump* mount = machine->addChild(tagged(121, Matrix::translation({0, 0.25f, 0})));
    mount->addVertex({0.01f, 0.02f, 0.03f});
    Clump* station = machine->addChild(tagged(301, Matrix::rotation({0, 0, 1}, 15) * Matrix::translation({-0.2f, 0.1f, 0.05f})));
    Clump* holder = station->addChild(tagged(101, Matrix::translation({0.02f, 0, 0})));

    ClumpPtr h = holder->detach();
    h->setJoint(Matrix::translation(mount->toWorld(mount->vertex(1))));
    h->transformJoint(*spindle->localToWorld().inverse(), Combine::Postcat);
    spindle->addChild(std::move(h));
    expectNear(holder->worldOrigin(), mount->toWorld({0.01f, 0.02f, 0.03f}));
    EXPECT_EQ(holder->parent(), spindle);
}

TEST(Clump, TaggedSearchIncludesTheClumpItselfAndGoesDepthFirst)
{
    ClumpPtr root = tagged(7);
    Clump* a = root->addChild(tagged(1));
    Clump* deep = a->addChild(tagged(9));
    Clump* b = root->addChild(tagged(9));
    EXPECT_EQ(root->findTagged(7), root.get());
    EXPECT_EQ(root->findTagged(9), deep);  // depth first: a's subtree before b
    EXPECT_EQ(b->findTagged(9), b);
    EXPECT_EQ(root->findTagged(4), nullptr);
    EXPECT_EQ(root->firstChild(), a);
    EXPECT_EQ(a->nextSibling(), b);
    EXPECT_EQ(b->nextSibling(), nullptr);
    EXPECT_EQ(deep->root(), root.get());
}

TEST(Clump, HandlesReadAsNullOnceTheClumpIsDestroyed)
{
    Scene scene;
    Clump* parent = scene.add(tagged(1));
    Clump* child = parent->addChild(tagged(2));
    std::uint32_t hp = parent->handle(), hc = child->handle();
    EXPECT_NE(hp, 0u);
    EXPECT_NE(hp, hc);
    EXPECT_EQ(Clump::fromHandle(hc), child);
    Clump::destroy(parent);  // takes its children with it
    EXPECT_EQ(scene.clumpCount(), 0);
    EXPECT_EQ(Clump::fromHandle(hp), nullptr);
    EXPECT_EQ(Clump::fromHandle(hc), nullptr);
    EXPECT_EQ(Clump::fromHandle(0), nullptr);
    // A new clump never reuses the handle of a dead one.
    ClumpPtr fresh = Clump::create();
    EXPECT_NE(fresh->handle(), hp);
    EXPECT_NE(fresh->handle(), hc);
}

TEST(Clump, OwnedDataIsFreedWithTheClumpOrWhenReplaced)
{
    static int freed = 0;
    freed = 0;
    auto del = [](void* p) {
        ++freed;
        delete static_cast<int*>(p);
    };
    ClumpPtr c = Clump::create();
    c->setData(new int(1), del);
    c->setData(new int(2), del);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(*static_cast<int*>(c->data()), 2);
    c.reset();
    EXPECT_EQ(freed, 2);
    int borrowed = 3;
    ClumpPtr d = Clump::create();
    d->setData(&borrowed);
    d.reset();  // not owned: left alone
    EXPECT_EQ(borrowed, 3);
}

TEST(Clump, VerticesAndPolygonsAreNumberedFromOneAndCheckedOnWrite)
{
    ClumpPtr c = Clump::create();
    EXPECT_EQ(c->addVertex({0, 0, 0}), 1);
    EXPECT_EQ(c->addVertex({1, 0, 0}), 2);
    EXPECT_EQ(c->addVertex({0, 1, 0}), 3);
    EXPECT_TRUE(c->setVertex(3, {0, 2, 0}));
    EXPECT_FALSE(c->setVertex(0, {}));
    EXPECT_FALSE(c->setVertex(4, {}));
    expectNear(c->vertex(3), {0, 2, 0});
    Polygon p;
    p.vertices = {1, 2, 3};
    p.tag = 5;
    EXPECT_EQ(c->addPolygon(p), 1);
    p.vertices = {1, 2, 4};  // names a missing vertex
    EXPECT_EQ(c->addPolygon(p), 0);
    p.vertices = {1, 2};
    EXPECT_EQ(c->addPolygon(p), 0);
    EXPECT_EQ(c->polygonCount(), 1);
    EXPECT_EQ(c->polygonTagged(5), 1);
    EXPECT_EQ(c->polygonTagged(6), 0);
    Box b = c->bounds();
    expectNear(b.min, {0, 0, 0});
    expectNear(b.max, {1, 2, 0});
    EXPECT_TRUE(Clump::create()->bounds().empty());
}

// The box is kept by blocks of vertices: it follows every write, a vertex that held the box's edge moved inward
// as well as one moved out, and vertices added after it was asked for.
TEST(Clump, BoxFollowsVertexWritesInAnyBlock)
{
    ClumpPtr c = Clump::create();
    const int n = 3 * (1 << Clump::kVertexBlockShift) + 7;
    for (int k = 1; k <= n; ++k) c->addVertex({float(k % 17), float(k % 5), float(k) / float(n)});
    auto everyVertex = [&] {
        Box b;
        for (Vec3 v : c->vertices()) b.add(v);
        return b;
    };
    auto expectBox = [&](const char* after) {
        const Box b = c->bounds(), want = everyVertex();
        EXPECT_EQ(b.min, want.min) << after;
        EXPECT_EQ(b.max, want.max) << after;
    };
    expectBox("building");
    c->setVertex(n, {40, -3, 0.5f});  // out, in the last (partial) block
    expectBox("a vertex moved out");
    c->setVertex(n, {1, 1, 0.5f});    // and back in: the box shrinks again
    c->setVertex(2, {-2, 9, 2});      // the first block
    expectBox("vertices moved in two blocks");
    c->addVertex({0, 0, -4});
    expectBox("a vertex added");
}

TEST(ClumpThreads, HandlesStayUniqueAndResolveAcrossThreads)
{
    // Clumps are made and dropped on several threads at once (a host and a preview building their
    // own scenes); handles must stay unique and resolve only while their clump lives.
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::vector<std::uint32_t>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < kEach; ++i) {
                ClumpPtr c = Clump::create();
                std::uint32_t h = c->handle();
                if (Clump::fromHandle(h) != c.get()) return;
                seen[std::size_t(t)].push_back(h);
                c.reset();
                if (Clump::fromHandle(h) != nullptr) return;
            }
        });
    for (auto& th : threads) th.join();
    std::set<std::uint32_t> all;
    for (const auto& s : seen) {
        EXPECT_EQ(s.size(), std::size_t(kEach));
        all.insert(s.begin(), s.end());
    }
    EXPECT_EQ(all.size(), std::size_t(kThreads * kEach));
}

TEST(Clump, WorldBoxPolygonCentreAndDistance)
{
    auto c = Clump::create();
    for (Vec3 v : {Vec3{0, 0, 0}, Vec3{2, 0, 0}, Vec3{2, 1, 0}, Vec3{0, 1, 0}}) c->addVertex(v);
    Polygon p;
    p.vertices = {1, 2, 3, 4};
    ASSERT_EQ(c->addPolygon(p), 1);
    expectNear(c->polygonCentre(1), {1, 0.5f, 0});
    struct Case {
        const char* name;
        Matrix joint;
        Vec3 min, max;
    };
    Matrix turned = Matrix::rotation({0, 1, 0}, 90);
    turned.translate({1, 0, 0}, Combine::Postcat);
    Matrix tilted = Matrix::rotation({0, 0, 1}, 45);
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {"translated", Matrix::translation({1, 2, 3}), {1, 2, 3}, {3, 3, 3}},
        {"scaled", Matrix::scaling({2, -1, 1}), {0, -1, 0}, {4, 0, 0}},
        {"turned about y", turned, {1, 0, -2}, {1, 1, 0}},
        // Tight over the vertices, not the turned corners of the own box.
        {"tilted", tilted, {-h, 0, 0}, {2 * h, 3 * h, 0}},
    };
    for (const auto& k : cases) {
        c->setJoint(k.joint);
        Box b = c->worldBounds();
        ASSERT_FALSE(b.empty()) << k.name;
        expectNear(b.min, k.min, 1e-5f);
        expectNear(b.max, k.max, 1e-5f);
    }
    EXPECT_TRUE(Clump::create()->worldBounds().empty());
    auto a = Clump::create();
    a->setJoint(Matrix::translation({1, 1, 1}));
    Clump* child = a->addChild(Clump::create());
    child->setJoint(Matrix::translation({3, 0, 4}));
    EXPECT_NEAR(clumpDistance(*a, *child), 5, 1e-6f);
}
