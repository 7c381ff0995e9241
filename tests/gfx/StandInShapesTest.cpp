// The stand-in shapes of resources/shapes carry the tags and marker vertices that the cell scene
// code finds by tag.
#include "gfx/Scene.h"
#include "gfx/ShapeFile.h"
#include "gfx/ShapePath.h"

#include <vector>

#include "GfxTestUtil.h"

using namespace gfx;
using gfxtest::expectNear;

namespace gfxtest {

struct ShapesOnPath : ::testing::Test {
    std::string saved;
    void SetUp() override
    {
        saved = shapePath().get();
        shapePath().set(std::string(WKAV_SOURCE_DIR) + "/resources/shapes", ShapePath::Mode::Replace);
    }
    void TearDown() override { shapePath().set(saved, ShapePath::Mode::Replace); }
    static ClumpPtr read(const std::string& name)
    {
        std::string error;
        ClumpPtr c = readShape(name, &error);
        EXPECT_TRUE(c) << name << ": " << error;
        return c;
    }
};

}  // namespace gfxtest

using gfxtest::ShapesOnPath;

TEST_F(ShapesOnPath, MachineModelHasThePartsTheCellSceneLooksFor)
{
    ClumpPtr mill = read("Zormill.rwx");
    ASSERT_TRUE(mill);
    for (int tag : {1, 2, 3, 4, 11, 18, 20, 22, 40, 100, 101, 102, 103, 104, 111, 112, 113, 114, 121, 301, 302, 303, 304,
                    321, 322, 323, 324})
        EXPECT_NE(mill->findTagged(tag), nullptr) << tag;
    for (int tag : {200, 400, 401}) EXPECT_EQ(mill->findTagged(tag), nullptr) << tag;  // built by the program
    // Markers give the holder seats by their vertex 1.
    for (int tag : {121, 321, 322, 323, 324}) EXPECT_GE(mill->findTagged(tag)->vertexCount(), 1) << tag;
    // Holder 1 starts in the spindle as its first child (the holder in use), the others in stations
    // 2 to 4; each holder's first mount is its tool mount.
    EXPECT_EQ(mill->findTagged(100)->firstChild(), mill->findTagged(101));
    for (int s = 2; s <= 4; ++s) {
        Clump* h = mill->findTagged(100 + s);
        EXPECT_EQ(h->parent(), mill->findTagged(300 + s)) << s;
        Clump* marker = mill->findTagged(320 + s);
        expectNear(h->worldOrigin(), marker->toWorld(marker->vertex(1)));
        EXPECT_EQ(h->firstChild(), mill->findTagged(110 + s));
    }
    Clump* spindleMark = mill->findTagged(121);
    expectNear(mill->findTagged(101)->worldOrigin(), spindleMark->toWorld(spindleMark->vertex(1)));
    // The table's top is 0.124264 above its origin, where the vise and clamps are placed.
    Clump* table = mill->findTagged(2);
    float top = -1;
    table->forEach([&](Clump& c) {
        Box b = c.bounds();
        if (!b.empty()) top = std::max(top, b.max.y);
    });
    EXPECT_NEAR(top, 0.124264f, 1e-6);
    // The parts the cell moves by replacing their joints sit at the identity.
    for (int tag : {2, 3, 4, 18, 22}) EXPECT_EQ(mill->findTagged(tag)->joint(), Matrix()) << tag;
}

TEST_F(ShapesOnPath, NothingButTheSpindleStandsInTheToolsColumn)
{
    // The cut's probes look straight down at the tool's radius round its axis, from 0.049 above the
    // tool's top (the spindle's own lowest point without a tool); anything of the machine they
    // met there would be taken for a collision at every command.
    Scene scene;
    Clump* mill = scene.add(read("ZORMILL.RWX"));
    ASSERT_TRUE(mill);
    Clump* spindle = mill->findTagged(100);
    spindle->setStateAll(kClumpOff);
    for (float head : {0.0f, -0.08f, -0.16f}) {
        mill->findTagged(4)->setJoint(Matrix::translation({0, head, 0}));
        const Vec3 axis = spindle->worldOrigin();
        const float from = mill->findTagged(111)->worldOrigin().y, to = spindle->worldBounds().min.y + 0.06f;
        for (float r : {0.0f, 0.01f, 0.025f})
            for (int a = 0; a < 360; a += 45) {
                const float rad = float(a) * 3.14159265f / 180;
                const Vec3 top{axis.x + r * std::cos(rad), to, axis.z + r * std::sin(rad)};
                EXPECT_FALSE(scene.pickRay({top, {0, -1, 0}}, 0, to - from).hit()) << head << " " << r << " " << a;
            }
    }
}

TEST_F(ShapesOnPath, FixtureAndToolShapesHaveTheirParts)
{
    struct Case {
        const char* name;
        std::vector<int> tags;
    };
    const Case cases[] = {
        {"PneuVise.rwx", {201, 202}},
        {"PNEUVISESINGLE.RWX", {201, 202}},
        {"ZORMILLTABLE.RWX", {}},
        {"ANALOG.RWX", {}},
        {"SmallManualVise.rwx", {201, 202}},
        {"SmallClamp.rwx", {231, 232, 233, 234, 235}},
        {"SmallClampExt.rwx", {231, 232, 233, 234, 235}},
        {"SmallManualViseClamp.rwx", {}},
        {"ManualViseClamp.rwx", {}},
    };
    for (const auto& c : cases) {
        ClumpPtr s = read(c.name);
        ASSERT_TRUE(s) << c.name;
        for (int tag : c.tags) EXPECT_NE(s->findTagged(tag), nullptr) << c.name << " " << tag;
        for (int tag : {200, 400, 401}) EXPECT_EQ(s->findTagged(tag), nullptr) << c.name;
    }
    // Tools: 1/4 inch wide and 1 inch long, hanging from the mount, so that the scale
    // (4 x diameter, length, 4 x diameter) in inches gives their size in metres.
    for (const char* name : {"ENDMILL.RWX", "BALLMILL.RWX", "BULLMILL.RWX", "DRILLMILL.RWX"}) {
        ClumpPtr t = read(name);
        ASSERT_TRUE(t) << name;
        Box b = t->bounds();
        EXPECT_NEAR(b.min.y, -0.0254f, 1e-6) << name;
        EXPECT_NEAR(b.max.y, 0, 1e-6) << name;
        EXPECT_NEAR(b.max.x, 0.003175f, 1e-6) << name;
    }
}

// Each arm's links follow one another (a part found by its tag carries everything beyond it), start at
// identity joints (the animators replace them with turns) up to the gripper at the wrist's end, and end in two fingers on either side of the
// closing axis; the grippers read on their own carry the tags their robots' gripper types look for.
TEST_F(ShapesOnPath, RobotAndGripperShapesChainTheirTaggedParts)
{
    const struct {
        const char* file;
        std::vector<int> chain;  // root first, the fingers' parent last
        int finger1, finger2;
        std::vector<int> more;   // further parts below the last of the chain
    } cases[] = {
        {"WY9.RWX", {2, 1, 5, 4, 3, 8}, 6, 7, {}},
        {"WY9CELL.RWX", {2, 1, 5, 4, 3, 8}, 6, 7, {}},
        {"WY4CELL.RWX", {8, 6, 5, 4, 7, 3}, 1, 2, {21, 22, 23, 24, 25, 26, 27, 28}},
        {"WY3GRIP.RWX", {3}, 11, 13, {10, 12}},
        {"WY2GRIP.RWX", {3}, 11, 13, {10, 12}},
        {"PNEUGRIP.RWX", {}, 6, 7, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ClumpPtr shape = read(c.file);
        ASSERT_TRUE(shape);
        Clump* last = shape.get();
        for (int tag : c.chain) {
            Clump* p = shape->findTagged(tag);
            ASSERT_NE(p, nullptr) << tag;
            EXPECT_TRUE(p == last || p->parent() == last) << tag;
            // The turned links start at identity (the small arm's wrist turns about its own middle); the gripper body is
            // carried to the wrist by its joint.
            if (c.chain.size() > 1 && tag != c.chain.back() && !(c.file == std::string("WY4CELL.RWX") && tag == 7)) {
                EXPECT_TRUE(p->joint() == Matrix()) << tag;
            }
            last = p;
        }
        if (c.chain.size() > 1) {
            EXPECT_GT(last->worldOrigin().x, 0.1f);
        }
        for (int tag : c.more) {
            Clump* p = last->findTagged(tag);
            ASSERT_NE(p, nullptr) << tag;
            EXPECT_NE(p, last);
        }
        Clump* f1 = last->findTagged(c.finger1);
        Clump* f2 = last->findTagged(c.finger2);
        ASSERT_TRUE(f1 && f2);
        // Sliding fingers hang from the gripper body; hinged ones from their links.
        EXPECT_TRUE(f1->parent() == last || (f1->parent() && f1->parent() != last && last->findTagged(f1->parent()->tag())));
        EXPECT_TRUE(f2->parent() == last || (f2->parent() && f2->parent() != last && last->findTagged(f2->parent()->tag())));
        // On either side of the closing axis through the gripper's origin (hinged fingers drawn shut touch it).
        const Vec3 o = last->worldOrigin();
        const Box b1 = f1->worldBounds(), b2 = f2->worldBounds();
        const float e = 1e-6f;
        EXPECT_TRUE((b1.max.z < o.z + e && b2.min.z > o.z - e) || (b2.max.z < o.z + e && b1.min.z > o.z - e));
    }
    // The feeder's next part waits on its top 0.03 above its origin, between rails 0.01 high.
    ClumpPtr feeder = read("FEEDER.RWX");
    ASSERT_TRUE(feeder);
    EXPECT_NEAR(feeder->worldBounds().max.y, 0.04f, 1e-6);
}
