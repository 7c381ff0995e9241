// The milling cut and its replies: the tool's surface by kind, the vertices a turning tool lowers
// (and only those), the recolouring of the cut, and the collision and vise replies with their
// latches, as the control program's commands reach the cell.
#include "tests/cellsim/MillCellTest.h"

#include "sim3d/CellSim/ImpactReply.h"
#include "sim3d/CellSim/MillingCut.h"

#include "gfx/Modeller.h"

#include <limits>

using namespace sim3d;
using celltest::expectNear;
using celltest::MillCell;

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
}  // namespace

namespace celltest {

class Milling : public MillCell {
protected:
    // The cell with the vise, a 60 x 40 x 30 mm stock of 1 mm cells and the tool in the spindle,
    // the machine at its origin.
    void prepare(const std::vector<celltest::KeyChange>& keys = {}, int kind = 1, const std::string& shape = "ENDMILL.RWX",
                 float corner = 0, float taper = 0)
    {
        ASSERT_TRUE(openCell(keys));
        vise = celltest::addPneumaticVise(*machine());
        ASSERT_TRUE(vise);
        stock = celltest::addStockMesh(*vise, record(), 0.06f, 0.03f, 0.04f, 60, 40);
        tool = celltest::addTool(*machine(), record(), shape, kind, 0.25f, 1.0f, corner, taper);
        ASSERT_TRUE(stock && tool);
        tip0 = tip();
    }
    // The tool's tip on the spindle's axis, in the world.
    gfx::Vec3 tip()
    {
        const gfx::Vec3 axis = part(100)->worldOrigin();
        return {axis.x, tool->worldBounds().min.y, axis.z};
    }
    // The axes that bring the tip `above` over a world point of the machine at its origin.
    gfx::Vec3 axesOver(gfx::Vec3 p, float above) const { return {p.x - tip0.x, tip0.z - p.z, p.y + above - tip0.y}; }
    // A point on the stock's top (its own x and z, the machine at its origin).
    gfx::Vec3 onStock(float x, float z) const { return stockAtRest.transformPoint({x, 0.03f, z}); }
    void spindleOn() { command("OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0"); }
    std::string impact(const char* word, gfx::Vec3 axes, int rate = 100) const
    {
        auto tenth = [](float v) { return std::to_string(std::lround(v * 1e7) / 10); };
        return std::string(word) + " 1 " + tenth(-axes.x) + " " + tenth(axes.y) + " " + tenth(axes.z) + " " +
               std::to_string(rate / 10) + " 0 0 0 0 0 0 0 0";
    }
    void rememberStock() { stockAtRest = stock->localToWorld(); }

    gfx::Clump *vise = nullptr, *stock = nullptr, *tool = nullptr;
    gfx::Vec3 tip0;
    gfx::Matrix stockAtRest;
};

}  // namespace celltest

using celltest::Milling;

TEST(ToolSurface, HeightAtEachDistanceByToolKind)
{
    // A tool of radius 3 mm with its tip at 0; corner or flat-tip radius 1 mm; a taper rising 1 in 2.
    const float taper = std::atan(0.5f);
    const struct {
        int kind;
        float corner, angle, d, height;
    } cases[] = {
        {1, 0, 0, 0, 0},           {1, 0, 0, 0.003f, 0},
        {2, 0, 0, 0, 0},           {2, 0, 0, 0.0018f, 0.0006f},     {2, 0, 0, 0.003f, 0.003f},
        {3, 0.001f, 0, 0.002f, 0}, {3, 0.001f, 0, 0.0025f, 0.000134f}, {3, 0.001f, 0, 0.003f, 0.001f},
        {4, 0, 0, 0.002f, 0.002f},
        {5, 0.001f, taper, 0.0005f, 0}, {5, 0.001f, taper, 0.002f, 0.002f},
        {5, 0.001f, 0, 0.0005f, 0},     {5, 0.001f, 0, 0.002f, kInf},  // no slope: only the flat tip cuts
        {7, 0, 0, 0.002f, 0},            // unknown kinds cut flat
    };
    for (const auto& c : cases) {
        ToolShape t{c.kind, 0.003f, c.corner, c.angle};
        if (c.height == kInf) {
            EXPECT_EQ(ToolSurfaceHeight(t, 0, c.d), kInf) << c.kind << " at " << c.d;
            continue;
        }
        EXPECT_NEAR(ToolSurfaceHeight(t, 0, c.d), c.height, 2e-7f) << c.kind << " at " << c.d;
        EXPECT_NEAR(ToolSurfaceHeight(t, 0.5f, c.d), 0.5f + c.height, 2e-6f) << c.kind << " at " << c.d << " from 0.5";
    }
}

TEST_F(Milling, ATurningToolLowersTheTopWithinItsRadiusToItsSurfaceAndNothingElse)
{
    const struct {
        int kind;
        const char* shape;
        float corner, taper;
    } tools[] = {
        {1, "ENDMILL.RWX", 0, 0},       {2, "BALLMILL.RWX", 0, 0}, {3, "BULLMILL.RWX", 0.001f, 0},
        {4, "DRILLMILL.RWX", 0, 0},     {5, "ENDMILL.RWX", 0.001f, 0.6f}, {9, "ENDMILL.RWX", 0, 0},
    };
    // Inside the top, off the grid's lines, and on the corner where the mesh's last vertex lies.
    const gfx::Vec3 places[] = {{0.0043f, 0, -0.0021f}, {-0.03f, 0, -0.02f}};
    for (const auto& t : tools)
        for (gfx::Vec3 place : places) {
            SCOPED_TRACE(::testing::Message() << "kind " << t.kind << " at " << place.x);
            prepare({}, t.kind, t.shape, t.corner, t.taper);
            rememberStock();
            spindleOn();
            std::vector<gfx::Vec3> before(stock->vertices());
            moveTo(axesOver(onStock(place.x, place.z), -0.001f));
            const gfx::Vec3 at = tip();
            const ToolShape shape{t.kind, 0.003175f, t.corner, t.taper};
            const float floor = stock->worldBounds().min.y;
            const gfx::Matrix ltm = stock->localToWorld();
            int lowered = 0;
            for (int k = 1; k <= stock->vertexCount(); ++k) {
                const gfx::Vec3 old = before[std::size_t(k - 1)], now = stock->vertex(k);
                const gfx::Vec3 w = ltm.transformPoint(old);
                const float d = std::hypot(w.x - at.x, w.z - at.z);
                const float h = d <= shape.radius ? std::max(ToolSurfaceHeight(shape, at.y, d), floor) : kInf;
                if (h <= w.y) {
                    EXPECT_NEAR(now.y, old.y - (w.y - h), 2e-6f) << k;
                    lowered += now.y < old.y - 1e-6f;
                } else {
                    EXPECT_EQ(now, old) << k;
                }
                EXPECT_EQ(now.x, old.x);
                EXPECT_EQ(now.z, old.z);
            }
            EXPECT_GE(lowered, 2);
            if (place.x < 0) {
                EXPECT_LT(stock->vertex(stock->vertexCount()).y, before.back().y);
            }
        }
}

TEST_F(Milling, EverySecondCutRecoloursTheStock)
{
    prepare();
    rememberStock();
    spindleOn();
    auto colours = [&] {
        int cut = 0;
        for (int p = 1; p <= stock->polygonCount(); ++p) cut += stock->polygon(p).color != gfx::Color{1, 0, 0};
        return cut;
    };
    moveTo(axesOver(onStock(0, 0), -0.002f));
    EXPECT_EQ(colours(), 0);
    moveTo(axesOver(onStock(0.001f, 0), -0.002f));
    EXPECT_GT(colours(), 20);
    // Faces of the top the tool did not reach keep their colour.
    const float top = stock->bounds().max.y;
    for (int p = 1; p <= stock->polygonCount(); ++p) {
        bool uncut = true;
        for (int v : stock->polygon(p).vertices) uncut &= stock->vertex(v).y == top;
        if (uncut) {
            EXPECT_EQ(stock->polygon(p).color, (gfx::Color{1, 0, 0})) << p;
        }
    }
}

TEST(RecolourCut, ColoursByTheFacesSlopeAndDepth)
{
    gfx::Modeller m;
    m.beginClump();
    m.setColor(1, 1, 1);
    struct Face {
        gfx::Vec3 a, b, c;
        gfx::Color colour;
        float opacity;
    };
    const gfx::Color white{1, 1, 1}, steep{0.6f, 0, 0}, cut{0.6f, 0.1f, 0.1f};
    const Face faces[] = {
        {{0, 0.02f, 0}, {0, 0.02f, 0.01f}, {0.01f, 0.02f, 0}, white, 1},  // top, not cut: stays
        {{0, 0.01f, 0}, {0, 0.01f, 0.01f}, {0.01f, 0.01f, 0}, cut, 1},    // cut flat
        {{0, 0.001f, 0}, {0, 0.001f, 0.01f}, {0.01f, 0.001f, 0}, white, 0},  // cut through to the floor
        {{0, 0.01f, 0}, {0, 0.01f, 0.01f}, {0.01f, 0.019f, 0}, steep, 1},  // a slope
        {{0, 0.01f, 0}, {0.01f, 0.01f, 0}, {0, 0.01f, 0.01f}, steep, 1},  // facing down
        {{0.03f, 0, 0}, {0.03f, 0.015f, 0}, {0.03f, 0, 0.01f}, white, 1},  // side wall along x
        {{0, 0, 0.03f}, {0.01f, 0, 0.03f}, {0, 0.015f, 0.03f}, white, 1},  // side wall along z
    };
    for (const Face& f : faces) m.triangle(m.vertex(f.a), m.vertex(f.b), m.vertex(f.c));
    gfx::ClumpPtr stock = m.endClump();
    RecolourStock(*stock);
    for (int p = 1; p <= stock->polygonCount(); ++p) {
        EXPECT_EQ(stock->polygon(p).color, faces[p - 1].colour) << p;
        EXPECT_EQ(stock->polygon(p).opacity, faces[p - 1].opacity) << p;
    }
}

TEST_F(Milling, CuttingWithTheViseOpenAnswersImpactOnEverySecondCommand)
{
    prepare({{"General", "ViseType", "2"}, {"General", "ViseACC", "1"}, {"DigitalI/O1", "OUT2", "ZORMILL1 2 1"}});
    rememberStock();
    command("INIT 1 2");
    command("OUTPUT_DIGITAL 1 1 1 0 0 0 0 0 0");  // spindle on, vise output on: open
    host.clear();
    const gfx::Vec3 above = axesOver(onStock(0, 0), 0.005f);
    const gfx::Vec3 b = axesOver(onStock(0.002f, 0), -0.0005f), c = axesOver(onStock(0.004f, 0), -0.0005f);
    const gfx::Vec3 d = axesOver(onStock(0.006f, 0), -0.0005f);
    for (gfx::Vec3 p : {above, b, c, d}) moveTo(p);
    EXPECT_EQ(replies(), (std::vector<std::string>{impact("IMPACT", above), impact("IMPACT", c)}));
    // With the vise closed the same cut is accepted.
    command("OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0");
    host.clear();
    moveTo(axesOver(onStock(0.008f, 0), -0.0005f));
    moveTo(axesOver(onStock(0.010f, 0), -0.0005f));
    EXPECT_TRUE(replies().empty());
}

TEST_F(Milling, AStoppedToolLoweredOntoTheStockAnswersImpactSetJointWithTheLastValuesTaken)
{
    prepare();
    rememberStock();
    command("INIT 1 2");
    host.clear();
    const gfx::Vec3 a = axesOver(onStock(0, 0), 0.004f);
    const gfx::Vec3 near = axesOver(onStock(0, 0), 0.0007f);
    const gfx::Vec3 in = axesOver(onStock(0, 0), -0.0005f);
    moveTo(a);
    moveTo(near);  // still clear of the top: taken
    EXPECT_TRUE(replies().empty());
    moveTo(in);  // straight down onto the top: the stock is an obstacle; the reply carries the step before it
    EXPECT_EQ(replies(), std::vector<std::string>{impact("IMPACTSETJOINT", near)});
    EXPECT_EQ(cell().axes.jointValues[1][2], std::lround(near.z * 1e7) / 10);
    // The stopped tool cut nothing.
    EXPECT_NEAR(stock->worldBounds().max.y - stock->worldBounds().min.y, 0.03f - 0.0001f, 1e-6);
}

TEST_F(Milling, BeforeAnyPositionIsTakenARepliesNamesTheImpactAndTheMachineAlone)
{
    // The first position after the layout was loaded already draws the reply: the cleared row is no place the
    // machine stood, so the reply carries no values; the next position the cell takes gives them.
    const struct {
        const char* name;
        std::vector<celltest::KeyChange> keys;
        const char* outputs;
        const char* word;
    } cases[] = {
        {"a stopped tool lowered into the stock", {}, "OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0", "IMPACTSETJOINT"},
        {"a cut with the pneumatic vise open",
         {{"General", "ViseType", "2"}, {"General", "ViseACC", "1"}, {"DigitalI/O1", "OUT2", "ZORMILL1 2 1"}},
         "OUTPUT_DIGITAL 1 1 1 0 0 0 0 0 0", "IMPACT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCellSimGlobals();
        prepare(c.keys);
        rememberStock();
        command("INIT 1 2");
        command(c.outputs);
        host.clear();
        const gfx::Vec3 in = axesOver(onStock(0, 0), -0.0005f), deeper = axesOver(onStock(0.002f, 0), -0.0005f);
        moveTo(in);
        EXPECT_EQ(replies(), std::vector<std::string>{std::string(c.word) + " 1"});
        moveTo(in);  // taken: the latch lets it through
        host.clear();
        moveTo(deeper);
        EXPECT_EQ(replies(), std::vector<std::string>{impact(c.word, in)});
    }
}

TEST_F(Milling, AtTheMachinesZeroTheFirstPositionIsNoMereRaiseOfTheClearedRow)
{
    // Something under the tool where the machine stands at its zero when the layout is loaded: the first position
    // equals the cleared row but raises nothing the cell ever took, so the collision is answered.
    prepare();
    gfx::Modeller m;
    m.beginClump();
    m.block({0.02f, 0.02f, 0.02f});
    gfx::ClumpPtr block = m.endClump();
    block->setTag(999);
    gfx::Matrix joint = gfx::Matrix::translation(tip0);
    if (auto inverse = part(2)->localToWorld().inverse()) joint.combine(*inverse, gfx::Combine::Postcat);
    part(2)->addChild(std::move(block))->setJoint(joint);
    command("INIT 1 2");
    host.clear();
    moveTo({0, 0, 0});
    EXPECT_EQ(replies(), std::vector<std::string>{"IMPACTSETJOINT 1"});
    moveTo({0, 0, 0});  // the latch lets it through; from there raising is taken silently
    moveTo({0, 0, 0.001f});
    EXPECT_EQ(replies().size(), 1u) << ::testing::PrintToString(replies());
}

// Every mill and the router, as a controller on the serial line finds them: its first position after the layout was
// loaded brings the stopped spindle 0.5 mm down into the stock (a block under it) and is refused like any motion
// into it, with no values, since the cell has taken none yet. The latch takes the same position once; from there
// a move further down is refused with it, and raised clear of the block the spindle moves aside freely. A layout
// loaded again forgets what was taken and answers the same way.
TEST_F(MillCell, TheFirstPositionAfterALoadIntoTheStockIsRefusedOnEveryMillKind)
{
    const struct {
        const char* kind;
        int head;  // the part the host hangs the spindle on (the Kavmill's comes with its tool changer); 0: its own
        gfx::Vec3 at;
    } mills[] = {{"ZORMILL", 0, {}}, {"KAVMILL", 7, {0, 0.5165f, 0.1155f}}, {"PELROUTER", 0, {}}};
    for (const auto& c : mills) {
        SCOPED_TRACE(c.kind);
        const std::string file = std::string(c.kind) + ".3DC";
        ASSERT_TRUE(openCell({}, file));
        command("INIT 1 2");
        for (int load = 0; load < 2; ++load) {
            SCOPED_TRACE(load == 0 ? "opened" : "loaded again");
            if (load == 1) command("LOADFILE " + (folder / file).string());
            gfx::Clump* mill = sim3d::FindObjectByName(ctx(), std::string(c.kind) + "1");
            ASSERT_TRUE(mill);
            if (c.head) {
                gfx::Modeller spindle;
                spindle.beginClump();
                spindle.block({0.02f, 0.05f, 0.02f});
                gfx::ClumpPtr made = spindle.endClump();
                made->setTag(100);
                mill->findTagged(c.head)->addChild(std::move(made))->setJoint(gfx::Matrix::translation(c.at));
            }
            gfx::Clump* spindle = mill->findTagged(100);
            ASSERT_TRUE(spindle);
            // A block 60 mm across standing on nothing, its top 0.5 mm under the spindle's tip at the machine's zero.
            const gfx::Box head = spindle->worldBounds();
            const gfx::Vec3 axis = spindle->worldOrigin();
            gfx::Modeller m;
            m.beginClump();
            m.block({0.06f, 0.02f, 0.06f});
            gfx::ClumpPtr block = m.endClump();
            block->setTag(400);
            gfx::Matrix joint = gfx::Matrix::translation({axis.x, head.min.y - 0.0105f, axis.z});
            if (auto inverse = mill->localToWorld().inverse()) joint.combine(*inverse, gfx::Combine::Postcat);
            mill->addChild(std::move(block))->setJoint(joint);
            host.clear();
            command("CNCSETPOS 1 0 0 -10000 0");
            EXPECT_EQ(replies(), std::vector<std::string>{"IMPACTSETJOINT 1"});
            EXPECT_NEAR(spindle->worldBounds().min.y, head.min.y - 0.001f, 1e-6f) << "the spindle went down";
            host.clear();
            command("CNCSETPOS 1 0 0 -10000 0");  // the latch lets it through
            EXPECT_TRUE(replies().empty()) << ::testing::PrintToString(replies());
            command("CNCSETPOS 1 0 0 -20000 0");
            EXPECT_EQ(replies(), std::vector<std::string>{"IMPACTSETJOINT 1 0 0 -1000 0 0 0 0 0 0 0 0 0"});
            // Taken by the latch, then out of the block and aside over it: nothing else is in the way.
            command("CNCSETPOS 1 0 0 -20000 0");
            host.clear();
            command("CNCSETPOS 1 0 0 10000 0");
            command("CNCSETPOS 1 100000 100000 10000 0");
            EXPECT_TRUE(replies().empty()) << ::testing::PrintToString(replies());
        }
    }
}

TEST_F(Milling, AfterImpactSetJointTheNextCommandIsTakenWhateverItsProbesFind)
{
    prepare();
    rememberStock();
    command("INIT 1 2");
    const gfx::Vec3 near = axesOver(onStock(0, 0), 0.0007f);
    const gfx::Vec3 in = axesOver(onStock(0, 0), -0.0005f);
    const gfx::Vec3 deeper = axesOver(onStock(0, 0), -0.001f);
    moveTo(near);
    moveTo(in);
    host.clear();
    moveTo(in);  // the latch: taken, no reply, though the tool sits in the stock
    EXPECT_TRUE(replies().empty());
    EXPECT_EQ(cell().axes.jointValues[1][2], std::lround(in.z * 1e7) / 10);
    moveTo(deeper);  // the collision lasts: answered again, with the values the latch took
    EXPECT_EQ(replies(), std::vector<std::string>{impact("IMPACTSETJOINT", in)});
}

TEST_F(Milling, AStoppedToolDrivenIntoTheStockCollidesUntilItOnlyRises)
{
    prepare();
    rememberStock();
    command("INIT 1 2");
    host.clear();
    const gfx::Vec3 a = axesOver(onStock(0, 0), 0.004f);
    const gfx::Vec3 b = axesOver(onStock(0.001f, 0), -0.002f);
    const gfx::Vec3 deeper = axesOver(onStock(0.001f, 0), -0.003f);
    const gfx::Vec3 raised = axesOver(onStock(0.001f, 0), -0.0015f);
    const gfx::Vec3 aside = axesOver(onStock(0.002f, 0), -0.0015f);
    moveTo(a);
    moveTo(b);       // down and aside into the stock: refused, the reply carries a
    moveTo(b);       // after a reply the next command is taken whatever it meets
    moveTo(deeper);  // down from inside the stock: refused, with b
    moveTo(deeper);
    moveTo(raised);  // only raising is accepted silently
    moveTo(aside);   // refused again, with the raised values
    EXPECT_EQ(replies(), (std::vector<std::string>{impact("IMPACTSETJOINT", a), impact("IMPACTSETJOINT", b),
                                                   impact("IMPACTSETJOINT", raised)}));
    EXPECT_NEAR(stock->worldBounds().max.y - stock->worldBounds().min.y, 0.03f - 0.0001f, 1e-6);
}

// The tool changer's station is no obstacle, nor the holder it carries: the spindle seats itself in a station's
// holder to take a tool or put one back. The same block anywhere else is one.
TEST_F(Milling, AHolderInAStationIsNoObstacleAndTheSameBlockElsewhereIs)
{
    for (const bool inStation : {true, false}) {
        SCOPED_TRACE(inStation ? "a holder in station 1" : "the block alone");
        prepare();
        rememberStock();
        // A holder 10 mm high standing on the stock's top at its middle, on the vise as the stock is.
        const std::optional<gfx::Matrix> toVise = vise->localToWorld().inverse();
        ASSERT_TRUE(toVise);
        gfx::Modeller m;
        m.beginClump();
        m.setClumpTag(inStation ? 301 : 0);
        gfx::ClumpPtr station = m.endClump();
        m.beginClump();
        m.setClumpTag(inStation ? 101 : 0);
        m.block({0.02f, 0.01f, 0.02f});
        gfx::ClumpPtr holder = m.endClump();
        ASSERT_TRUE(station && holder);
        gfx::Clump* placed = vise->addChild(std::move(station));
        placed->setJoint(gfx::Matrix::translation(toVise->transformPoint(onStock(0, 0))));
        placed->addChild(std::move(holder))->setJoint(gfx::Matrix::translation({0, 0.005f, 0}));
        command("INIT 1 2");
        host.clear();
        moveTo(axesOver(onStock(0, 0), 0.02f));
        moveTo(axesOver(onStock(0, 0), 0.004f));  // the tool's tip inside the holder, above the stock
        if (inStation)
            EXPECT_TRUE(replies().empty()) << ::testing::PrintToString(replies());
        else
            EXPECT_EQ(replies().size(), 1u);
    }
}

TEST_F(Milling, ARapidIntoAClampAnswersImpactSetJoint)
{
    prepare();
    gfx::ClumpPtr clamp = gfx::readShape("SmallClamp.rwx");
    ASSERT_TRUE(clamp);
    clamp->setTag(210);
    clamp->setJoint(gfx::Matrix::translation({0.03f, 0.124f, -0.024f}));
    gfx::Clump* added = part(2)->addChild(std::move(clamp));
    command("INIT 1 2");
    spindleOn();
    host.clear();
    const gfx::Vec3 bar = added->toWorld({0.005f, 0.026f, 0});
    const gfx::Vec3 over = axesOver(bar, 0.01f);
    moveTo(over);
    moveTo(axesOver(bar, -0.004f));
    EXPECT_EQ(replies(), std::vector<std::string>{impact("IMPACTSETJOINT", over)});
}

TEST_F(Milling, ARunningSpindleInFreeAirAnswersNothingAndEveryPositionIsTaken)
{
    prepare();
    rememberStock();
    command("INIT 1 2");
    spindleOn();
    host.clear();
    const gfx::Vec3 positions[] = {{0, 0, 0}, {0.3f, -0.12f, 0}, {0.05f, 0, -0.1f}, axesOver(onStock(0, 0), 0.002f),
                                   axesOver(onStock(0.05f, 0.02f), 0.0005f), {0.15f, -0.05f, -0.05f}};
    for (gfx::Vec3 p : positions) {
        moveTo(p);
        const JointValueRow& stored = cell().axes.jointValues[1];
        EXPECT_EQ(stored[0], -std::lround(p.x * 1e7) / 10);
        EXPECT_EQ(stored[2], std::lround(p.z * 1e7) / 10);
    }
    EXPECT_TRUE(replies().empty());
}

TEST_F(Milling, ACutThroughTheBottomStopsAtTheFloorAndLooksForWhatIsBelow)
{
    prepare({}, 4, "DRILLMILL.RWX");
    rememberStock();
    command("INIT 1 2");
    spindleOn();
    const gfx::Vec3 over = axesOver(onStock(0, 0), 0.002f);
    moveTo(over);
    host.clear();
    const float floor = stock->worldBounds().min.y;
    moveTo(axesOver(onStock(0, 0), -0.0305f));
    EXPECT_EQ(replies(), std::vector<std::string>{impact("IMPACTSETJOINT", over)});
    EXPECT_NEAR(stock->worldBounds().min.y, floor, 1e-6);
    // The drill's point is below the floor: the vertex on its axis went down to the floor only.
    EXPECT_NEAR(stock->toWorld(stock->vertex(20 * 61 + 30 + 1)).y, floor, 1e-6);
    EXPECT_EQ(stock->state(), gfx::kClumpOn);
    EXPECT_EQ(part(100)->state(), gfx::kClumpOn);
}

TEST_F(Milling, AHostWithAMachineGetsNoCollisionsAndNoStoredValues)
{
    prepare();
    rememberStock();
    command("INIT 1 1");
    host.clear();
    moveTo(axesOver(onStock(0, 0), -0.002f));
    EXPECT_TRUE(replies().empty());
    EXPECT_EQ(cell().axes.jointValues[1], JointValueRow{});
}

TEST_F(MillCell, ImpactRepliesGoOutOnlyToAHostThatSimulatesAndRefuseTheMotionUnlessItDrivesAMachine)
{
    ASSERT_TRUE(openCell());
    cell().axes.jointValues[1] = {-12, 34, -56, 10, 0, 0, 0, 0, 0, 0, 0, 0, 99};
    const struct {
        const char* init;  // nullptr: no INIT
        int kind, result;
        const char* reply;
    } cases[] = {
        {nullptr, kReplyImpactSetJoint, 1, nullptr},
        {"INIT 1 2", kReplyImpactSetJoint, 1, "IMPACTSETJOINT 1 -12 34 -56 10 0 0 0 0 0 0 0 0"},
        {"INIT 1 2", kReplyImpact, 1, "IMPACT 1 -12 34 -56 10 0 0 0 0 0 0 0 0"},
        {"INIT 1 2", kReplyImpact3, 1, "IMPACT3 1 -12 34 -56 10 0 0 0 0 0 0 0 0"},
        {"INIT 1 2", kReplyNone, 1, nullptr},
        {"INIT 1 1", kReplyImpactSetJoint, 0, nullptr},
    };
    for (const auto& c : cases) {
        if (c.init) command(c.init);
        host.clear();
        EXPECT_EQ(SendImpactReply(ctx(), 1, c.kind), c.result) << c.kind;
        if (c.reply) {
            EXPECT_EQ(replies(), std::vector<std::string>{c.reply});
        } else {
            EXPECT_TRUE(replies().empty());
        }
    }
}
