// Sending the Zormill's and the Zorlathe's tool to a clicked point or corner of the workpiece: what
// the machine's axis parts do at once in the view and the "SETJOINT" the host hears, and the clicks
// that find no workpiece.
#include "tests/cellsim/MillCellTest.h"

#include "sim3d/robots/MachineToolTarget.h"
#include "sim3d/robots/SetJointReply.h"

#include "sim3d/engine/ViewNavigation.h"
#include "sim3d/engine/World.h"

#include "gfx/Modeller.h"

#include <cmath>
#include <cstdio>
#include <sstream>

using namespace sim3d;

namespace {

class ToolTargets : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        ASSERT_TRUE(openCell());
        vise = celltest::addPneumaticVise(*machine());
        ASSERT_TRUE(vise);
        stock = celltest::addStockMesh(*vise, record(), 0.06f, 0.03f, 0.04f, 6, 4);
        tool = celltest::addTool(*machine(), record(), "ENDMILL.RWX", 1, 0.25f, 1.0f);
        ASSERT_TRUE(stock && tool);
        command("INIT 1 2");
        aimAt(stock->worldBounds());
        host.clear();
    }
    // The main view looks down on the box's top centre from the elevation, near enough that the
    // stock fills the picture's middle.
    void aimAt(const gfx::Box& b, float elevation = 89.9f)
    {
        ViewRecord& v = ctx().mainView;
        v.target = {(b.min.x + b.max.x) / 2, b.max.y, (b.min.z + b.max.z) / 2};
        v.elevation = elevation;
        v.turnAngle = 30;
        v.distance = 0.3f;
        PlaceOrbitCamera(ctx(), ctx().mainView);
    }
    std::pair<int, int> pixelOf(gfx::Vec3 world)
    {
        auto p = ctx().mainView.camera->project(world);
        return p ? std::pair{int(std::lround(p->x)), int(std::lround(p->y))} : std::pair{-1, -1};
    }
    void click(int mode, gfx::Vec3 world)
    {
        ctx().mainView.nextClick = mode;
        auto [x, y] = pixelOf(world);
        HandleViewMouse(kNoWindow, kWmLButtonDown, 0, x, y);
        HandleViewMouse(kNoWindow, kWmLButtonUp, 0, x, y);
    }
    // The point of the stock (in its own frame) that a click at the world point's pixel hits.
    gfx::Vec3 pickedOnStock(gfx::Vec3 world)
    {
        auto [x, y] = pixelOf(world);
        SetCncPickParts(ctx(), 1);
        const gfx::PickResult hit = ctx().scene->pick(*ctx().mainView.camera, x, y);
        SetCncPickParts(ctx(), 0);
        EXPECT_EQ(hit.clump, stock);
        return stock->localToWorld().inverse().value_or(gfx::Matrix()).transformPoint(hit.point);
    }
    gfx::Vec3 toolPoint()
    {
        const gfx::Box b = tool->worldBounds();
        return {(b.min.x + b.max.x) / 2, b.min.y, (b.min.z + b.max.z) / 2};
    }
    // The eight values of the "SETJOINT" among the replies, which must be the only one.
    std::vector<long> setJoint()
    {
        std::vector<long> values;
        int count = 0;
        for (const std::string& r : replies()) {
            if (r.rfind("SETJOINT ", 0) != 0) continue;
            ++count;
            EXPECT_EQ(r.substr(r.size() - 3), " \r\n");
            std::istringstream in(r.substr(9));
            long set = 0, v = 0;
            in >> set;
            EXPECT_EQ(set, 1);
            while (in >> v) values.push_back(v);
        }
        EXPECT_EQ(count, 1) << ::testing::PrintToString(replies());
        return values;
    }
    long micrometres(int tag, float gfx::Vec3::*c) { return long(std::trunc(double(jointOffset(tag).*c) * 1e6)); }

    gfx::Clump *vise = nullptr, *stock = nullptr, *tool = nullptr;
};

}  // namespace

TEST_F(ToolTargets, ToolToPointBringsTheToolTipOntoThePickedPoint)
{
    const gfx::Box b = stock->worldBounds();
    const gfx::Vec3 picked{b.min.x + 0.012f, b.max.y, b.max.z - 0.009f};
    const gfx::Vec3 hit = pickedOnStock(picked);
    click(kClickToolToPoint, picked);
    const std::vector<long> v = setJoint();
    ASSERT_EQ(v.size(), 8u);
    // Table (x, tag 2), saddle (z, tag 3), head (y, tag 4): the values are their joint offsets.
    EXPECT_EQ(v[0], micrometres(2, &gfx::Vec3::x));
    EXPECT_EQ(v[1], micrometres(3, &gfx::Vec3::z));
    EXPECT_EQ(v[2], micrometres(4, &gfx::Vec3::y));
    EXPECT_EQ(std::vector<long>(v.begin() + 3, v.end()), std::vector<long>(5, 0));
    // The axes moved in the view at once: the tip stands on the stock where the click was (to a
    // pixel's worth of the picture).
    const gfx::Vec3 t = toolPoint();
    const gfx::Box after = stock->worldBounds();
    EXPECT_NEAR(t.y, after.max.y, 1e-4);
    const gfx::Vec3 target = stock->toWorld(hit);
    EXPECT_NEAR(t.x, target.x, 1e-5);
    EXPECT_NEAR(t.z, target.z, 1e-5);
    EXPECT_NEAR(t.x - after.min.x, 0.012f, 1e-3);
    EXPECT_EQ(replies().front(), "LINEMSG  ");
}

TEST_F(ToolTargets, ToolToCornerTakesTheNearestTopCorner)
{
    const gfx::Box b = stock->worldBounds();
    click(kClickToolToCorner, {b.max.x - 0.004f, b.max.y, b.min.z + 0.003f});
    ASSERT_EQ(setJoint().size(), 8u);
    const gfx::Vec3 t = toolPoint();
    const gfx::Box after = stock->worldBounds();
    EXPECT_NEAR(t.x, after.max.x, 1e-5);
    EXPECT_NEAR(t.z, after.min.z, 1e-5);
    EXPECT_NEAR(t.y, after.max.y, 1e-5);
}

TEST_F(ToolTargets, AToolStraightAboveThePointOnlyLowersTheHead)
{
    const gfx::Box b = stock->worldBounds();
    const gfx::Vec3 picked{b.min.x + 0.021f, b.max.y, b.min.z + 0.013f};
    click(kClickToolToPoint, picked);
    const std::vector<long> first = setJoint();
    ASSERT_EQ(first.size(), 8u);
    // Raise the head: the tip now stands straight above the point it was sent to.
    part(4)->setJoint(gfx::Matrix::translation({0, jointOffset(4).y + 0.025f, 0}));
    const gfx::Vec3 over = toolPoint();
    // Seen at a slant, so that the tool does not hide the point under it.
    aimAt(stock->worldBounds(), 60);
    host.clear();
    click(kClickToolToPoint, {over.x, stock->worldBounds().max.y, over.z});
    const std::vector<long> v = setJoint();
    ASSERT_EQ(v.size(), 8u);
    // Where they are, to the picture's precision (a pixel is about 0.6 mm here); the head comes
    // back down by the 25 mm it was raised.
    EXPECT_NEAR(double(v[0]), double(first[0]), 400.0);
    EXPECT_NEAR(double(v[1]), double(first[1]), 400.0);
    EXPECT_NEAR(double(v[2]), double(first[2]), 50.0);
    EXPECT_EQ(v[0], micrometres(2, &gfx::Vec3::x));
    EXPECT_EQ(v[1], micrometres(3, &gfx::Vec3::z));
}

TEST_F(ToolTargets, ClicksThatMissTheWorkpieceSendNoTarget)
{
    const gfx::Box b = stock->worldBounds();
    const gfx::Box table = part(2)->worldBounds();
    struct Case {
        const char* what;
        int mode;
        gfx::Vec3 at;
    } cases[] = {
        {"the table beside the stock", kClickToolToPoint, {table.min.x + 0.01f, table.max.y, (table.min.z + table.max.z) / 2}},
        {"the vise's jaw", kClickToolToCorner, {b.min.x - 0.02f, b.max.y, b.min.z - 0.003f}},
    };
    for (const Case& c : cases) {
        host.clear();
        aimAt(b);
        ctx().mainView.distance = 0.6f;
        PlaceOrbitCamera(ctx(), ctx().mainView);
        click(c.mode, c.at);
        EXPECT_EQ(replies(), std::vector<std::string>{"LINEMSG No Workpiece Found!"}) << c.what;
    }
}

TEST_F(ToolTargets, AMachineWithoutToolOrWorkpieceSendsNothing)
{
    const gfx::Box b = stock->worldBounds();
    const gfx::Vec3 centre{(b.min.x + b.max.x) / 2, b.max.y, (b.min.z + b.max.z) / 2};
    gfx::Clump::destroy(tool);
    click(kClickToolToPoint, centre);
    EXPECT_EQ(replies(), std::vector<std::string>{"LINEMSG No Workpiece Found!"});
}

TEST(SetJointText, EightValuesTruncatedTowardsZero)
{
    const std::vector<double> values{1.9, -1.9, 12345.5, -0.4, 3e12, -3e12, 7};
    EXPECT_EQ(SetJointText(values), "SETJOINT 1 1 -1 12345 0 2147483647 -2147483648 7 0 \r\n");
}

namespace {

// The main view looks straight down on the box's top centre from 0.3 m.
void lookDownOn(SimContext& ctx, const gfx::Box& b)
{
    ViewRecord& v = ctx.mainView;
    v.target = {(b.min.x + b.max.x) / 2, b.max.y, (b.min.z + b.max.z) / 2};
    v.elevation = 89.9f;
    v.distance = 0.3f;
    PlaceOrbitCamera(ctx, v);
}

// The Zorlathe's cell with a bar in its chuck and a pointed tool on the turret's first station.
class LatheToolTargets : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        ASSERT_TRUE(openCell({}, "ZORLATHE.3DC"));
        lathe = FindObjectByName(ctx(), "ZORLATHE1");
        ASSERT_TRUE(lathe && lathe->findTagged(200) && lathe->findTagged(101));
        gfx::Modeller m;
        m.beginClump();
        m.setClumpTag(400);
        m.block({0.05f, 0.025f, 0.025f});
        stock = lathe->findTagged(200)->addChild(m.endClump());
        stock->setJoint(gfx::Matrix::translation({0.12f, 0, 0}));
        gfx::Modeller t;
        t.beginClump();
        t.setClumpTag(111);
        for (gfx::Vec3 p : {gfx::Vec3{0, 0, 0}, {-0.002f, 0.004f, 0.001f}, {0.002f, 0.004f, -0.001f}}) t.vertex(p);
        tool = lathe->findTagged(101)->addChild(t.endClump());
        tool->setJoint(gfx::Matrix::translation({0, 0.016f, 0}));
        recordOf(lathe)->reserved[0] = std::int32_t(tool->handle());
        command("INIT 1 2");
        lookDownOn(ctx(), stock->worldBounds());
        host.clear();
    }
    // The tool's tip: its lowest point in the world.
    gfx::Vec3 tip()
    {
        gfx::Vec3 best{0, 1e9f, 0};
        for (const gfx::Vec3& local : tool->vertices())
            if (const gfx::Vec3 w = tool->toWorld(local); w.y < best.y) best = w;
        return best;
    }
    void click(int mode, gfx::Vec3 world)
    {
        ctx().mainView.nextClick = mode;
        auto p = ctx().mainView.camera->project(world);
        ASSERT_TRUE(p);
        HandleViewMouse(kNoWindow, kWmLButtonDown, 0, int(std::lround(p->x)), int(std::lround(p->y)));
        HandleViewMouse(kNoWindow, kWmLButtonUp, 0, int(std::lround(p->x)), int(std::lround(p->y)));
    }
    gfx::Clump *lathe = nullptr, *stock = nullptr, *tool = nullptr;
};

}  // namespace

TEST_F(LatheToolTargets, ToolToPointBringsTheTipOverThePointAndCornersAreNoLatheTarget)
{
    const gfx::Box b = stock->worldBounds();
    const gfx::Vec3 picked{b.min.x + 0.01f, b.max.y, (b.min.z + b.max.z) / 2};
    click(kClickToolToPoint, picked);
    const std::vector<std::string> r = replies();
    ASSERT_EQ(r.size(), 2u) << ::testing::PrintToString(r);
    EXPECT_EQ(r[0], "LINEMSG  ");
    long v[8] = {};
    ASSERT_EQ(std::sscanf(r[1].c_str(), "SETJOINT 1 %ld %ld %ld %ld %ld %ld %ld %ld", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                          &v[7]),
              8);
    // The carriage (x) and the cross slide (y) moved at once; the carriage's value is negated, the
    // third value and the rest are 0.
    EXPECT_EQ(v[0], -long(std::trunc(double(lathe->findTagged(2)->joint().origin().x) * 1e6)));
    EXPECT_EQ(v[1], long(std::trunc(double(lathe->findTagged(3)->joint().origin().y) * 1e6)));
    EXPECT_NE(v[0], 0);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(v[i], 0) << i;
    // The tip stands over the clicked point along the bar (to a pixel's worth of the picture).
    EXPECT_NEAR(tip().x, picked.x, 1e-3);

    host.clear();
    click(kClickToolToCorner, picked);
    EXPECT_EQ(replies(), std::vector<std::string>{"LINEMSG No Workpiece Found!"});
}

namespace {

// A Dovemill as the cell's first axes set, with a block on its table and a pointed tool in its
// spindle; "NumAxes" of "Axes1" as given ("" leaves it out).
class DovemillToolTargets : public celltest::MillCell {
protected:
    gfx::Clump* open(const std::string& numAxes)
    {
        ResetCellSimGlobals();
        writeFile(folder / "DOVE.3DC", "[Objects]\nCount=1\nOB1=M1,DOVEMILL,1,1,0,0.8,0,0,1,1,1,0,0.6,0,0,0,-1,0,0,0,1\n[Axes1]\nRobot=M1\n" +
                                           (numAxes.empty() ? std::string() : "NumAxes=" + numAxes + "\n"));
        if (!SimTest::open(kModeCellSimulation, "DOVE.3DC")) return nullptr;
        gfx::Clump* m = FindObjectByName(ctx(), "M1");
        if (!m || !m->findTagged(2) || !m->findTagged(100)) return nullptr;
        gfx::Modeller t;
        t.beginClump();
        t.setClumpTag(111);
        for (gfx::Vec3 p : {gfx::Vec3{0, 0, 0}, {-0.003f, 0.04f, 0}, {0.003f, 0.04f, 0}}) t.vertex(p);
        gfx::Clump* tool = m->findTagged(100)->addChild(t.endClump());
        recordOf(m)->reserved[0] = std::int32_t(tool->handle());
        // The block lies on the table, out from under the head and below the tool's tip.
        const gfx::Vec3 tip = tool->worldOrigin();
        gfx::Modeller w;
        w.beginClump();
        w.setClumpTag(400);
        w.block({0.04f, 0.02f, 0.04f});
        gfx::Clump* table = m->findTagged(2);
        workpiece = table->addChild(w.endClump());
        workpiece->setJoint(gfx::Matrix::translation(
            table->localToWorld().inverse().value_or(gfx::Matrix()).transformPoint(tip + gfx::Vec3{0.12f, -0.1f, 0.12f})));
        command("INIT 1 2");
        lookDownOn(ctx(), workpiece->worldBounds());
        host.clear();
        return m;
    }
    std::vector<std::string> clickOnTop()
    {
        const gfx::Box b = workpiece->worldBounds();
        auto p = ctx().mainView.camera->project({(b.min.x + b.max.x) / 2, b.max.y, (b.min.z + b.max.z) / 2});
        if (!p) return {};
        ctx().mainView.nextClick = kClickToolToPoint;
        HandleViewMouse(kNoWindow, kWmLButtonDown, 0, int(std::lround(p->x)), int(std::lround(p->y)));
        HandleViewMouse(kNoWindow, kWmLButtonUp, 0, int(std::lround(p->x)), int(std::lround(p->y)));
        return replies();
    }
    gfx::Clump* workpiece = nullptr;
};

}  // namespace

TEST_F(DovemillToolTargets, OnlyAThreeAxisLayoutSendsTheTool)
{
    for (const std::string axes : {"3", "4", ""}) {
        SCOPED_TRACE("NumAxes " + axes);
        ASSERT_TRUE(open(axes));
        const std::vector<std::string> r = clickOnTop();
        if (axes == "3") {
            ASSERT_EQ(r.size(), 2u) << ::testing::PrintToString(r);
            EXPECT_EQ(r[1].rfind("SETJOINT 1 ", 0), 0u);
        } else {
            EXPECT_EQ(r, std::vector<std::string>{"LINEMSG No Workpiece Found!"});
        }
    }
}
