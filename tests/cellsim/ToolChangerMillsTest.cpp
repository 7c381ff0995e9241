// The two mills with a tool changer and a rotary table, built from their stand-in shapes: what a plain
// cell and a robot cell give each, and how "CNCSETPOS" moves their slides, rotary table and spindle.
#include "tests/cellsim/MillCellTest.h"

#include "sim3d/CellSim/CncModels.h"
#include "sim3d/CellSim/RobotTaskTable.h"

using namespace sim3d;
using celltest::expectNear;
using celltest::MillCell;

namespace {

// One machine in a cell; set 1 names `axes1`, set 2 the machine.
std::string cellWith(const std::string& type, const std::string& axes1)
{
    return "[General]\nViseType=5\n[Objects]\nCount=1\nOB1=M1," + type + ",1,1,0,0.8,0,0,1,1,1,0,0.6,0,0,0,-1,0,0,0,1\n[Axes1]\nRobot=" +
           axes1 + "\nViseType=2\nViseACC=3\n[Axes2]\nRobot=M1\n[DigitalI/O2]\nNumDChannels=1\nOUT1=M1 3 0 ;SPINDLE\n";
}

class ToolChangerMills : public MillCell {
protected:
    gfx::Clump* build(const std::string& type, const std::string& axes1)
    {
        ResetCellSimGlobals();
        writeFile(folder / "TCM.3DC", cellWith(type, axes1));
        if (!open(kModeCellSimulation, "TCM.3DC")) return nullptr;
        return FindObjectByName(ctx(), "M1");
    }
};

}  // namespace

TEST_F(ToolChangerMills, APlainCellReadsTheViseOfAxes1AndKeepsTheWayCovers)
{
    for (const char* type : {"QUILLMILL", "DOVEMILL"}) {
        SCOPED_TRACE(type);
        gfx::Clump* m = build(type, "M1");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(cellGlobals().robotCellFlag, 0);
        // "General" holds a vise type too, but these two mills read only "Axes1".
        EXPECT_EQ(cellGlobals().clampType, 2);
        EXPECT_EQ(cellGlobals().clampOutput, 3);
        for (int tag : {61, 62, 63, 64}) EXPECT_NE(m->findTagged(tag), nullptr) << tag;
        EXPECT_EQ(m->findTagged(200), nullptr);
        // The slides by their axis codes, the rotary table by hundredths of a degree about x.
        ASSERT_EQ(exec("CNCSETPOS 1 1000000 -2000000 -500000 9000 0"), 1);
        expectNear(m->findTagged(2)->joint().origin(), {-0.1f, 0, 0});
        expectNear(m->findTagged(3)->joint().origin(), {0, 0, -0.2f});
        expectNear(m->findTagged(4)->joint().origin(), {0, -0.05f, 0});
        const gfx::Matrix turned = m->findTagged(5)->joint();
        expectNear(turned.transformVector({0, 1, 0}), gfx::Matrix::rotation({1, 0, 0}, 90).transformVector({0, 1, 0}), 1e-5f);
    }
    // The DOVEMILL's door linkage stands in its closed pose.
    gfx::Clump* dove = FindObjectByName(ctx(), "M1");
    const gfx::Matrix bar = dove->findTagged(73)->joint();
    expectNear(bar.transformVector({0, 1, 0}), gfx::Matrix::rotation({1, 0, 0}, -73.4f).transformVector({0, 1, 0}), 1e-5f);
}

TEST_F(ToolChangerMills, ARobotCellGivesTheQuillmillItsViseAndSpindleAssembly)
{
    gfx::Clump* m = build("QUILLMILL", "ROBOT1");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(cellGlobals().robotCellFlag, 1);
    EXPECT_EQ(cellGlobals().clampType, 2);
    EXPECT_EQ(cellGlobals().clampOutput, 1);
    gfx::Clump* vise = m->findTagged(200);
    ASSERT_NE(vise, nullptr);
    EXPECT_EQ(vise->parent(), m->findTagged(2));
    for (int tag : {61, 62, 63, 64}) EXPECT_EQ(m->findTagged(tag), nullptr) << tag;
    gfx::Clump* spindle = m->findTagged(100);
    ASSERT_NE(spindle, nullptr);
    EXPECT_EQ(spindle->parent(), m->findTagged(4));
    expectNear(spindle->joint().origin(), {0, -0.155f, 0.187f});
    ASSERT_NE(spindle->findTagged(111), nullptr);
    expectNear(m->findTagged(3)->joint().origin(), {0, 0, -0.09f});
    expectNear(m->findTagged(2)->joint().origin(), {-0.28f, 0, 0});

    // With the spindle's output on and a rate, each command turns the quill 20 degrees further about its own axis.
    command("OUTPUT_DIGITAL 2 1");
    const gfx::Vec3 axis = spindle->worldOrigin();
    for (int n = 1; n <= 3; ++n) {
        command("CNCSETPOS 2 0 0 0 0 100");
        const gfx::Matrix j = spindle->joint();
        expectNear(j.origin(), {0, -0.155f, 0.187f});
        expectNear(j.transformVector({1, 0, 0}), gfx::Matrix::rotation({0, 1, 0}, -20.0f * float(n)).transformVector({1, 0, 0}), 1e-5f);
        expectNear(spindle->worldOrigin(), axis, 1e-6f);
    }
    // No rate, no turn.
    const gfx::Matrix still = spindle->joint();
    command("CNCSETPOS 2 0 0 0 0 0");
    EXPECT_TRUE(spindle->joint() == still);
}

TEST_F(ToolChangerMills, ARobotCellToolsTheDovemill)
{
    gfx::Clump* m = build("DOVEMILL", "ROBOT1");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(cellGlobals().clampType, 2);
    gfx::Clump* holder = m->findTagged(101);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->parent(), m->findTagged(100));
    expectNear(holder->joint().origin(), {0, -0.045f, 0});
    EXPECT_GT(holder->childCount(), 0);
    gfx::Clump* vise = m->findTagged(200);
    gfx::Clump* atc = m->findTagged(300);
    ASSERT_TRUE(vise && atc);
    EXPECT_EQ(vise->parent(), m->findTagged(2));
    EXPECT_EQ(atc->parent(), m->findTagged(2));
    expectNear(atc->joint().origin(), {0.15f, 0.01f, 0});
    for (int station = 311; station <= 314; ++station) {
        gfx::Clump* marker = atc->findTagged(station);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->state(), gfx::kClumpOff);
        EXPECT_EQ(marker->childCount() > 0, station <= 313) << station;
    }
    for (int tag = 71; tag <= 78; ++tag) EXPECT_TRUE(m->findTagged(tag)->joint() == gfx::Matrix()) << tag;
    for (int tag : {61, 62, 63, 64}) EXPECT_EQ(m->findTagged(tag), nullptr) << tag;
    expectNear(m->findTagged(31)->joint().origin(), {0, 0.345f, -0.12f});
    // The service vertex is kept in the object's record.
    const int vertex = recordOf(m)->solidText;
    ASSERT_GT(vertex, 0);
    expectNear(m->vertex(vertex), {-0.242f, 0.4f, 0.44f});
    // The rotary table is found by its tag when the task entry lacks it.
    RobotTaskEntry* e = FindRobotTask(cell().tasks, m);
    ASSERT_NE(e, nullptr);
    e->joints[3] = 0;
    command("CNCSETPOS 2 0 0 0 4500 0");
    EXPECT_EQ(e->joint(4), m->findTagged(5));
    expectNear(m->findTagged(5)->joint().transformVector({0, 1, 0}), gfx::Matrix::rotation({1, 0, 0}, 45).transformVector({0, 1, 0}), 1e-5f);
}
