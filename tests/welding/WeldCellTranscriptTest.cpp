// The shipped welding cell driven through the control's command intake on a virtual clock: the robot takes
// the gun from its stand, welds the seam of the two plates in the jig bead by bead as the bead table says,
// welding ends about 11 s after the last bead with a motion, the 502nd bead runs the wire out, and the gun
// hangs in its stand again. Every reply is checked in order.
#include "tests/cellsim/MillCellTest.h"
#include "tests/welding/WeldCellTranscript.h"

#include "sim3d/welding/WeldBeadTable.h"
#include "sim3d/welding/WeldingState.h"

#include "sim3d/engine/Geometry.h"

#include <chrono>

using namespace sim3d;
using namespace std::chrono_literals;

namespace {

class WeldCellTranscript : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        ASSERT_TRUE(openCell({}, "WELDCELL.3DC"));
        ASSERT_TRUE(welding().cellPresent);
        host.clear();
    }
    WeldingState& welding() { return cell().welding; }
    gfx::Clump* object(const char* name) { return FindObjectByName(ctx(), name); }
    // The replies to one step; a step without a line runs the window's ticks for its time.
    std::vector<std::string> run(const weldtest::TranscriptStep& step)
    {
        host.clear();
        if (!step.line.empty()) command(step.line);
        for (int ms = 0; ms < step.waitMs; ms += 55) tick();
        return replies();
    }
    void tick()
    {
        clock.advance(55ms);
        window->timer(kSimTimerId);
    }
    const WeldRecord& bead(int index) { return *std::next(welding().beads.begin(), index); }
};

}  // namespace

TEST_F(WeldCellTranscript, TakeTheGunWeldTheSeamRunOutOfWireAndHangTheGunBack)
{
    gfx::Clump* gun = object("GUN1");
    const gfx::Matrix inStand = gun->localToWorld();
    gfx::Clump* plate1 = object("PLATE1");
    gfx::Clump* plate2 = object("PLATE2");
    // The jig took the plates it names at load: plate 1 under its part 3, plate 2 under part 2.
    gfx::Clump* jig = object("JIG1");
    EXPECT_EQ(plate1->parent(), jig->findTagged(3));
    EXPECT_EQ(plate2->parent(), jig->findTagged(2));

    const std::vector<weldtest::TranscriptStep> transcript = weldtest::WeldCellTranscript();
    std::size_t i = 0;
    for (; i < transcript.size() && transcript[i].waitMs == 0; ++i) {
        EXPECT_EQ(run(transcript[i]), transcript[i].replies) << transcript[i].line;
        if (i == 3) {
            EXPECT_TRUE(welding().gunHeld);
        }
    }
    // The seam: the start's ball (a motion of 0: the table's diameter less 1) and a bead per pose.
    ASSERT_EQ(welding().beads.size(), std::size_t(weldtest::kSeamBeads));
    const struct {
        int motion, shape;
        float diameter;
    } expected[] = {{0, 1, 3.0f}, {10, 1, 2.2f}, {10, 1, 2.2f}, {20, 3, 2.0f}, {20, 3, 2.0f}, {25, 2, 1.6f}, {25, 2, 1.6f}};
    for (int k = 0; k < weldtest::kSeamBeads; ++k) {
        SCOPED_TRACE(k);
        const WeldRecord& r = bead(k);
        EXPECT_EQ(r.index, k);
        EXPECT_EQ(r.motion, expected[k].motion);
        EXPECT_EQ(r.shape, expected[k].shape);
        EXPECT_EQ(r.voltageTap, 2);
        EXPECT_EQ(r.wireSpeed, 40);
        gfx::Clump* c = gfx::Clump::fromHandle(r.bead);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->tag(), 3001 + k);
        // Modelled from its own origin back towards the bead before it (+z): the ball at the origin has the
        // bead's own radius.
        EXPECT_NEAR(-c->bounds().min.z, expected[k].diameter / 2000, 1e-4);
    }
    // The beads lie on the seam between the plates, which are now one assembly: plate 2 was met first and
    // is its root, plate 1 welded to it.
    const WyObjectData& r1 = *recordOf(plate1);
    const WyObjectData& r2 = *recordOf(plate2);
    EXPECT_EQ(r2.reach, -1);
    EXPECT_EQ(r1.reach, float(r2.intId));
    EXPECT_EQ(plate1->parent(), plate2);
    EXPECT_EQ(plate2->parent(), jig->findTagged(2));
    EXPECT_EQ(gfx::Clump::fromHandle(bead(1).bead)->parent(), plate2);

    // The welding timer: nothing 10.7 s after the last bead with a motion, the distance error by 11.3 s.
    host.clear();
    for (int k = 0; k < 195; ++k) tick();
    EXPECT_TRUE(replies().empty());
    EXPECT_TRUE(welding().active);
    for (int k = 0; k < 10; ++k) tick();
    EXPECT_EQ(replies(), std::vector<std::string>{"LINEMSG ErrorWeldingDistance"});
    EXPECT_FALSE(welding().active);
    // The wire drum turned 10 degrees a step: 41 steps since the start, 410 degrees.
    const gfx::Vec3 spoke = gfx::Clump::fromHandle(welding().wireDrum)->joint().transformPoint({1, 0, 0}) -
                            gfx::Clump::fromHandle(welding().wireDrum)->joint().origin();
    EXPECT_NEAR(spoke.x, std::cos(50 * 3.14159265 / 180), 1e-3);
    EXPECT_NEAR(spoke.z, 0, 1e-5) << "about the drum's own z";
    ++i;

    for (; i < transcript.size(); ++i) EXPECT_EQ(run(transcript[i]), transcript[i].replies) << i << ": " << transcript[i].line;
    EXPECT_EQ(welding().beads.size(), 501u);
    EXPECT_EQ(welding().nextBeadTag, 3502);
    EXPECT_FALSE(welding().gunHeld);
    EXPECT_EQ(gun->parent(), nullptr);
    celltest::expectNear(gun->worldOrigin(), inStand.origin(), 1e-5f);
    EXPECT_NEAR(GetClumpWorldAngle(*gun), 150, 0.01);

    // Three seconds after it was laid a bead has cooled.
    host.clear();
    for (int k = 0; k < 60; ++k) tick();
    EXPECT_TRUE(replies().empty());
}
