// Operations on single objects: records, positions with X negated, turns, sizes, capacity, the
// working envelope, part moves and the cut-away display.
#include "SimTestSupport.h"

#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ObjectOperations.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace sim3d;
using simtest::SimTest;

namespace {

// Exercises the calls that read or change one object already in the layout, addressed by its
// internal id. Each test adds its objects directly at a location in a simulation window, calls an
// operation, and then compares the returned value with the clump's joint, its attached record and
// the visibility of its numbered parts. Record and model must stay in step: a refused operation
// leaves both alone, and an accepted one updates both. The working envelope is a separate clump
// whose handle lives in the context, so the tests look it up again through that handle.
struct ObjectOperations : SimTest {
    void SetUp() override
    {
        SimTest::SetUp();
        writeShape("TRASH.RWX", simtest::part(0));
        writeShape("KAVMILL.RWX", simtest::group(0, {7, 8, 9, 71, 81, 91}));
        writeShape("LEVELFLOWCTRL.RWX", simtest::group(0, {1, 2, 3, 4, 5, 6, 7, 8}));
        writeShape("WY9.RWX", simtest::group(0, {2, 1, 5, 4, 3, 8, 6, 7}));
        writeShape("LR200iC.RWX", simtest::group(0, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
        ASSERT_TRUE(open(kModeCellSimulation));
    }
    int add(const std::string& type, int id, gfx::Vec3 at = {}, float reach = 0)
    {
        WyObjectData r = WyObjectData::zeroed();
        r.setName(type + std::to_string(id));
        r.setType(type);
        r.intId = id;
        // Starting from 0.5 makes the scaled sizes easy to tell from the scale factors themselves.
        r.size1 = r.size2 = r.size3 = 0.5f;
        r.reach = reach;
        r.color = -1;
        return CreateObjectAtLocation(ctx(), r, at.x, at.y, at.z, 1);
    }
    gfx::Clump* object(int id) { return FindObjectByIntId(ctx(), id); }
    gfx::Clump* envelope() { return gfx::Clump::fromHandle(ctx().envelopeClump); }
};

}  // namespace

TEST_F(ObjectOperations, PositionsAreSeenWithXNegated)
{
    ASSERT_EQ(add("TRASH", 1, {1.5f, 0, 2}), 1);
    float x, y, z, a;
    ASSERT_EQ(GetObjectPosition(ctx(), 1, &x, &y, &z, &a), 1);
    EXPECT_FLOAT_EQ(x, -1.5f);
    EXPECT_FLOAT_EQ(y, 0.8f);  // TRASH stands on a table top
    EXPECT_FLOAT_EQ(z, 2);
    // Writing back what was just read must reproduce the joint, so the sign change of x and the
    // angle have to cancel out between getter and setter.
    const gfx::Matrix before = object(1)->joint();
    ASSERT_EQ(SetObjectPosition(ctx(), 1, x, y, z, a), 1);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(object(1)->joint().element(r, c), before.element(r, c), 1e-6);
    ASSERT_EQ(SetObjectPosition(ctx(), 1, 0.25f, 0.5f, -1, 120), 1);
    const gfx::Vec3 o = object(1)->worldOrigin();
    EXPECT_NEAR(o.x, -0.25f, 1e-6);
    // The height is taken as given; the table top that raised the new object to 0.8 plays no part
    // when it is moved.
    EXPECT_NEAR(o.y, 0.5f, 1e-6);
    EXPECT_NEAR(o.z, -1, 1e-6);
    // Null is allowed for outputs the caller does not want.
    ASSERT_EQ(GetObjectPosition(ctx(), 1, nullptr, nullptr, nullptr, &a), 1);
    EXPECT_NEAR(a, 120, 1e-3);
    // Turning is absolute.
    RotateObject(ctx(), 1, -30);
    RotateObject(ctx(), 1, -30);
    GetObjectPosition(ctx(), 1, nullptr, nullptr, nullptr, &a);
    // Two turns to -30 leave -30 and not -60.
    EXPECT_NEAR(a, -30, 1e-3);
    // A missing object is reported and gives 0.
    ui.boxes.clear();
    EXPECT_EQ(GetObjectPosition(ctx(), 99, &x, &y, &z, &a), 0);
    EXPECT_EQ(SetObjectCapacity(ctx(), 99, 4), 0);
    // Each of the two calls shows its own box, hence two equal texts.
    EXPECT_EQ(ui.boxTexts(), std::vector<std::string>(2, "Internal Error:\nCant find Object by Internal ID 99"));
}

TEST_F(ObjectOperations, APlaceBeyondAnyClickPointIsTakenWithoutOverflow)
{
    // A demo script's "CREATEDEMOPART ... 1333333333333333333333000 2000 3000": the click point it
    // stands in for is clamped (the sanitizer tree stops on an overflowing conversion).
    add("TRASH", 1, {-1.3e18f, 2000, 3000});
    // No result is expected from these places; what counts is that the calls return and that an
    // ordinary object can still be added afterwards.
    add("TRASH", 2, {std::numeric_limits<float>::infinity(), std::nanf(""), 0});
    EXPECT_EQ(add("TRASH", 3, {1.5f, 0, 2}), 1);
}

TEST_F(ObjectOperations, ScalingOutsideTheLimitsChangesNothing)
{
    ASSERT_EQ(add("TRASH", 1), 1);
    const gfx::Matrix before = object(1)->joint();
    // One factor out of range, whether too small in x or too large in y, rejects the whole call,
    // including the factors that would be fine.
    EXPECT_EQ(ScaleObject(ctx(), 1, 0.001f, 1, 1), 0);
    EXPECT_EQ(ScaleObject(ctx(), 1, 1, 50, 1), 0);
    // This points at the live record, so the checks after the accepted call read the new values
    // through it.
    const WyObjectData* r = recordOf(object(1));
    EXPECT_FLOAT_EQ(r->size1, 0.5f);  // the record still describes the model
    EXPECT_TRUE(object(1)->joint() == before);
    ASSERT_EQ(ScaleObject(ctx(), 1, 2, 3, 4), 1);
    // The factors come as x, y, z but the record keeps x, z, y: 0.5 * 2 = 1, 0.5 * 4 = 2 and 0.5 *
    // 3 = 1.5.
    EXPECT_FLOAT_EQ(r->size1, 1.0f);  // x
    EXPECT_FLOAT_EQ(r->size2, 2.0f);  // z
    EXPECT_FLOAT_EQ(r->size3, 1.5f);  // y
    // The joint carries the y factor itself, 3, and not the size 1.5 from the record.
    EXPECT_NEAR(gfx::length(object(1)->joint().row(1)), 3, 1e-5);
}

TEST_F(ObjectOperations, RecordsCopyTheirOwnWords)
{
    ASSERT_EQ(add("TRASH", 3), 1);
    SetObjectCapacity(ctx(), 3, 12);
    SetObjectShowText(ctx(), 3, 1);
    EXPECT_EQ(GetObjectShowText(ctx(), 3), 1);
    EXPECT_EQ(GetObjectShowText(ctx(), 4), 0);
    WyObjectData out;
    // The byte pattern shows which fields the call writes; those that still read 0xABABABAB were
    // left alone.
    std::memset(&out, 0xAB, sizeof out);
    ASSERT_EQ(GetObjectData(ctx(), 3, out), 1);
    EXPECT_EQ(out.nameText(), "TRASH3");
    // The capacity is kept in the record's link field.
    EXPECT_EQ(out.link, 12);
    EXPECT_EQ(out.showText, 1);
    EXPECT_EQ(out.color, -1);
    EXPECT_EQ(out.linkedObject, std::int32_t(0xABABABAB));  // not copied
    EXPECT_EQ(out.reserved[3], std::int32_t(0xABABABAB));
    ASSERT_EQ(GetObjectDataName(ctx(), "TRASH3", out), 1);
    // The lookup by name also stores the clump's handle in the last reserved word, which the
    // lookup by id leaves untouched.
    EXPECT_EQ(gfx::Clump::fromHandle(std::uint32_t(out.reserved[3])), object(3));
    // The whole name has to match; the beginning of TRASH3 is not enough.
    EXPECT_EQ(GetObjectDataName(ctx(), "TRASH", out), 0);
}

TEST_F(ObjectOperations, PartsMoveOnlyOnMachineModels)
{
    ASSERT_EQ(add("KAVMILL", 1), 1);
    ASSERT_EQ(add("TRASH", 2), 1);
    const gfx::Matrix trash = object(2)->joint();
    // The call returns 0 here and also when a part does move, so only the joint tells whether
    // something happened.
    EXPECT_EQ(MoveClump(ctx(), 2, 0, 1, 0, 0, 0.5f, 0, 0), 0);
    EXPECT_TRUE(object(2)->joint() == trash);
    gfx::Clump* p7 = object(1)->findTagged(7);
    EXPECT_EQ(MoveClump(ctx(), 1, 7, 1, 0, 0, 0.5f, 0, 0), 0);
    EXPECT_EQ(p7->joint().origin(), (gfx::Vec3{0.5f, 0, 0}));
    MoveClump(ctx(), 1, 7, 0, 0, 2, 0.25f, 0, 0);
    // The shift is axis times amount, 2 * 0.25 = 0.5 in z, without bringing the axis to unit
    // length, and it adds to the earlier shift in x.
    EXPECT_EQ(p7->joint().origin(), (gfx::Vec3{0.5f, 0, 0.5f}));
    MoveClump(ctx(), 1, 7, 0, 1, 0, 90, 1, 1);  // a turn replacing the joint
    EXPECT_NEAR(p7->joint().element(0, 2), -1, 1e-6);
    // Replacing the joint also discards both earlier shifts, so the part is back at its own
    // origin.
    EXPECT_EQ(p7->joint().origin(), (gfx::Vec3{0, 0, 0}));
}

TEST_F(ObjectOperations, CutAwayDisplaySwitchesTheTypesParts)
{
    ASSERT_EQ(add("KAVMILL", 1), 1);
    ASSERT_EQ(ShowObjectCut(ctx(), 1, 0, 1), 1);
    for (int tag : {7, 8, 9}) EXPECT_EQ(object(1)->findTagged(tag)->state(), gfx::kClumpOff) << tag;
    for (int tag : {71, 81, 91}) EXPECT_EQ(object(1)->findTagged(tag)->state(), gfx::kClumpOn) << tag;
    ASSERT_EQ(ShowObjectCut(ctx(), 1, 0, 0), 1);
    for (int tag : {7, 8, 9}) EXPECT_EQ(object(1)->findTagged(tag)->state(), gfx::kClumpOn) << tag;
    for (int tag : {71, 81, 91}) EXPECT_EQ(object(1)->findTagged(tag)->state(), gfx::kClumpOff) << tag;

    ASSERT_EQ(add("LEVELFLOW", 2), 1);
    // Part 80 is hung under part 8 only after creation, to show that switching reaches children as
    // well as the numbered part.
    object(2)->findTagged(8)->addChild(simtest::part(80));
    ASSERT_EQ(ShowObjectCut(ctx(), 2, 0, 1), 1);
    EXPECT_EQ(object(2)->findTagged(80)->state(), gfx::kClumpOff);  // the whole hierarchy of 8
    EXPECT_EQ(object(2)->findTagged(2)->state(), gfx::kClumpOn);
    EXPECT_EQ(object(2)->findTagged(3)->state(), gfx::kClumpOff);
    // A model that lacks a part is left as it was.
    gfx::Clump::destroy(object(2)->findTagged(6));
    ShowObjectCut(ctx(), 2, 0, 0);
    // Ending the cut-away would normally show part 3 again; with part 6 gone nothing is switched,
    // not even the parts that are present.
    EXPECT_EQ(object(2)->findTagged(3)->state(), gfx::kClumpOff);
    EXPECT_EQ(ShowObjectCut(ctx(), 2, 0, 0), 0);
    ASSERT_EQ(add("TRASH", 3), 1);
    // TRASH has no cut-away parts defined, so the call reports 0.
    EXPECT_EQ(ShowObjectCut(ctx(), 3, 0, 1), 0);
}

TEST_F(ObjectOperations, OneWorkingEnvelopeAtATime)
{
    ASSERT_EQ(add("WY9", 1, {0, 0, 0}, 0.5f), 1);
    ASSERT_EQ(add("LR200iC", 2, {2, 0, 0}, 0.5f), 1);
    ASSERT_EQ(SetRobotEnvelope(ctx(), 1, 1), 1);
    ASSERT_NE(envelope(), nullptr);
    const std::uint32_t first = ctx().envelopeClump;
    // Vertices count from 1: the centre, then 25 on the outer arc (2 to 26) and 25 on the inner
    // arc (27 to 51), 51 in all.
    EXPECT_EQ(envelope()->vertexCount(), 51);  // a sector: the base turns -140 to 140 degrees
    EXPECT_EQ(GetEnv(ctx(), 1), 1);
    EXPECT_EQ(recordOf(object(1))->envelope, 1);
    ASSERT_EQ(SetRobotEnvelope(ctx(), 1, 1), 1);
    // Asking again for the robot that already has the envelope keeps the same clump.
    EXPECT_EQ(ctx().envelopeClump, first);
    // The sector's arcs: the outer radius 0.65 of the row, around the base part.
    const gfx::Vec3 centre = envelope()->vertex(1);
    EXPECT_NEAR(gfx::distance(envelope()->vertex(2), centre), 0.65f, 1e-5);
    EXPECT_NEAR(gfx::distance(envelope()->vertex(27), centre), 0.2f, 1e-5);

    ASSERT_EQ(SetRobotEnvelope(ctx(), 2, 1), 1);
    // Showing the second robot's envelope destroys the first clump, so its old handle no longer
    // resolves, and the first robot's record is cleared too.
    EXPECT_EQ(gfx::Clump::fromHandle(first), nullptr);
    EXPECT_EQ(GetEnv(ctx(), 1), 0);
    EXPECT_EQ(recordOf(object(1))->envelope, 0);
    EXPECT_EQ(envelope()->vertexCount(), 100);  // a full turn gives the stadium
    int envelopes = 0;
    // Envelopes carry no object record, which separates them from any model that happens to have
    // 100 vertices.
    ctx().scene->forEachClump([&](gfx::Clump& c) { envelopes += c.vertexCount() == 100 && !recordOf(&c); });
    EXPECT_EQ(envelopes, 1);
    // Turning the robot builds it again around the new direction.
    const gfx::Vec3 v5 = envelope()->vertex(5);
    RotateObject(ctx(), 2, 90);
    EXPECT_EQ(GetEnv(ctx(), 2), 1);
    // The vertex must have moved clearly, which shows that the outline was rebuilt and not merely
    // kept.
    EXPECT_GT(gfx::distance(envelope()->vertex(5), v5), 0.1f);
    ASSERT_EQ(SetRobotEnvelope(ctx(), 2, 0), 1);
    EXPECT_EQ(envelope(), nullptr);
    // A type that is no device kind has no envelope.
    ASSERT_EQ(add("TRASH", 3), 1);
    EXPECT_EQ(SetRobotEnvelope(ctx(), 3, 1), 0);
    EXPECT_EQ(recordOf(object(3))->envelope, 0);
}
