// A part let go falls onto what lies under it in timed steps of about 5 cm, 100 ms apart, and its landing
// turns it onto the face it rests on with the turn it had; what is not a part, or is parked out of sight,
// stays where it is.
#include "tests/cellsim/MillCellTest.h"

#include "sim3d/robots/PartDropping.h"
#include "sim3d/robots/TimedActions.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/ObjectOperations.h"

#include <limits>

using namespace sim3d;

namespace {

class PartFalling : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        ASSERT_TRUE(openCell());
        settle();
        host.clear();
    }
    // A part of the type on the bench's free corner, its underside `above` over the bench top (0.8).
    gfx::Clump* partAbove(const char* type, float above, gfx::Vec3 size = {0.02f, 0.02f, 0.02f}, float angle = 0)
    {
        WyObjectData r = WyObjectData::zeroed();
        r.setName(type + std::to_string(++made));
        r.setType(type);
        r.typeIndex = ObjectTypeIndex(type);
        r.intId = 700 + made;
        r.size1 = size.x, r.size2 = size.y, r.size3 = size.z;
        r.color = 255;
        if (!CreateObjectAtLocation(ctx(), r, kX, kTop + above, kZ, 0)) return nullptr;
        gfx::Clump* p = FindObjectByIntId(ctx(), r.intId);
        if (p && angle != 0) p->transformJoint(gfx::Matrix::rotation({0, 1, 0}, angle), gfx::Combine::Precat);
        return p;
    }
    // The queued actions in the order they will run, taken out of the queue.
    std::vector<TimedAction> queued()
    {
        std::vector<TimedAction> all;
        TimedAction a;
        while (cell().actions.takeDue(std::numeric_limits<std::int64_t>::max(), a)) all.push_back(a);
        return all;
    }
    static constexpr float kX = -0.6f, kZ = 0.25f, kTop = 0.8f;
    int made = 0;
};

}  // namespace

// 0.32 above the bench: six equal steps of about 0.053 from now on, 100 ms apart, the landing at 600 ms on the
// bench top; 0.02 above: one step, the landing at 100 ms.
TEST_F(PartFalling, StepsOfAboutFiveCentimetresAHundredMillisecondsApart)
{
    const struct {
        float above;
        int steps;
    } cases[] = {{0.32f, 6}, {0.02f, 1}};
    for (const auto& c : cases) {
        gfx::Clump* box = partAbove("BOX", c.above);
        ASSERT_NE(box, nullptr);
        const std::int64_t now = tickCountMs();
        ASSERT_EQ(DropPart(ctx(), *box), box);
        const std::vector<TimedAction> actions = queued();
        ASSERT_EQ(actions.size(), std::size_t(c.steps + 1)) << c.above;
        const float fall = c.above;
        for (int i = 0; i < c.steps; ++i) {
            EXPECT_EQ(actions[std::size_t(i)].due, now + 100 * i) << c.above;
            EXPECT_NEAR(actions[std::size_t(i)].vector.y, -fall / float(c.steps), 1e-5) << c.above;
            EXPECT_EQ(actions[std::size_t(i)].vector.x, 0);
        }
        const TimedAction& landing = actions.back();
        EXPECT_EQ(landing.due, now + 100 * c.steps) << c.above;
        EXPECT_EQ(landing.object, box->handle());
        EXPECT_EQ(landing.code, 1);
        celltest::expectNear(landing.vector, {kX, kTop, kZ}, 1e-4f);
    }
}

// A box turned about the vertical lands on its underside with the same turn, its sizes as they were; a box let
// go again before it landed falls from where it is then, the first fall forgotten.
TEST_F(PartFalling, ABoxLandsWithTheTurnItHad)
{
    gfx::Clump* box = partAbove("BOX", 0.1f, {0.02f, 0.03f, 0.06f}, 30);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(DropPart(ctx(), *box), box);
    ASSERT_EQ(DropPart(ctx(), *box), box);
    EXPECT_EQ(cell().actions.size(), 3u);
    settle();
    EXPECT_NEAR(GetClumpWorldAngle(*box), 30, 0.01);
    EXPECT_NEAR(box->worldBounds().min.y, kTop, 2e-4);
    EXPECT_EQ(recordOf(box)->size3, 0.06f);
}

// Only parts fall; a weld plate parked out of sight (above 100) stays there; a part lying on the bench takes no
// step and keeps its place.
TEST_F(PartFalling, WhatDoesNotFall)
{
    gfx::Clump* mill = machine();
    EXPECT_EQ(DropPart(ctx(), *mill), nullptr);
    gfx::Clump* plate = partAbove("WPLATE1", 150, {0.05f, 0.004f, 0.05f});
    ASSERT_NE(plate, nullptr);
    const gfx::Vec3 parked = plate->worldOrigin();
    EXPECT_EQ(DropPart(ctx(), *plate), plate);
    gfx::Clump* resting = partAbove("BOX", 0);
    const gfx::Vec3 at = resting->worldOrigin();
    EXPECT_EQ(DropPart(ctx(), *resting), resting);
    EXPECT_TRUE(cell().actions.empty());
    settle();
    celltest::expectNear(plate->worldOrigin(), parked, 1e-4f);
    celltest::expectNear(resting->worldOrigin(), at, 1e-6f);
    EXPECT_TRUE(replies().empty()) << ::testing::PrintToString(replies());
}

// The probe for what lies under a part does not see the robot's path markers: a part over one falls past it
// onto the bench.
TEST_F(PartFalling, APathMarkerUnderThePartIsNotLandedOn)
{
    gfx::ClumpPtr marker = simtest::part(1001, 0.02f);
    marker->setJoint(gfx::Matrix::translation({kX, kTop + 0.1f, kZ}));
    ctx().scene->add(std::move(marker));
    gfx::Clump* box = partAbove("BOX", 0.3f);
    ASSERT_EQ(DropPart(ctx(), *box), box);
    settle();
    EXPECT_NEAR(box->worldBounds().min.y, kTop, 2e-4);
}

// At a load, a part over a linear slide's carriage (its part tagged 1, with no record of its own) rides on it
// from where it stands, without a fall.
TEST_F(PartFalling, AtALoadAPartOnASlidesCarriageRidesOnIt)
{
    gfx::ClumpPtr carriage = simtest::part(1, 0.1f);
    carriage->setJoint(gfx::Matrix::translation({0, 0.2f, 0}));
    gfx::ClumpPtr base = simtest::part(0, 0.3f, {&carriage});
    WyObjectData r = WyObjectData::zeroed();
    r.setName("SLIDE1");
    r.setType("LSB");
    attachRecord(*base, r);
    base->setJoint(gfx::Matrix::translation({2, 0.5f, 2}));
    gfx::Clump* slide = ctx().scene->add(std::move(base));
    WyObjectData b = WyObjectData::zeroed();
    b.setName("BOX9");
    b.setType("BOX");
    b.typeIndex = ObjectTypeIndex("BOX");
    b.intId = 790;
    b.size1 = b.size2 = b.size3 = 0.02f;
    ASSERT_TRUE(CreateObjectAtLocation(ctx(), b, 2, 0.9f, 2, 0));
    gfx::Clump* box = FindObjectByIntId(ctx(), 790);
    const gfx::Vec3 at = box->worldOrigin();
    cell().jigPass = true;
    EXPECT_EQ(DropPart(ctx(), *box), box);
    cell().jigPass = false;
    EXPECT_EQ(box->parent(), slide->findTagged(1));
    celltest::expectNear(box->worldOrigin(), at, 1e-5f);
    EXPECT_TRUE(cell().actions.empty());
}
