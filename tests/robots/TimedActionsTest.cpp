// The timed actions of a robot cell on a virtual clock: their order by due time and among equal due
// times, the tick that sees a node exactly due, refusals, the kinds' effects, a part deleted while its
// node waits, a clamped part finished once, and the exported entry that takes 32-bit due times.
#include "tests/cellsim/MillCellTest.h"

#include "tests/robots/StandInArm.h"

#include "sim3d/robots/CellExports.h"
#include "sim3d/robots/TimedActions.h"

#include "sim3d/engine/LayoutFiles.h"

#include <chrono>

using namespace sim3d;
using namespace std::chrono_literals;

namespace {

class TimedActions : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        ASSERT_TRUE(openCell());
        ASSERT_GT(cell().tasks.count, 0);
        host.clear();
    }
    // A part of its own in the scene (tag), at the world point.
    gfx::Clump* loosePart(int tag, gfx::Vec3 at)
    {
        gfx::ClumpPtr p = simtest::part(tag, 0.02f);
        p->setJoint(gfx::Matrix::translation(at));
        return ctx().scene->add(std::move(p));
    }
    TimedAction move(gfx::Clump* part, gfx::Vec3 by, std::int64_t inMs)
    {
        TimedAction a;
        a.kind = std::int16_t(ActionKind::Move);
        a.part = part->handle();
        a.vector = by;
        a.due = tickCountMs() + inMs;
        return a;
    }
    void tick(std::chrono::milliseconds step = 55ms)
    {
        clock.advance(step);
        window->timer(kSimTimerId);
    }
};

}  // namespace

TEST_F(TimedActions, RunInDueOrderTheLastAddedFirstAmongEqualTimes)
{
    // One part per action: the queue's order is read from the parts the nodes name.
    std::vector<gfx::Clump*> marks;
    for (int i = 0; i < 4; ++i) marks.push_back(loosePart(10 + i, {0, 0, 0}));
    ASSERT_EQ(AddTimedAction(ctx(), move(marks[0], {1, 0, 0}, 300)), 1);
    ASSERT_EQ(AddTimedAction(ctx(), move(marks[1], {1, 0, 0}, 100)), 1);
    ASSERT_EQ(AddTimedAction(ctx(), move(marks[2], {1, 0, 0}, 200)), 1);
    ASSERT_EQ(AddTimedAction(ctx(), move(marks[3], {1, 0, 0}, 200)), 1);
    // The queue as it stands: 100, 200 (added last), 200, 300.
    ActionQueue& q = cell().actions;
    std::vector<std::uint32_t> order;
    TimedAction a;
    ActionQueue copy = q;
    while (copy.takeDue(tickCountMs() + 1000, a)) order.push_back(a.part);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{marks[1]->handle(), marks[3]->handle(), marks[2]->handle(), marks[0]->handle()}));
    EXPECT_TRUE(globals().simulationActive);

    // On the clock: at 100 exactly nothing has run yet; just after, the first; the rest on later ticks.
    clock.advance(100ms);
    window->timer(kSimTimerId);
    EXPECT_EQ(q.size(), 4u);
    tick(1ms);
    EXPECT_EQ(q.size(), 3u);
    EXPECT_FLOAT_EQ(marks[1]->worldOrigin().x, 1);
    tick(100ms);
    EXPECT_EQ(q.size(), 1u);
    tick(100ms);
    EXPECT_TRUE(q.empty());
    for (gfx::Clump* m : marks) EXPECT_FLOAT_EQ(m->worldOrigin().x, 1);
    // Nothing left and no demo or welding: the tick stops its simulation work.
    EXPECT_FALSE(globals().simulationActive);
}

TEST_F(TimedActions, RefusedWithoutARegisteredRobotAndEmptiedAtAReset)
{
    gfx::Clump* p = loosePart(7, {0, 0, 0});
    // Made before the reset, which deletes the part: the action keeps only its handle.
    const TimedAction action = move(p, {1, 0, 0}, 100);
    ASSERT_EQ(AddTimedAction(ctx(), action), 1);
    ResetWorld(ctx(), "");
    EXPECT_TRUE(cell().actions.empty());
    EXPECT_EQ(AddTimedAction(ctx(), action), 0);
    EXPECT_EQ(replies(), std::vector<std::string>{"LINEMSG No robot list to add fall task to it."});
}

TEST_F(TimedActions, APartDeletedWhileItsNodeWaitsIsNotTouched)
{
    gfx::Clump* p = loosePart(7, {0, 0, 0});
    TimedAction fall;
    fall.kind = std::int16_t(ActionKind::Fall);
    fall.object = p->handle();
    fall.vector = {0, -0.05f, 0};
    fall.due = tickCountMs() + 10;
    ASSERT_EQ(AddTimedAction(ctx(), fall), 1);
    ASSERT_EQ(AddTimedAction(ctx(), move(p, {1, 0, 0}, 20)), 1);
    gfx::Clump::destroy(p);
    tick(100ms);  // under the sanitizers a use of the freed part would show here
    EXPECT_TRUE(cell().actions.empty());
}

TEST_F(TimedActions, KindsMoveTurnFallAndSwitchInputs)
{
    gfx::Clump* part = loosePart(7, {0, 0, 0});
    WyObjectData r = WyObjectData::zeroed();
    r.setType("BOX");
    attachRecord(*part, r);
    gfx::Clump* support = loosePart(8, {0.5f, 0.2f, 0});
    gfx::Clump* turned = loosePart(9, {0, 0, 0});
    const std::int64_t now = tickCountMs();
    auto add = [&](ActionKind kind, gfx::Clump* object, gfx::Clump* p, gfx::Vec3 v, float angle, int code) {
        TimedAction a;
        a.kind = std::int16_t(kind);
        a.object = object ? object->handle() : 0;
        a.part = p ? p->handle() : 0;
        a.vector = v;
        a.angle = angle;
        a.code = std::int16_t(code);
        a.due = now + 10;
        return AddTimedAction(ctx(), a);
    };
    // A step straight down, then the landing on the support, turned by 30 degrees about y.
    ASSERT_TRUE(add(ActionKind::Fall, part, nullptr, {0, -0.05f, 0}, 0, 0));
    tick();
    EXPECT_NEAR(part->worldOrigin().y, -0.05f, 1e-6);
    ASSERT_TRUE(add(ActionKind::Fall, part, support, {0.5f, 0.25f, 0.1f}, 30, 0));
    ASSERT_TRUE(add(ActionKind::TurnAboutX, nullptr, turned, {90, 0, 0}, 0, 0));
    tick();
    EXPECT_EQ(part->parent(), support);
    celltest::expectNear(part->worldOrigin(), {0.5f, 0.25f, 0.1f}, 1e-5f);
    celltest::expectNear(part->localToWorld().transformVector({1, 0, 0}), {std::cos(0.5235988f), 0, -std::sin(0.5235988f)}, 1e-5f);
    celltest::expectNear(turned->localToWorld().transformVector({0, 1, 0}), {0, 0, 1}, 1e-5f);

    // Kind 4 switches the machine's input (slot in its record) and never asks for a redraw.
    command("INIT 1 2");
    record().uniformScale = 1;  // IN2, the door
    host.clear();
    ASSERT_TRUE(add(ActionKind::DigitalInput, machine(), nullptr, {}, 0, 1));
    clock.advance(55ms);
    EXPECT_EQ(RunTimedActions(ctx()), 0);
    EXPECT_EQ(replies(), std::vector<std::string>{"INPUT_DIGITAL 1 0 1 0 0 0 0 0 0 "});
}

TEST_F(TimedActions, ALandingOnAnotherFaceRebuildsThePart)
{
    const struct {
        const char* type;
        int code;
        const char* newType;
        float s1, s2, s3;
    } cases[] = {
        {"BOX", 3, "BOX", 0.04f, 0.02f, 0.03f},
        {"BOX", 2, "BOX", 0.02f, 0.03f, 0.04f},
        {"HCYLINDER", 2, "CYLINDER", 0.02f, 0.04f, 0.03f},
        {"CYLINDER", 2, "HCYLINDER", 0.02f, 0.04f, 0.03f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.code));
        gfx::ClumpPtr made = simtest::part(0, 0.02f);
        WyObjectData r = WyObjectData::zeroed();
        r.setName("FALLER");
        r.setType(c.type);
        r.size1 = 0.02f;
        r.size2 = 0.04f;
        r.size3 = 0.03f;
        attachRecord(*made, r);
        made->setJoint(gfx::Matrix::translation({3, 0.5f, 3}));
        gfx::Clump* part = ctx().scene->add(std::move(made));
        gfx::ClumpPtr carriedShape = simtest::part(5, 0.01f);
        WyObjectData cr = WyObjectData::zeroed();
        cr.setType("BOX");
        attachRecord(*carriedShape, cr);
        gfx::Clump* child = part->addChild(std::move(carriedShape));
        TimedAction land;
        land.kind = std::int16_t(ActionKind::Fall);
        land.object = part->handle();
        land.vector = {0.3f, 0.1f, 0.2f};
        land.code = std::int16_t(c.code);
        land.due = tickCountMs() + 1;
        ASSERT_EQ(AddTimedAction(ctx(), land), 1);
        tick();
        gfx::Clump* rebuilt = FindObjectByName(ctx(), "FALLER");
        ASSERT_TRUE(rebuilt);
        const WyObjectData& nr = *recordOf(rebuilt);
        EXPECT_EQ(nr.typeText(), c.newType);
        EXPECT_FLOAT_EQ(nr.size1, c.s1);
        EXPECT_FLOAT_EQ(nr.size2, c.s2);
        EXPECT_FLOAT_EQ(nr.size3, c.s3);
        // The child it carried stays in the scene on its own, where it was, and falls from there.
        ASSERT_TRUE(gfx::Clump::fromHandle(child->handle()));
        EXPECT_EQ(child->parent(), nullptr);
        celltest::expectNear(child->worldOrigin(), {3, 0.5f, 3}, 1e-5f);
        for (int i = 0; i < 40; ++i) tick();
        EXPECT_LT(child->worldOrigin().y, 0.05f);
        DestroyObjectClump(rebuilt, ctx());
        gfx::Clump::destroy(child);
    }
}

TEST(DueTimes, ThirtyTwoBitTicksLandNearNowAcrossTheWrap)
{
    const std::int64_t now = (std::int64_t(5) << 32) + 0xFFFFFF00;  // 256 ms before a wrap of the low word
    EXPECT_EQ(DueTimeFromTick32(std::int32_t(0xFFFFFF00u + 100), now), now + 100);
    EXPECT_EQ(DueTimeFromTick32(std::int32_t(0x00000010u), now), now + 0x110);  // past the wrap: still ahead
    EXPECT_EQ(DueTimeFromTick32(std::int32_t(0xFFFFFF00u - 50), now), now - 50);  // already past: due at once
}

TEST_F(TimedActions, TheExportQueuesOnTheCurrentWindow)
{
    gfx::Clump* p = loosePart(7, {0, 0, 0});
    const float v[3] = {0, 0.1f, 0};
    const auto due = std::int32_t(std::uint32_t(tickCountMs() + 30));
    EXPECT_EQ(WY_AddUserMovementToList(nullptr, reinterpret_cast<WyClump*>(p), v, 0, 2, due), 1);
    EXPECT_EQ(WY_AddUserMovementToList(nullptr, reinterpret_cast<WyClump*>(p), nullptr, 0, 2, due), 0);
    tick(20ms);
    EXPECT_FLOAT_EQ(p->worldOrigin().y, 0);
    tick(20ms);
    EXPECT_FLOAT_EQ(p->worldOrigin().y, 0.1f);

    // The clump and matrix functions work on the scene's own objects.
    WyMatrix* m = WyCreateMatrix();
    ASSERT_TRUE(WyTranslateMatrix(m, 1, 2, 3, 1));
    EXPECT_FLOAT_EQ(WyGetMatrixElement(m, 3, 1), 2);
    EXPECT_EQ(WyGetMatrixElement(m, 4, 0), 0);
    WyMatrix* inv = WyCreateMatrix();
    ASSERT_TRUE(WyInvertMatrix(m, inv));
    EXPECT_FLOAT_EQ(WyGetMatrixElement(inv, 3, 2), -3);
    gfx::Clump* holder = loosePart(8, {1, 0, 0});
    EXPECT_TRUE(WyAddChildToClump(reinterpret_cast<WyClump*>(holder), reinterpret_cast<WyClump*>(p)));
    EXPECT_EQ(WyGetClumpParent(reinterpret_cast<WyClump*>(p)), reinterpret_cast<WyClump*>(holder));
    // A clump never goes under its own child.
    EXPECT_EQ(WyAddChildToClump(reinterpret_cast<WyClump*>(p), reinterpret_cast<WyClump*>(holder)), nullptr);
    EXPECT_EQ(WyFindTaggedClump(reinterpret_cast<WyClump*>(holder), 7), reinterpret_cast<WyClump*>(p));
    EXPECT_TRUE(WyRemoveChildFromClump(reinterpret_cast<WyClump*>(p)));
    EXPECT_EQ(WyDestroyMatrix(WyScratchMatrix()), 0);  // the library's own
    EXPECT_EQ(p->parent(), nullptr);
    WyDestroyMatrix(m);
    WyDestroyMatrix(inv);
}

TEST_F(TimedActions, AClampedPartIsFinishedOnceOrTurnsGreyOrIsRefused)
{
    gfx::Clump* holder = part(2);
    ASSERT_TRUE(holder);
    writeShape("PART7_1.RWX", simtest::part(0, 0.03f));
    const std::uint32_t machineLink = std::uint32_t(record().link);
    // A part of the type, with the id, clamped in the machine (under its table); the machine holds its id.
    auto clamped = [&](const char* type, int id) {
        gfx::Clump* p = robottest::placeObject(ctx(), type, type, 0.02f, {0, 0.05f, 0}, holder);
        recordOf(p)->intId = id;
        record().link = id;
        return p;
    };
    auto finish = [&] {
        TimedAction a;
        a.kind = std::int16_t(ActionKind::FinishPart);
        a.object = machine()->handle();
        a.part = holder->handle();
        a.due = tickCountMs() + 1;
        ASSERT_EQ(AddTimedAction(ctx(), a), 1);
        tick();
    };

    // Its finished shape replaces it under the holder, once.
    gfx::Clump* raw = clamped("PART7_0", 4301);
    const gfx::Vec3 at = raw->worldOrigin();
    const std::uint32_t rawHandle = raw->handle();
    finish();
    gfx::Clump* done = FindObjectByIntId(ctx(), 4301);
    ASSERT_TRUE(done);
    EXPECT_EQ(gfx::Clump::fromHandle(rawHandle), nullptr);
    EXPECT_EQ(done->parent(), holder);
    EXPECT_EQ(recordOf(done)->link, 1);
    celltest::expectNear(done->worldOrigin(), at, 1e-5f);
    const std::uint32_t doneHandle = done->handle();
    finish();
    EXPECT_EQ(FindObjectByIntId(ctx(), 4301)->handle(), doneHandle);

    // No finished shape for the type: the part turns grey where it is.
    gfx::Clump* plain = clamped("PART8_0", 4302);
    finish();
    ASSERT_EQ(FindObjectByIntId(ctx(), 4302), plain);
    plain->forEachPolygon([](gfx::Polygon& p) { EXPECT_FLOAT_EQ(p.surface.ambient, 0.6f); });

    // A part of several pieces whose own shape cannot be read is no part the machine knows.
    gfx::Clump* pieces = clamped("PART9_0", 4303);
    pieces->addChild(simtest::part(5, 0.01f));
    host.clear();
    finish();
    EXPECT_EQ(replies(), std::vector<std::string>{"LINEMSG InvalidPart"});
    EXPECT_EQ(FindObjectByIntId(ctx(), 4303), pieces);
    record().link = std::int32_t(machineLink);
}
