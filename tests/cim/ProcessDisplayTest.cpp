// The process-control displays of mode 5, posed from gauge records and from "PROCESSCTRL".
#include "tests/cim/CimCellTest.h"

#include "sim3d/CellSim/cim/ProcessGauges.h"

#include "sim3d/engine/WyObjectData.h"

#include <cmath>
#include <cstring>

namespace cimtest {
namespace {

using sim3d::ProcessGaugeRecord;

// Poses the gauge objects of one layout and reads the result back from the joints and on/off
// states of their clumps. The first four tests bypass the command text: they take a prepared
// record, fill in its numbered reals, draw it and look up the moved part by tag. The last test
// sends such values as command lines, so reading the text and drawing are checked together. Within
// a test the gauges stay in the scene, so a second drawing starts from the pose the first one
// left.
class ProcessDisplay : public CimCell {
protected:
    void SetUp() override
    {
        CimCell::SetUp();
        copyLayout({}, "PROCESSCTRL.3DC");
        ASSERT_TRUE(open(sim3d::kModeProcessControl, "PROCESSCTRL.3DC"));
        // The message is evaluated only when the assertion fails, so front() is never called on an
        // empty list.
        ASSERT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
    }
    gfx::Clump* gauge(int extId) { return object(extId); }
    // Searches below the gauge's children, or below those of the clump tagged inTag when tags
    // repeat within a gauge. That inner clump must exist, as it is used unchecked; a missing part
    // gives nullptr.
    gfx::Clump* part(int extId, int tag, int inTag = 0)
    {
        gfx::Clump* g = gauge(extId);
        if (inTag) g = g->findTagged(inTag);
        for (int i = 0; i < g->childCount(); ++i)
            if (gfx::Clump* p = g->child(i)->findTagged(tag)) return p;
        return nullptr;
    }
    ProcessGaugeRecord record(int extId, const char* type)
    {
        ProcessGaugeRecord r{};
        r.clump = gauge(extId)->handle();
        std::strcpy(r.typeName, type);
        sim3d::InitProcessGauge(r);
        // Cleared after the initialisation, because a drawing with initial set leaves the stirrer
        // still and its glow off.
        r.initial = 0;
        return r;
    }
    float angleZ(gfx::Clump* p) { return float(std::atan2(p->joint().element(0, 1), p->joint().element(0, 0)) * 180 / M_PI); }
};

TEST_F(ProcessDisplay, TheFloatArmFollowsTheLevel)
{
    EXPECT_DOUBLE_EQ(sim3d::FloatArmAngle(65), 128);
    EXPECT_NEAR(sim3d::FloatArmAngle(100), 114.3, 0.05);
    // A level beyond the tank gives a pose, not a NaN.
    ProcessGaugeRecord r = record(1, "LEVELFLOW");
    r.R(4) = 500;
    EXPECT_EQ(sim3d::DrawProcessGauge(ctx(), r), 1);
    const gfx::Matrix& m = part(1, 109)->joint();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(m.element(i, j)));
}

TEST_F(ProcessDisplay, AStreamShowsWhenTheFlowReachesItsThreshold)
{
    ProcessGaugeRecord r = record(1, "LEVELFLOW");
    r.R(4) = 100;
    r.R(6) = 50;
    r.R(7) = 20;
    ASSERT_EQ(sim3d::DrawProcessGauge(ctx(), r), 1);
    gfx::Clump* stream = part(1, 2, 111);
    EXPECT_EQ(stream->state(), gfx::kClumpOn);
    EXPECT_NEAR(stream->joint().element(0, 0), 0.5, 1e-6);  // half its modelled width
    // The flow stays at 50: a threshold of 20 is reached, one of 60 is not.
    r.R(7) = 60;
    ASSERT_EQ(sim3d::DrawProcessGauge(ctx(), r), 1);
    EXPECT_EQ(stream->state(), gfx::kClumpOff);
}

TEST_F(ProcessDisplay, TheStirrerTurnsOnlyWhileHeatingAndComesRoundIn72Drawings)
{
    ProcessGaugeRecord r = record(2, "TEMPER");
    r.R(14) = 50;
    r.initial = 1;
    // The phase is not held in the record, so the test compares with the value found here instead
    // of assuming zero.
    const int phase = sim3d::StirrerPhase();
    ASSERT_EQ(sim3d::DrawProcessGauge(ctx(), r), 1);
    EXPECT_EQ(sim3d::StirrerPhase(), phase);
    EXPECT_EQ(part(2, 1, 112)->state(), gfx::kClumpOff);  // no glow
    r.initial = 0;
    for (int i = 0; i < 72; ++i) ASSERT_EQ(sim3d::DrawProcessGauge(ctx(), r), 1);
    EXPECT_EQ(sim3d::StirrerPhase(), phase);
    EXPECT_EQ(part(2, 1, 112)->state(), gfx::kClumpOn);
}

TEST_F(ProcessDisplay, TheValveIndicatorRisesWithThePressureDifference)
{
    ProcessGaugeRecord r = record(3, "PRESSURE");
    r.R(15) = 3;
    r.R(16) = 1;
    ASSERT_EQ(sim3d::DrawProcessGauge(ctx(), r), 1);
    // The difference 3 - 1 = 2 lifts the indicator to 0.14; equal pressures bring it back to 0.
    EXPECT_NEAR(part(3, 5, 104)->joint().origin().y, 0.14, 1e-6);
    r.R(16) = 3;
    ASSERT_EQ(sim3d::DrawProcessGauge(ctx(), r), 1);
    EXPECT_NEAR(part(3, 5, 104)->joint().origin().y, 0, 1e-9);
}

TEST_F(ProcessDisplay, ProcessCtrlDrivesTheGaugesOfMode5)
{
    // Level 100 with inflow 50: the float arm at 114.3 degrees, the inlet stream shown.
    send("PROCESSCTRL 1 0 0 CURRENTINFO,100,50,10,1");
    EXPECT_NEAR(angleZ(part(1, 109)), 114.3, 0.05);
    EXPECT_EQ(part(1, 2, 111)->state(), gfx::kClumpOn);
    // Layout 2 of the pressure vessel: the 6th and 7th reals are R15 and R16.
    send("PROCESSCTRL 3 3 2 CURRENTINFO,0,0,0,0,0,3,1,0,0,50,1");
    EXPECT_NEAR(part(3, 5, 104)->joint().origin().y, 0.14, 1e-6);
    // Kind 2 and a text without CURRENTINFO change nothing.
    const gfx::Matrix before = part(1, 109)->joint();
    send("PROCESSCTRL 1 2 0 CURRENTINFO,300,0,0,1");
    send("PROCESSCTRL 1 0 0 VALUES,300,0,0,1");
    // before is a copy, since a reference would follow the joint and the comparison could not
    // fail.
    EXPECT_EQ(part(1, 109)->joint(), before);
}

}  // namespace
}  // namespace cimtest
