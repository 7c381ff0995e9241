// The gripper kinds a layout can give a robot: the hinged grippers (their fingers swing shut and open
// about their hinges, and close on what lies between), the catalogue numbers of the six-axis arms with
// the arm's lengths they set and their refusals, and the wrist's own impact line on the five-joint arms.
#include "tests/cellsim/MillCellTest.h"

#include "tests/robots/StandInArm.h"

#include "sim3d/robots/Gripper.h"
#include "sim3d/robots/RobotCellGlobals.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/ObjectTypeTable.h"

#include "gfx/ShapeFile.h"

using namespace sim3d;

namespace {

class GripperKinds : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        ASSERT_TRUE(openCell());
        command("INIT 1 2");
    }
    // Writes the robot's gripper section and reads it.
    Gripper* define(RobotTaskEntry& e, const std::vector<std::pair<std::string, std::string>>& keys)
    {
        const std::string section = std::string(recordOf(e.objectClump())->nameText()) + "_Gripper";
        plat::ProfileBatch b;
        for (const auto& [key, value] : keys) b.WriteString(section, key, value);
        plat::Profile(ctx().layoutPath).Apply(b);
        host.clear();
        ui.boxes.clear();
        ReadGripperDefinition(ctx(), 1, e);
        return GripperOf(ctx(), e);
    }
    RobotTaskEntry& arm(const char* type, const char* name)
    {
        gfx::Clump* robot = robottest::addStandInArm(ctx(), type, name, {1.2f, 0.5f, 0.8f}, 1);
        return *FindRobotTask(cell().tasks, robot);
    }
    // The small cell arm as its shape file draws it, with its own hinged gripper.
    RobotTaskEntry& smallCellArm()
    {
        objectTypeRow(ObjectTypeIndex("WY4"))->shapeFile = "WY4CELL.RWX";
        gfx::ClumpPtr shape = gfx::readShape("WY4CELL.RWX");
        shape->setJoint(gfx::Matrix::translation({1.2f, 0.2f, 0.8f}));
        WyObjectData r = WyObjectData::zeroed();
        r.setName("SMALLARM");
        r.setType("WY4");
        attachRecord(*shape, r);
        gfx::Clump* robot = ctx().scene->add(std::move(shape));
        RegisterRobotTask(cell().tasks, *robot, *recordOf(robot));
        cell().axes.objects[1] = robot->handle();
        return *FindRobotTask(cell().tasks, robot);
    }
    // The gap between the fingers' middle gripping-line points.
    float gap(const Gripper& g)
    {
        gfx::Clump* f1 = gfx::Clump::fromHandle(g.finger1);
        gfx::Clump* f2 = gfx::Clump::fromHandle(g.finger2);
        return gfx::distance(f1->toWorld(f1->vertex(g.lineVertex + 2)), f2->toWorld(f2->vertex(g.lineVertex + 2)));
    }
};

}  // namespace

// Drawn shut the gripping faces meet; opened they stand the maximum opening apart; a box between them
// is found, taken and measured.
TEST_F(GripperKinds, HingedFingersSwingShutAndOpenAndTakeABox)
{
    const struct {
        const char* type;
        bool ownShape;
        int maxOpening;
    } cases[] = {{"1", false, 69999}, {"3", false, 59999}, {"1", true, 69999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.ownShape ? " own" : ""));
        RobotTaskEntry& e = c.ownShape ? smallCellArm() : arm("WY5", "HINGEARM");
        Gripper* g = define(e, {{"Type", c.type}});
        ASSERT_EQ(g->type, std::stoi(c.type));
        EXPECT_EQ(g->maxOpening, c.maxOpening);
        EXPECT_EQ(g->ownHinges, c.ownShape);
        EXPECT_TRUE(replies().empty());
        EXPECT_NEAR(gap(*g), 0, 0.0005);
        ASSERT_EQ(exec("GRIPPER 1 0"), 1);
        EXPECT_NEAR(gap(*g), c.maxOpening / 1e6, 0.001);
        // The fingers stay parallel to the gripper: their two outer gripping points keep their distance.
        gfx::Clump* f1 = gfx::Clump::fromHandle(g->finger1);
        gfx::Clump* f2 = gfx::Clump::fromHandle(g->finger2);
        const float across1 = gfx::distance(f1->toWorld(f1->vertex(g->lineVertex)), f2->toWorld(f2->vertex(g->lineVertex)));
        EXPECT_NEAR(across1, gap(*g), 0.0005);

        gfx::Clump* box = robottest::placeObject(
            ctx(), "BOX1", "BOX", 0.02f, (f1->toWorld(f1->vertex(g->lineVertex + 2)) + f2->toWorld(f2->vertex(g->lineVertex + 2))) * 0.5f);
        host.clear();
        exec("GRIPPER 1 1");
        EXPECT_EQ(g->held, box->handle());
        EXPECT_EQ(replies(), std::vector<std::string>{"SETGRIPPER 1 20.000000 0 "});
        // The links swing in an arc, so between shut and wide open the gap follows the sine of their angle.
        EXPECT_NEAR(gap(*g), 0.02, 0.0025);
        exec("GRIPPER 1 0");
        gfx::Clump::destroy(box);
        gfx::Clump::destroy(e.objectClump());
    }
}

// The catalogue numbers a six-axis arm knows, by its shape, and what each sets; the refusals come as
// message boxes and leave the robot without a gripper.
TEST_F(GripperKinds, CatalogueNumbersByArmShape)
{
    const struct {
        const char* robotType;
        const char* shape;
        const char* number;
        const char* dims;
        const char* box;  // "" when built
        float third, sixth, toolX;
    } cases[] = {
        {"WY9", "WY9.RWX", "613", "40 30 20 10 16 30 0", "", 243500, 390000, -0.224f},
        {"WY9", "WY9.RWX", "614", "40 30 20 10 16 30 0", "", 243500, 420000, -0.207f},
        {"WY9", "WY9CELL.RWX", "613", "40 30 20 10 16 30 0", "", 244000, 390000, -0.229f},
        {"WY9", "WY9CELL.RWX", "633", "40 30 20 10 16 30 0", "", 217000, 390000, -0.207f},
        {"WY9", "WY9.RWX", "633", "40 30 20 10 16 30 0", "Internal Error:\nCannot find dimetions for gripper type #633.", 0, 0, 0},
        {"WY9", "WY9.RWX", "613", "0", "Internal Error:\nCannot find dimetions for gripper type #613.", 0, 0, 0},
        {"WY9", "WY9.RWX", "613", "40 30 20", "Internal Error:\nWrong dimetions array for gripper type #613.", 0, 0, 0},
        {"WY5", "WY5.RWX", "613", "40 30 20 10 16 30 0", "Internal Error:\nCannot create gropper.", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " " + c.number + " " + c.dims);
        globals().deviceKinds = initialDeviceKinds();
        objectTypeRow(ObjectTypeIndex(c.robotType))->shapeFile = c.shape;
        RobotTaskEntry& e = arm(c.robotType, "CATARM");
        Gripper* g = define(e, {{"Type", "2"}, {"GripperCatNum", c.number}, {"Dim" + std::string(c.number), c.dims}});
        if (*c.box) {
            EXPECT_EQ(g->type, 0);
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.boxes.back().text, c.box);
        } else {
            EXPECT_EQ(g->type, 2);
            EXPECT_TRUE(ui.boxes.empty());
            const DeviceKind& kind = globals().deviceKinds[std::size_t(e.kindRow)];
            EXPECT_EQ(kind.links[2], c.third);
            EXPECT_EQ(kind.links[5], c.sixth);
            gfx::Clump* wrist = e.joint(e.jointCount - 1);
            const gfx::Vec3 tool = wrist->vertex(int(robotCellGlobals().toolPointVertex));
            EXPECT_NEAR(tool.x, c.toolX, 1e-6);
            ASSERT_TRUE(g->finger1 && g->finger2);
        }
        gfx::Clump::destroy(e.objectClump());
    }
}

// The five-joint arms also look along their wrist: something standing on that line is an impact, for
// the arms named WY3 to WY5P only.
TEST_F(GripperKinds, TheWristLineOfTheFiveJointArms)
{
    for (const char* type : {"WY5", "WY1"}) {
        SCOPED_TRACE(type);
        RobotTaskEntry& e = arm(type, "WRISTARM");
        Gripper* g = define(e, {{"Type", "3"}});
        ASSERT_EQ(g->type, 3);
        ASSERT_GT(g->wristVertex, 0);
        gfx::Clump* wrist = e.joint(4);
        const gfx::Vec3 a = wrist->toWorld(wrist->vertex(g->wristVertex));
        const gfx::Vec3 b = wrist->toWorld(wrist->vertex(g->wristVertex + 1));
        EXPECT_NEAR(gfx::distance(a, b), std::hypot(0.155f + 0.117f, 0.01f), 1e-4);
        // A thin post across the line, beyond the wrist's own block.
        gfx::Clump* post = robottest::placeObject(ctx(), "POST1", "TABLE", 0.004f, a * 0.9f + b * 0.1f);
        host.clear();
        exec("JOINT 1 1");
        const bool checked = std::string(type) == "WY5";
        EXPECT_EQ(replies(), checked ? (std::vector<std::string>{"LINEMSG ImpactWith", "IMPACTSETJOINT 1 0 0 0 0 0 0 0 0 0 0 0 0"})
                                     : std::vector<std::string>{});
        gfx::Clump::destroy(post);
        gfx::Clump::destroy(e.objectClump());
        command("JOINT 1 0");
    }
}

// Without its shape in the resource folder a hinged gripper is not built, and the robot keeps its own.
TEST_F(GripperKinds, AMissingHingedShapeLeavesTheRobotAsItWas)
{
    std::filesystem::remove(resources / "WY3GRIP.RWX");
    RobotTaskEntry& e = arm("WY5", "HINGEARM");
    gfx::Clump* own = e.joint(5);
    ASSERT_NE(own, nullptr);
    Gripper* g = define(e, {{"Type", "1"}});
    EXPECT_EQ(g->type, 0);
    EXPECT_EQ(replies(), std::vector<std::string>{"LINEMSG IDS_CannotFindGripperAtRESOURCEDir"});
    EXPECT_EQ(e.joint(5), own);
}
