// The machine models of the cell: "CNCSETPOS" moving each model's axis parts, the spindle's turn,
// the Zormill's builder in plain and robot cells, the robot task table and the axes sets.
#include "tests/cellsim/MillCellTest.h"

#include "sim3d/CellSim/CncModels.h"
#include "sim3d/CellSim/RobotTaskTable.h"

#include "sim3d/engine/TextFormat.h"

using namespace sim3d;
using celltest::expectNear;
using celltest::MillCell;

namespace {

// A machine shape of small blocks with the given part tags, each the child of the root.
gfx::ClumpPtr machineShape(std::initializer_list<int> tags)
{
    return simtest::group(1, tags);
}

std::string cellOf(const std::string& name, const std::string& type)
{
    return "[Objects]\nCount=1\nOB1=" + name + "," + type + ",1,1,0,0.8,0,0,1,1,1,0,0.6,0,0,0,-1,0,0,0,1\n[Axes1]\nRobot=" +
           name + "\n";
}

}  // namespace

TEST_F(MillCell, CncSetPosMovesEachModelsAxisPartsByTheValuesInTenthsOfMicrometres)
{
    writeShape("PELROUTER.RWX", machineShape({1, 2, 3, 10, 100}));
    writeShape("KAVMILL.RWX", machineShape({2, 14, 13, 7, 100, 61, 62, 63, 64}));
    struct Case {
        const char* type;
        std::vector<std::pair<int, gfx::Vec3>> parts;  // tag and its joint's translation
    };
    // Values 1000000, -2000000, -500000: 0.1, -0.2 and -0.05 m. The mills negate the first value;
    // the router does not, and its axes run along z, x and y.
    const Case cases[] = {
        {"ZORMILL", {{2, {-0.1f, 0, 0}}, {3, {0, 0, -0.2f}}, {4, {0, -0.05f, 0}}}},
        {"KAVMILL", {{14, {-0.1f, 0, 0}}, {13, {0, 0, -0.2f}}, {7, {0, -0.05f, 0}}}},
        {"PELROUTER", {{1, {0, 0, 0.1f}}, {2, {-0.2f, 0, 0}}, {3, {0, -0.05f, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string file = std::string(c.type) + ".3DC";
        writeFile(folder / file, cellOf("M1", c.type));
        ASSERT_TRUE(open(kModeCellSimulation, file));
        gfx::Clump* m = FindObjectByName(ctx(), "M1");
        ASSERT_TRUE(m);
        EXPECT_EQ(exec("CNCSETPOS 1 1000000 -2000000 -500000 0"), 1);
        for (const auto& [tag, at] : c.parts) expectNear(m->findTagged(tag)->joint().origin(), at);
        // All zero puts the parts back at their origins.
        command("CNCSETPOS 1 0 0 0 0");
        for (const auto& [tag, at] : c.parts) expectNear(m->findTagged(tag)->joint().origin(), {0, 0, 0});
    }
}

TEST_F(MillCell, KavmillWayCoversStretchWithTheSaddleAndTheHead)
{
    writeShape("KAVMILL.RWX", machineShape({2, 14, 13, 7, 100, 61, 62, 63, 64}));
    writeFile(folder / "KAV.3DC", cellOf("M1", "KAVMILL"));
    ASSERT_TRUE(open(kModeCellSimulation, "KAV.3DC"));
    gfx::Clump* m = FindObjectByName(ctx(), "M1");
    // 28.18 mm of the second axis closes cover 61 and stretches 62 to its full 235 mm; the head at
    // 0 leaves 63 at 28.6 mm and 64 at 257.4 mm.
    command("CNCSETPOS 1 0 281800 0 0");
    EXPECT_NEAR(m->findTagged(61)->joint().element(2, 2), 0, 1e-4);
    EXPECT_NEAR(m->findTagged(62)->joint().element(2, 2), 235, 1e-3);
    EXPECT_NEAR(m->findTagged(62)->joint().origin().z, 0.1175f, 1e-6);
    EXPECT_NEAR(m->findTagged(63)->joint().element(1, 1), 28.6f, 1e-4);
    EXPECT_NEAR(m->findTagged(64)->joint().element(1, 1), 257.4f, 1e-3);
}

TEST_F(MillCell, TheSpindleTurnsOnlyWhileItsOutputIsOnAndTheRateIsNotZero)
{
    ASSERT_TRUE(openCell());
    gfx::Clump* spindle = part(100);
    const gfx::Matrix start = spindle->joint();
    auto turnedBy = [&](float degrees) {
        gfx::Matrix expected = start;
        expected.rotate({0, 1, 0}, degrees, gfx::Combine::Postcat);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(spindle->joint().element(r, c), expected.element(r, c), 1e-5) << degrees;
    };
    command("CNCSETPOS 1 0 0 0 100");  // output 1 off
    turnedBy(0);
    command("OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0");
    command("CNCSETPOS 1 0 0 0 0");  // rate 0
    turnedBy(0);
    command("CNCSETPOS 1 0 0 0 100");
    command("CNCSETPOS 1 0 0 0 100");
    turnedBy(-30);
    // It turns about its own axis: its origin stays.
    expectNear(spindle->joint().origin(), start.origin());
}

TEST_F(MillCell, PlainZormillCellReadsTheViseFromGeneralOrElseFromAxes1)
{
    struct Case {
        std::vector<celltest::KeyChange> keys;
        int type, output;
    };
    const Case cases[] = {
        {{{"General", "ViseType", "2"}, {"General", "ViseACC", "2"}}, 2, 2},
        // ViseACC missing in "General": both come from "Axes1", 0 where missing there too.
        {{{"General", "ViseType", "2"}, {"General", "ViseACC", ""}}, 0, 0},
        {{{"General", "ViseType", "2"}, {"General", "ViseACC", ""}, {"Axes1", "ViseType", "3"}, {"Axes1", "ViseACC", "1"}}, 3, 1},
    };
    for (const Case& c : cases) {
        std::vector<celltest::KeyChange> keys = c.keys;
        ASSERT_TRUE(openCell(keys));
        EXPECT_EQ(cellGlobals().clampType, c.type);
        EXPECT_EQ(cellGlobals().clampOutput, c.output);
        EXPECT_EQ(cellGlobals().robotCellFlag, 0);
        EXPECT_EQ(part(200), nullptr);
        expectNear(jointOffset(3), {0, 0, 0});
    }
}

TEST_F(MillCell, ARobotCellGivesTheMillItsViseGuardAndToolAndStaysARobotCell)
{
    // The robot check reads the name in upper case.
    ASSERT_TRUE(openCell({{"Axes1", "Robot", "robot1"}, {"General", "ViseType", "0"}}));
    EXPECT_EQ(cellGlobals().robotCellFlag, 1);
    EXPECT_EQ(cellGlobals().clampType, 2);
    EXPECT_EQ(cellGlobals().clampOutput, 1);
    gfx::Clump* vise = part(200);
    ASSERT_TRUE(vise);
    EXPECT_EQ(vise->parent(), part(2));
    expectNear(vise->joint().origin(), {-0.26f + 0.139f, 0.125f, -0.024f});
    expectNear(vise->findTagged(201)->joint().origin(), {-0.125f, 0, 0});
    expectNear(vise->findTagged(202)->joint().origin(), {0, 0, 0.08f});
    expectNear(jointOffset(3), {0, 0, -0.07f});
    ASSERT_TRUE(part(112));
    EXPECT_EQ(part(112)->parent(), part(111));
    const gfx::Box guard = part(11)->bounds();
    EXPECT_NEAR(guard.max.y, 0.2656f, 1e-5);
    EXPECT_EQ(part(11)->polygon(1).opacity, 0.22f);

    // A plain cell loaded later in the process is still built as a robot cell.
    ASSERT_TRUE(openCell({{"General", "ViseType", "0"}}));
    EXPECT_EQ(cellGlobals().robotCellFlag, 1);
    EXPECT_EQ(cellGlobals().clampType, 0);
    expectNear(jointOffset(3), {0, 0, -0.07f});
    EXPECT_TRUE(part(112));
}

TEST_F(MillCell, TheTableCellOfTheClampPreviewLeavesTheMillsViseAlone)
{
    ASSERT_TRUE(openCell({{"General", "ViseType", "2"}, {"General", "ViseACC", "1"}}));
    ASSERT_EQ(cellGlobals().clampType, 2);
    ASSERT_TRUE(openCell({}, "ZORMILLTABLE.3DC"));
    EXPECT_EQ(cellGlobals().clampType, 2);
    EXPECT_EQ(cellGlobals().clampOutput, 1);
    gfx::Clump* table = FindObjectByName(ctx(), "ZORMILLTABLE");
    ASSERT_TRUE(table);
    EXPECT_FALSE(CncModelOfType(recordOf(table)->typeText()));
    // The preview puts stock and clamps 0.02148 above the table's origin, up to 0.165 + 0.036 along x.
    const gfx::Box top = table->bounds();
    EXPECT_NEAR(top.max.y, 0.02148f, 1e-6);
    EXPECT_GT(top.max.x, 0.201f);
    EXPECT_LT(top.min.x, -0.201f);
}

TEST_F(MillCell, TheTaskEntryHoldsTheMillsPartsAndTheTableTakesTwentyFour)
{
    ASSERT_TRUE(openCell());
    RobotTaskEntry* e = FindRobotTask(ctx(), machine());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->jointCount, 3);
    EXPECT_EQ(e->base, machine()->handle());
    const int tags[] = {2, 3, 4, 100};
    for (int j = 0; j < 4; ++j) EXPECT_EQ(e->joint(j + 1), part(tags[j])) << j;
    EXPECT_EQ(e->joint(5), nullptr);

    RobotTaskTable table;
    WyObjectData r = *recordOf(machine());
    for (int i = 1; i <= 24; ++i) EXPECT_EQ(RegisterRobotTask(table, *machine(), r), 1) << i;
    EXPECT_EQ(table.count, 24);
    EXPECT_TRUE(ui.boxes.empty());
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(RegisterRobotTask(table, *machine(), r), 0);
        EXPECT_EQ(table.count, 24);
        ASSERT_EQ(ui.boxes.size(), std::size_t(again + 1));
        EXPECT_EQ(ui.boxes.back().text, "Fatal Error:\nThe robots task table is full.\nCannot handle more then 25 robots");
    }
    r.setType("TABLE");
    EXPECT_EQ(RegisterRobotTask(table, *machine(), r), 0);
}

TEST_F(MillCell, AxesSetsReportWhatTheyCannotFindAndCncSetPosNeedsAMachine)
{
    ASSERT_TRUE(openCell({{"Axes2", "Robot", "NOBODY"}, {"Axes3", "Robot", "DIGITALIO1"}}));
    const std::vector<std::string> loaded = replies();
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), "LINEMSG IDS_ReadAxesFromINIErrorRobotNotFound"), loaded.end());
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), "LINEMSG IDS_ReadAxesErrorCannotFindRobot"), loaded.end());
    EXPECT_EQ(ctx().cell->axesSetObject(ctx(), 1), machine());
    host.clear();
    EXPECT_EQ(exec("CNCSETPOS 3 1000 0 0 0"), 0);
    EXPECT_EQ(replies(), std::vector<std::string>{"LINEMSG Cannot find CNC"});
    host.clear();
    for (const char* unbound : {"CNCSETPOS 2 1000 0 0 0", "CNCSETPOS 0 1000 0 0 0", "CNCSETPOS 26 1000 0 0 0"}) {
        EXPECT_EQ(exec(unbound), 0) << unbound;
        EXPECT_TRUE(replies().empty()) << unbound;
    }
}
