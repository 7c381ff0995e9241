// The lathes in the cell: the slides and the chuck follow "CNCSETPOS", the tool on a cutting station turns the
// rings of the stock down to its edge, and the collision replies (a stopped spindle touching the stock, the
// spindle turning with the air chuck open, the Zorlathe's carriage at its tailstock) stop the host's motion.
#include "tests/cellsim/MillCellTest.h"

#include "sim3d/CellSim/LatheTurning.h"

#include "gfx/Modeller.h"

using namespace sim3d;
using celltest::MillCell;

namespace celltest {

class LatheCell : public MillCell {
protected:
    static constexpr float kRing = 0.001f;     // ring thickness
    static constexpr float kDiameter = 0.0254f;
    static constexpr int kRings = 20;

    void TearDown() override
    {
        MillCell::TearDown();
        ResetLatheTurning();
    }
    // The lathe's cell (the Zorlathe's unless named) with a ring stock in its chuck and a flat 4 mm wide tool in
    // station `station` (0-based), the turret turned to it.
    void prepare(const std::vector<KeyChange>& keys = {}, int station = 0, const std::string& model = "ZORLATHE")
    {
        kind = model;
        ASSERT_TRUE(openCell(keys, kind + ".3DC"));
        dress(station);
    }
    // What the lathe program adds to the cell it loaded: the stock and the tool.
    void dress(int station = 0)
    {
        gfx::Clump* chuck = lathe()->findTagged(200);
        ASSERT_TRUE(chuck);
        gfx::Modeller m;
        m.beginClump();
        m.vertex({0, 0, 0});
        gfx::ClumpPtr root = m.endClump();
        for (int k = 0; k < kRings; ++k) {
            gfx::Modeller r;
            r.beginClump();
            r.rotate({0, 0, 1}, -90);
            r.translate({0, 0.015f + float(k) * kRing, 0});
            r.cylinder(kRing, 0.05f, 0.05f, 32);
            gfx::ClumpPtr ring = r.endClump();
            ring->setTag(401 + k);
            ring->setJoint(gfx::Matrix::scaling({1, 10 * kDiameter, 10 * kDiameter}));
            root->addChild(std::move(ring));
        }
        root->setTag(400);
        stock = chuck->addChild(std::move(root));
        stock->setJoint(gfx::Matrix::translation({0.052f, 0, 0}));
        gfx::Modeller t;
        t.beginClump();
        for (float z : {0.001f, -0.001f})
            for (gfx::Vec3 p : {gfx::Vec3{-0.002f, 0, z}, {0.002f, 0, z}, {0.002f, 0.004f, z}, {-0.002f, 0.004f, z}})
                t.vertex(p);
        gfx::ClumpPtr tool = t.endClump();
        tool->setTag(111 + station);
        this->tool = lathe()->findTagged(101 + station)->addChild(std::move(tool));
        this->tool->setJoint(gfx::Matrix::translation({0, 0.016f, 0}));
        lathe()->findTagged(100)->setJoint(gfx::Matrix::rotation({1, 0, 0}, 45.0f * float(station)));
        sim3d::WyObjectData& rec = *recordOf(lathe());
        rec.linkedObject = std::int32_t(stock->handle());
        rec.solidText = kRings;
        rec.reserved[0] = std::int32_t(this->tool->handle());
        edge0 = lowest();
    }
    gfx::Clump* lathe() { return FindObjectByName(ctx(), kind + "1"); }
    gfx::Clump* lathePart(int tag) { return lathe()->findTagged(tag); }
    gfx::Vec3 latheJoint(int tag) { return lathePart(tag)->joint().origin(); }
    // The tool's lowest world point.
    gfx::Vec3 lowest()
    {
        const gfx::Box b = tool->worldBounds();
        return {(b.min.x + b.max.x) / 2, b.min.y, 0};
    }
    float axisY() { return stock->worldOrigin().y; }
    float ringX(int k) { return stock->worldOrigin().x + 0.015f + (float(k) + 0.5f) * kRing; }
    float diameter(int k) { return stock->findTagged(401 + k)->joint().transformVector({0, 1, 0}).y / 10; }
    // The slides that bring the edge's middle to x with its lowest point at `radius` above the axis.
    std::pair<float, float> at(float x, float radius) { return {x - edge0.x, axisY() + radius - edge0.y}; }
    void moveLathe(std::pair<float, float> zx, int rate = 100)
    {
        command("CNCSETPOS 1 " + std::to_string(std::lround(zx.first * 1e7)) + " " +
                std::to_string(std::lround(zx.second * 1e7)) + " " + std::to_string(rate));
    }
    std::string reply(const char* word, std::pair<float, float> zx, int rate = 100)
    {
        const long w0 = -std::lround(zx.first * 1e7) / 10;
        return std::string(word) + " 1 " + std::to_string(w0) + " " + std::to_string(std::lround(zx.second * 1e7) / 10) + " " +
               std::to_string(rate / 10) + " 0 0 0 0 0 0 0 0 0";
    }

    std::string kind = "ZORLATHE";
    gfx::Clump *stock = nullptr, *tool = nullptr;
    gfx::Vec3 edge0;
};

}  // namespace celltest

using celltest::LatheCell;

TEST_F(LatheCell, SlidesFollowTheTwoAxisValuesAndTheChuckTurnsWithTheSpindle)
{
    prepare();
    moveLathe({-0.01f, 0.02f}, 100);
    expectNear(latheJoint(2), {-0.01f, 0, 0});
    expectNear(latheJoint(3), {0, 0.02f, 0});
    const gfx::Matrix before = lathePart(4)->joint();
    moveLathe({-0.01f, 0.02f}, 100);
    EXPECT_EQ(lathePart(4)->joint().transformVector({0, 1, 0}).y, before.transformVector({0, 1, 0}).y) << "spindle off";
    command("OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0");
    moveLathe({-0.01f, 0.02f}, 100);
    EXPECT_NEAR(lathePart(4)->joint().transformVector({0, 1, 0}).y, std::cos(15 * 0.0174533f), 1e-4);
    moveLathe({-0.01f, 0.02f}, 0);
    EXPECT_NEAR(lathePart(4)->joint().transformVector({0, 1, 0}).y, std::cos(15 * 0.0174533f), 1e-4) << "rate 0 stands still";
}

TEST_F(LatheCell, ATurningToolOnACuttingStationTurnsTheRingsUnderItsEdge)
{
    prepare();
    command("OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0");
    const float r = 0.008f;
    // Plunge at ring 10, then feed to ring 15: the rings under the edge's path shrink to 2 r, the rest stay.
    moveLathe(at(ringX(10), 0.03f));
    moveLathe(at(ringX(10), r));
    moveLathe(at(ringX(15), r));
    // The edge reaches 2 mm either side of its middle: rings 9 to 16 lie wholly under its path.
    for (int k = 0; k < kRings; ++k) {
        if (k >= 9 && k <= 16) {
            EXPECT_NEAR(diameter(k), 2 * r, 0.0004f) << "ring " << k;
        } else if (k <= 6 || k >= 19) {
            EXPECT_FLOAT_EQ(diameter(k), kDiameter) << "ring " << k;
        }
    }
    // An edge at the axis parts the ring; a later pass further out never makes a ring bigger again.
    moveLathe(at(ringX(3), 0.03f));
    moveLathe(at(ringX(3), 0.03f));
    moveLathe(at(ringX(3), 0.0002f));
    EXPECT_EQ(diameter(3), 0);
    moveLathe(at(ringX(3), 0.03f));
    moveLathe(at(ringX(12), 0.03f));
    moveLathe(at(ringX(12), 0.011f));
    EXPECT_NEAR(diameter(12), 2 * r, 0.0004f);
}

TEST_F(LatheCell, ShallowPassesEachTakeTheirDepth)
{
    // Passes of a twentieth of the radius, as a turning cycle takes them: each leaves the rings it crossed at its
    // own radius (the edge lies a millimetre off the axis' plane, which a ring's circle barely feels there).
    prepare();
    command("OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0");
    const float start = kDiameter / 2;
    for (const float radius : {0.95f * start, 0.9f * start, 0.85f * start, 0.8f * start}) {
        SCOPED_TRACE(radius);
        moveLathe(at(ringX(17), 0.03f));
        moveLathe(at(ringX(17), radius));
        moveLathe(at(ringX(5), radius));
        for (int k = 6; k <= 16; ++k) EXPECT_NEAR(diameter(k), 2 * radius, 0.0001f) << "ring " << k;
        EXPECT_FLOAT_EQ(diameter(1), kDiameter) << "beyond the pass";
    }
}

TEST_F(LatheCell, AToolOnAnEvenStationNeverCuts)
{
    prepare({}, 1);
    command("OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0");
    moveLathe(at(ringX(10), 0.005f));
    for (int k = 0; k < kRings; ++k) EXPECT_FLOAT_EQ(diameter(k), kDiameter);

    // Its positions are accepted all the same: the carriage then brought to the tailstock is put back clear of it
    // with the cross slide where it stands.
    command("INIT 1 2");
    moveLathe({-0.01f, 0.03f});
    lathePart(61)->setJoint(gfx::Matrix::translation({-0.06f, 0, 0}));
    host.clear();
    moveLathe({0, 0.03f});
    const std::vector<std::string> sent = replies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rfind("IMPACT3 1 ", 0), 0u) << sent[0];
    EXPECT_NE(sent[0].find(" 30000 10 0 0 0 0 0 0 0 0 0"), std::string::npos) << sent[0];
}

TEST_F(LatheCell, ATouchWithTheSpindleStoppedIsRefusedOnceThenLetThrough)
{
    prepare();
    command("INIT 1 2");
    const auto clear = at(ringX(10), 0.03f), into = at(ringX(10), 0.008f);
    moveLathe(clear);
    host.clear();
    moveLathe(into);
    EXPECT_EQ(replies(), std::vector<std::string>{reply("IMPACTSETJOINT", clear)});
    EXPECT_FLOAT_EQ(diameter(10), kDiameter) << "a stopped spindle does not cut";
    host.clear();
    moveLathe(into);
    EXPECT_TRUE(replies().empty()) << "the latch lets the next command through";
}

// Both lathes, as a controller on the serial line finds them: the first position after the layout was loaded brings
// the stopped tool into the stock and is refused like any motion into it, with no values, since the cell has taken
// none yet. The latch takes the same position once; sent once more it is refused again with it (standing in the
// stock is no backing out of it), and backing out along the cross slide passes. A layout loaded again forgets what
// was taken and answers the same way.
TEST_F(LatheCell, TheFirstPositionAfterALoadIntoTheStockIsRefusedOnBothLathes)
{
    for (const char* model : {"ZORLATHE", "KAVLATHE"}) {
        SCOPED_TRACE(model);
        prepare({}, 0, model);
        command("INIT 1 2");
        for (int load = 0; load < 2; ++load) {
            SCOPED_TRACE(load == 0 ? "opened" : "loaded again");
            if (load == 1) {
                command("LOADFILE " + (folder / (kind + ".3DC")).string());
                dress();
            }
            const auto into = at(ringX(10), 0.008f), out = at(ringX(10), 0.03f);
            host.clear();
            moveLathe(into);
            EXPECT_EQ(replies(), std::vector<std::string>{"IMPACTSETJOINT 1"});
            EXPECT_FLOAT_EQ(diameter(10), kDiameter) << "a stopped spindle does not cut";
            host.clear();
            moveLathe(into);
            EXPECT_TRUE(replies().empty()) << ::testing::PrintToString(replies());
            moveLathe(into);
            EXPECT_EQ(replies(), std::vector<std::string>{reply("IMPACTSETJOINT", into)});
            moveLathe(into);
            host.clear();
            moveLathe(out);
            EXPECT_TRUE(replies().empty()) << ::testing::PrintToString(replies());
        }
    }
}

TEST_F(LatheCell, TurningWithTheAirChuckOpenAnswersImpact)
{
    prepare({{"General", "ChuckType", "1"}, {"General", "ChuckACC", "1"}, {"DigitalI/O1", "OUT2", "ZORLATHE1 3 ;CHUCK"}});
    command("INIT 1 2");
    const auto clear = at(ringX(10), 0.03f);
    moveLathe(clear);
    command("OUTPUT_DIGITAL 1 1 1 0 0 0 0 0 0");  // spindle on, chuck output on: open
    host.clear();
    moveLathe(clear);
    moveLathe(clear);
    EXPECT_EQ(replies(), std::vector<std::string>{reply("IMPACT", clear)}) << "once, then the latch";
    expectNear(latheJoint(201), {0, 0.03f, 0});
}

TEST_F(LatheCell, TheZorlatheCarriageAtItsTailstockAnswersImpact3)
{
    prepare();
    command("INIT 1 2");
    // The tailstock base brought 0.06 towards the chuck: the carriage at zero is then 0.07 from it.
    lathePart(61)->setJoint(gfx::Matrix::translation({-0.06f, 0, 0}));
    host.clear();
    moveLathe({0, 0.03f});
    // Nothing accepted since the layout was loaded (a host that starts with its carriage there): the impact alone,
    // with no place the machine stood to go back to; and again for the same position, since it sets no latch.
    moveLathe({0, 0.03f});
    EXPECT_EQ(replies(), (std::vector<std::string>{"IMPACT3 1", "IMPACT3 1"}));

    // 8 mm further from the tailstock the position is accepted; at zero again word 0 is put back clear of the
    // tailstock and the row's other words are the accepted ones.
    host.clear();
    moveLathe({-0.01f, 0.03f});
    EXPECT_TRUE(replies().empty());
    moveLathe({0, 0.03f});
    const float d = std::fabs(lathePart(61)->worldOrigin().x - lathePart(2)->worldOrigin().x);
    ASSERT_LT(d, 0.0714f);
    const long corrected = std::lround(std::trunc((0.0716 - d) * 1e6));
    EXPECT_EQ(replies(), std::vector<std::string>{"IMPACT3 1 " + std::to_string(corrected) + " 30000 10 0 0 0 0 0 0 0 0 0"});

    // The tailstock brought up to a carriage that stands still: the same position sent again is answered too.
    moveLathe({-0.01f, 0.03f});
    lathePart(61)->setJoint(gfx::Matrix::translation({-0.07f, 0, 0}));
    host.clear();
    moveLathe({-0.01f, 0.03f});
    const float near = std::fabs(lathePart(61)->worldOrigin().x - lathePart(2)->worldOrigin().x);
    ASSERT_LT(near, 0.0714f);
    const long back = 10000 + std::lround(std::trunc((0.0716 - near) * 1e6));
    EXPECT_EQ(replies(), std::vector<std::string>{"IMPACT3 1 " + std::to_string(back) + " 30000 10 0 0 0 0 0 0 0 0 0"});
}

