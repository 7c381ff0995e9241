// The welding cell's rules one by one on the shipped layout: when welding may start, the motion values a step
// takes, balls laid at rest, the welding gun's take and put-back windows, probes that meet nothing or a part
// that cannot be welded, the host's settings and bead records, and the beads' cooling.
#include "tests/cellsim/MillCellTest.h"
#include "tests/welding/WeldCellTranscript.h"

#include "sim3d/welding/WeldingCell.h"
#include "sim3d/welding/WeldingParts.h"
#include "sim3d/welding/WeldingState.h"
#include "sim3d/welding/WeldTargets.h"

#include "sim3d/robots/Gripper.h"

#include "sim3d/CellSim/DigitalIo.h"
#include "sim3d/CellSim/DigitalIoTable.h"
#include "sim3d/CellSim/RobotTaskTable.h"

#include "sim3d/engine/Geometry.h"

#include "platform/Profile.h"

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>

using namespace sim3d;
using namespace std::chrono_literals;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

const std::string kWelderOn = "OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0";
const std::string kWelderOff = "OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0";
const std::string kOverTheBench = "JOINT 1 180000 0 90000 -90000 0 0";

class WeldingCell : public celltest::MillCell {
protected:
    bool openWeldCell(const std::vector<celltest::KeyChange>& changes = {}) { return openCell(changes, "WELDCELL.3DC") != nullptr; }
    WeldingState& welding() { return cell().welding; }
    V send(const std::string& line)
    {
        host.clear();
        command(line);
        return replies();
    }
    // The robot takes the gun (the host taking every reply) and lifts it clear.
    void takeGun()
    {
        send("INIT 1 2");
        send("GRIPPER 1 0");
        send(weldtest::kAtTheStand);
        ASSERT_EQ(send("GRIPPER 1 1"), V{"SETGRIPPER 1 19.000000 0 "});
        send(weldtest::kClear);
        ASSERT_TRUE(welding().gunHeld);
    }
    void weldOverTheSeam()
    {
        takeGun();
        send(weldtest::AlongTheSeam(0));
        ASSERT_EQ(send(kWelderOn), V{"LINEMSG StartWeldingProcess"});
    }
    gfx::Clump* bead(std::size_t index) { return gfx::Clump::fromHandle(std::next(welding().beads.begin(), long(index))->bead); }
};

}  // namespace

TEST_F(WeldingCell, StartsOnlyWithTheGunHeldAndValidSettings)
{
    const struct {
        const char* tap;
        const char* speed;
        V replies;
    } cases[] = {
        {"2", "40", {"LINEMSG StartWeldingProcess"}},
        {"0", "40", {"LINEMSG ErrorVoltageZero", "LINEMSG ErrorStartWeldingProcess"}},
        // Taps beyond the welder's four are refused (they read past its tables).
        {"5", "40", {"LINEMSG ErrorIllegalVoltageTap", "LINEMSG ErrorStartWeldingProcess"}},
        {"-1", "40", {"LINEMSG ErrorIllegalVoltageTap", "LINEMSG ErrorStartWeldingProcess"}},
        {"3", "25", {"LINEMSG StartWeldingProcess"}},
        {"3", "85", {"LINEMSG StartWeldingProcess"}},
        {"3", "24", {"LINEMSG ErrorIllegalWireSpeed", "LINEMSG ErrorStartWeldingProcess"}},
        {"3", "86", {"LINEMSG ErrorIllegalWireSpeed", "LINEMSG ErrorStartWeldingProcess"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tap " << c.tap << " speed " << c.speed);
        ASSERT_TRUE(openWeldCell({{"WELDING", "VoltageTap", c.tap}, {"WELDING", "WireSpeed", c.speed}}));
        takeGun();
        send(weldtest::AlongTheSeam(0));
        EXPECT_EQ(send(kWelderOn), c.replies);
        EXPECT_EQ(welding().active, c.replies.size() == 1);
        // The voltage dial shows the tap.
        gfx::Clump* dial = FindObjectByName(ctx(), "WELDING1")->findTagged(9);
        EXPECT_NEAR(dial->joint().transformPoint({0, 1, 0}).x, -std::sin(std::atof(c.tap) * 60 * 3.14159265 / 180), 1e-4);
    }
}

TEST_F(WeldingCell, OnlyActionOneOfAnOutputSwitchesTheWelder)
{
    // The other action codes bind the channel to nothing: it follows the host and the welder stays off.
    for (const char* action : {"1", "2", "3", "4", "9"}) {
        SCOPED_TRACE(::testing::Message() << "action " << action);
        ASSERT_TRUE(openWeldCell({{"DigitalI/O1", "OUT1", std::string("WELDING1 ") + action + " 0 ;WELDER ON"}}));
        takeGun();
        send(weldtest::AlongTheSeam(0));
        const bool switches = std::string(action) == "1";
        EXPECT_EQ(send(kWelderOn), switches ? V{"LINEMSG StartWeldingProcess"} : V{});
        EXPECT_EQ(welding().active, switches);
        EXPECT_EQ(OutputState(ctx(), 1, 1), kChannelOn);
    }
}

TEST_F(WeldingCell, RefusesToStartWithTheGunInItsStandOrWithoutAWeldingCell)
{
    ASSERT_TRUE(openWeldCell());
    EXPECT_EQ(send(kWelderOn), V{"LINEMSG ErrorStartWeldingProcess"});
    EXPECT_FALSE(welding().active);
    // Without "GUN1" the layout is no welding cell.
    ASSERT_TRUE(openWeldCell({{"Objects", "OB4", "GUN9,WELDGUN,4,4,0.1413,0.8,-0.2448,150.0,1.0,1.0,1.0,0,0.0,0,0,0,-1,0,0,0,1"}}));
    EXPECT_FALSE(welding().cellPresent);
    EXPECT_EQ(send(kWelderOn), V{"LINEMSG ErrorInvalidWeldingCell"});
}

TEST_F(WeldingCell, MotionValuesFromZeroToTwentySevenAreTaken)
{
    const struct {
        const char* value;
        bool taken;
    } cases[] = {{"0", true}, {"0.5", false}, {"1", true}, {"27", true}, {"27.5", false}, {"-1", false}};
    ASSERT_TRUE(openWeldCell());
    weldOverTheSeam();
    int pose = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        if (!welding().active) {
            send(kWelderOff);
            ASSERT_EQ(send(kWelderOn), V{"LINEMSG StartWeldingProcess"});
        }
        send(std::string("STARTMOTIONA 1 ") + c.value);
        const std::size_t before = welding().beads.size();
        EXPECT_EQ(send(weldtest::AlongTheSeam(pose)), c.taken ? V{} : V{"LINEMSG ErrorWeldingDistance"});
        EXPECT_EQ(welding().active, c.taken);
        EXPECT_EQ(welding().beads.size(), before + (c.taken ? 1 : 0));
        pose = pose == 1 ? 2 : 1;
    }
    EXPECT_EQ(send("ENDMOTIONA 1"), V{});
    EXPECT_EQ(welding().motion, 0);
}

TEST_F(WeldingCell, AtMotionZeroEveryStepLaysABallEvenWhereTheGunStands)
{
    ASSERT_TRUE(openWeldCell());
    weldOverTheSeam();
    ASSERT_EQ(welding().beads.size(), 1u);
    send(weldtest::AlongTheSeam(0));
    send(weldtest::AlongTheSeam(0));
    ASSERT_EQ(welding().beads.size(), 3u);
    // Tap 2, speed 40, motion 0: the table's 4 mm less 1, recorded as shape 1.
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(std::next(welding().beads.begin(), long(k))->shape, 1);
        EXPECT_NEAR(bead(k)->bounds().max.y, 0.0015, 1e-4);
    }
    // With a motion, a gun that has not moved on lays nothing.
    send("STARTMOTIONA 1 10");
    send(weldtest::AlongTheSeam(0));
    EXPECT_EQ(welding().beads.size(), 3u);
    EXPECT_TRUE(welding().active);
}

TEST_F(WeldingCell, ProbesThatMeetNothingOrAPartThatCannotBeWeldedEndWelding)
{
    ASSERT_TRUE(openWeldCell());
    weldOverTheSeam();
    // Raised 6 cm the wire meets nothing near enough: said once.
    EXPECT_EQ(send(weldtest::kClear), V{"LINEMSG ErrorWeldingDistance"});
    EXPECT_FALSE(welding().active);
    // Over the jig's foot, beside the plates.
    send(weldtest::AlongTheSeam(0));
    send(kWelderOff);
    ASSERT_EQ(send(kWelderOn), V{"LINEMSG StartWeldingProcess"});
    EXPECT_EQ(send(weldtest::kOverTheJigFoot), (V{"LINEMSG ErrorWeldingPart", "LINEMSG ErrorWeldingDistance"}));

    EXPECT_FALSE(welding().active);
    // The flames are out once welding has ended.
    EXPECT_EQ(gfx::Clump::fromHandle(welding().flames)->state(), gfx::kClumpOff);
}

TEST_F(WeldingCell, TheGunIsTakenOnlyWhenTheGripperLinesUpWithItsHandle)
{
    // 5 mm off: too far for a host that takes every reply (3 mm), near enough for one driven by hand (1 cm).
    ASSERT_TRUE(openWeldCell());
    send("INIT 1 2");
    send("GRIPPER 1 0");
    send(weldtest::kBesideTheStand);
    const int beeps = ui.beeps;
    // Not taken, the gun is closed on as on nothing: the fingers would run into its handle, so they stay open.
    const V replies = send("GRIPPER 1 1");
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0], "LINEMSG ImpactWith");
    EXPECT_EQ(replies[1].rfind("IMPACT 1 ", 0), 0u);
    EXPECT_EQ(replies[2].rfind("SETGRIPPER 1 69.99", 0), 0u);
    EXPECT_FALSE(welding().gunHeld);
    EXPECT_EQ(ui.beeps, beeps + 1);

    ASSERT_TRUE(openWeldCell());
    send("GRIPPER 1 0");
    send(weldtest::kBesideTheStand);
    send("GRIPPER 1 1");
    EXPECT_TRUE(welding().gunHeld);
    EXPECT_EQ(cell().axes.jointValues[1][5], 19000);
}

TEST_F(WeldingCell, TheGripperStaysClosedWhenTheGunCannotGoBackToItsStand)
{
    ASSERT_TRUE(openWeldCell());
    takeGun();
    EXPECT_EQ(send("GRIPPER 1 0"), V{"LINEMSG ErrorCannotOpenGripper"});
    EXPECT_TRUE(welding().gunHeld);
    EXPECT_EQ(cell().axes.jointValues[1][5], 19000);
    // Over its stand it goes back; the hose hangs from the gun again.
    send(weldtest::kAtTheStand);
    EXPECT_EQ(send("GRIPPER 1 0"), V{"SETGRIPPER 1 69.999000 0 "});
    EXPECT_FALSE(welding().gunHeld);
    gfx::Clump* gun = FindObjectByName(ctx(), "GUN1");
    EXPECT_EQ(gun->parent(), nullptr);
    const gfx::Vec3 socket = gun->findTagged(11)->worldOrigin();
    celltest::expectNear(gfx::Clump::fromHandle(welding().hoseTop)->worldOrigin(), {socket.x, 2, socket.z}, 1e-5f);
}

TEST_F(WeldingCell, TheHostReadsAndWritesTheSettingsWithinItsFields)
{
    ASSERT_TRUE(openWeldCell({{"WELDING", "WireSpeed", "40000"}}));
    std::array<std::int16_t, 5> v{};
    std::int16_t* fields[5] = {&v[0], &v[1], &v[2], &v[3], &v[4]};
    ASSERT_EQ(ExchangeWeldSettings(ctx(), fields, 1), 1);
    // A speed beyond a 16-bit field is given as the largest it holds.
    EXPECT_EQ(v, (std::array<std::int16_t, 5>{2, 1, 32767, 1, 0}));

    v = {3, 1, 60, 0, 0};
    ASSERT_EQ(ExchangeWeldSettings(ctx(), fields, 0), 1);
    const plat::Profile layout(ctx().layoutPath);
    EXPECT_EQ(layout.GetString("WELDING", "VoltageTap", ""), "3");
    EXPECT_EQ(layout.GetString("WELDING", "WireSpeed", ""), "60");
    EXPECT_EQ(layout.GetString("WELDING", "ShieldingGas", ""), "0");
    // A tap the welder does not have is refused and nothing is stored.
    host.clear();
    v = {7, 1, 45, 1, 0};
    EXPECT_EQ(ExchangeWeldSettings(ctx(), fields, 0), 0);
    EXPECT_EQ(replies(), V{"LINEMSG ErrorIllegalVoltageTap"});
    EXPECT_EQ(welding().settings.voltageTap, 3);
    EXPECT_EQ(layout.GetString("WELDING", "VoltageTap", ""), "3");
}

TEST_F(WeldingCell, TheHostReadsTheSelectedBeadsRecordIntoItsBuffer)
{
    ASSERT_TRUE(openWeldCell());
    weldOverTheSeam();
    send("STARTMOTIONA 1 20");
    send(weldtest::AlongTheSeam(1));
    std::array<unsigned char, 64> buffer;
    buffer.fill(0xAB);
    EXPECT_EQ(ExchangeWeldCharacteristic(ctx(), buffer.data(), 1), 0) << "no bead selected";
    gfx::Clump* second = bead(1);
    SelectWeldBead(ctx(), *second);
    ASSERT_EQ(ExchangeWeldCharacteristic(ctx(), buffer.data(), 1), 1);
    std::int32_t words[9];
    std::memcpy(words, buffer.data(), sizeof words);
    EXPECT_EQ(std::vector<std::int32_t>(words + 1, words + 9), (std::vector<std::int32_t>{1, 3, 1, 40, 1, 2, 20, 0}));
    // The 36 bytes of the record and not one more.
    for (std::size_t k = 36; k < buffer.size(); ++k) EXPECT_EQ(buffer[k], 0xAB) << k;
    EXPECT_FLOAT_EQ(second->polygon(1).surface.ambient, 1);
    ASSERT_EQ(ExchangeWeldCharacteristic(ctx(), buffer.data(), 0), 1);
    EXPECT_FLOAT_EQ(second->polygon(1).surface.ambient, 0.6f);
    EXPECT_EQ(welding().selectedBead, 0u);
}

TEST_F(WeldingCell, ASeamBeadIsRoundedOffBeyondBothItsEnds)
{
    ASSERT_TRUE(openWeldCell());
    weldOverTheSeam();
    // Tap 2, speed 40, motion 20: a 2 mm bead of shape 3 from the ball of the start.
    send("STARTMOTIONA 1 20");
    send(weldtest::AlongTheSeam(1));
    ASSERT_EQ(welding().beads.size(), 2u);
    ASSERT_EQ(welding().beads.back().shape, 3);
    const float r = 0.001f, length = gfx::distance(bead(1)->worldOrigin(), bead(0)->worldOrigin());
    ASSERT_GT(length, 0.002f);
    // Along its axis (towards the ball) the bead reaches a radius past either end: its domes face outwards.
    const gfx::Box b = bead(1)->bounds();
    EXPECT_NEAR(b.min.z, -r, 0.1f * r);
    EXPECT_NEAR(b.max.z, length + r, 0.1f * r);
    EXPECT_NEAR(b.max.x, r, 0.1f * r);
    // Half-spheres, not balls: nothing of the ends lies hidden inside the bead's body.
    for (const gfx::Vec3& v : bead(1)->vertices()) EXPECT_FALSE(v.z > 0.2f * r && v.z < length - 0.2f * r) << v.z;
}

TEST_F(WeldingCell, BeadsCoolThreeSecondsAfterTheyAreLaid)
{
    ASSERT_TRUE(openWeldCell());
    weldOverTheSeam();
    gfx::Clump* ball = bead(0);
    ASSERT_TRUE(ball->polygon(1).texture);
    EXPECT_EQ(ball->polygon(1).texture->name(), "WELD11.bmp");
    for (int t = 0; t < 54; ++t) {
        clock.advance(55ms);
        window->timer(kSimTimerId);
    }
    EXPECT_EQ(ball->polygon(1).texture->name(), "WELD11.bmp");
    for (int t = 0; t < 2; ++t) {
        clock.advance(55ms);
        window->timer(kSimTimerId);
    }
    ASSERT_TRUE(ball->polygon(1).texture);
    EXPECT_EQ(ball->polygon(1).texture->name(), "weld12.bmp");
}

TEST_F(WeldingCell, AHeldGunRunsIntoItsStandWhichIsNamed)
{
    ASSERT_TRUE(openWeldCell());
    takeGun();
    // The shipped texts, so that the object is named.
    fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/Wy3DSim.ENG", folder / "Wy3DSim.ENG", fs::copy_options::overwrite_existing);
    globals().languageFile = (folder / "Wy3DSim.ENG").string();
    // 2 cm below where it hangs, the nozzle would go down through the stand's cup.
    EXPECT_EQ(send(weldtest::kDownInTheStand),
              (V{"LINEMSG Impact with GUNSTAND1", "IMPACTSETJOINT 1 139621 -49620 135759 3861 79621 0 0 0 0 0 0 0"}));
    EXPECT_EQ(cell().axes.jointValues[1][1], -49620);
    EXPECT_EQ(send(weldtest::kAtTheStand), V{});
    globals().languageFile.clear();
}

TEST_F(WeldingCell, EveryWeldingTextIsInTheShippedLanguageFile)
{
    const plat::Profile texts((fs::path(WKAV_SOURCE_DIR) / "resources/Wy3DSim.ENG").string());
    for (const char* key : {"ErrorInvalidWeldingCell", "StartWeldingProcess", "ErrorStartWeldingProcess", "ErrorVoltageZero",
                            "ErrorIllegalVoltageTap", "ErrorIllegalWireSpeed", "ErrorWireLimit", "ErrorWeldingDistance",
                            "ErrorWeldingPart", "EndWeldingProcess", "ErrorCannotOpenGripper", "ErrorPutPartOnJig"})
        EXPECT_NE(texts.GetString("ApplicationStrings", key, ""), "") << key;
}


TEST_F(WeldingCell, ClickTargetsOfModeSevenAreTheGunsWeldPointAndTheSeamsEnds)
{
    ASSERT_TRUE(openWeldCell());
    // The gun, or its stand: the gun's weld point (vertex 200) from above, the wrist turned by the gun's angle.
    gfx::Clump* gun = FindObjectByName(ctx(), "GUN1");
    const gfx::Vec3 weldPoint = gun->toWorld(gun->vertex(recordOf(gun)->link));
    ASSERT_EQ(recordOf(gun)->link, 200);
    for (gfx::Clump* clicked : {gun->findTagged(4), gfx::Clump::fromHandle(welding().stand)}) {
        const WeldClickTarget t = WeldingClickTarget(ctx(), *clicked);
        celltest::expectNear(t.point, weldPoint, 1e-5f);
        EXPECT_TRUE(t.ownPose);
        EXPECT_EQ(t.pitch, 90);
        EXPECT_NEAR(t.roll, 90 - 150, 1e-3);
        EXPECT_EQ(t.joint5, 1);
    }
    // The jig: its part 2 (or a plate on it) the seam's start, part 3 its end; the torch tilts along the seam.
    gfx::Clump* jig = FindObjectByName(ctx(), "JIG1");
    const WyObjectData& jr = *recordOf(jig);
    const gfx::Vec3 start = jig->toWorld(jig->vertex(jr.link)), end = jig->toWorld(jig->vertex(jr.uniformScale));
    const bool endFarther = std::hypot(end.x, end.z) > std::hypot(start.x, start.z);  // the robot stands at the origin
    const struct {
        gfx::Clump* clicked;
        gfx::Vec3 point;
        double pitch;
    } cases[] = {{jig->findTagged(2), start, endFarther ? 65.0 : 115.0},
                 {FindObjectByName(ctx(), "PLATE2"), start, endFarther ? 65.0 : 115.0},
                 {jig->findTagged(3), end, endFarther ? 135.0 : 45.0},
                 {FindObjectByName(ctx(), "PLATE1"), end, endFarther ? 135.0 : 45.0}};
    for (const auto& c : cases) {
        const WeldClickTarget t = WeldingClickTarget(ctx(), *c.clicked);
        celltest::expectNear(t.point, c.point, 1e-5f);
        EXPECT_EQ(t.pitch, c.pitch);
        EXPECT_EQ(t.roll, 90);
        EXPECT_EQ(t.joint5, 2);
    }
    // Anything else: its origin, with the host's send options.
    const WeldClickTarget other = WeldingClickTarget(ctx(), *FindObjectByName(ctx(), "BENCH1"));
    EXPECT_FALSE(other.ownPose);
}

namespace {

// Two weld boxes welded together, the first between the open fingers of the robot of set 1, the second (the
// assembly's root, holding the first) 5 cm above it; the first's link to the root as given.
std::pair<gfx::Clump*, gfx::Clump*> weldedBoxes(SimContext& ctx, float link)
{
    Gripper& g = *WeldingGripper(ctx);
    gfx::Clump* f1 = gfx::Clump::fromHandle(g.finger1);
    gfx::Clump* f2 = gfx::Clump::fromHandle(g.finger2);
    const gfx::Vec3 between = (f1->toWorld(f1->vertex(g.lineVertex + 2)) + f2->toWorld(f2->vertex(g.lineVertex + 2))) * 0.5f;
    auto box = [](int id, float reach) {
        gfx::ClumpPtr c = simtest::part(0, 0.02f);
        WyObjectData r = WyObjectData::zeroed();
        r.setName("BOX" + std::to_string(id));
        r.setType("WELDBOX");
        r.intId = r.extId = id;
        r.reach = reach;
        attachRecord(*c, r);
        return c;
    };
    gfx::ClumpPtr root = box(31, -1);
    root->setJoint(gfx::Matrix::translation(between + gfx::Vec3{0, 0.05f, 0}));
    gfx::ClumpPtr first = box(30, link);
    first->setJoint(gfx::Matrix::translation({0, -0.05f, 0}));
    gfx::Clump* held = root->addChild(std::move(first));
    return {held, ctx.scene->add(std::move(root))};
}

}  // namespace

TEST_F(WeldingCell, TheGripperTakesAWeldedAssemblyWhole)
{
    ASSERT_TRUE(openWeldCell());
    send("INIT 1 2");
    send("GRIPPER 1 0");
    // The fingers reaching out level over the bench, 13 cm above it.
    send(kOverTheBench);
    auto [first, root] = weldedBoxes(ctx(), 31);
    EXPECT_EQ(send("GRIPPER 1 1"), V{"SETGRIPPER 1 20.000000 0 "});
    Gripper& g = *WeldingGripper(ctx());
    EXPECT_EQ(g.held, root->handle());
    EXPECT_EQ(root->parent(), gfx::Clump::fromHandle(g.body));
    EXPECT_EQ(first->parent(), root);
    // Let go, it falls as it lies until its lowest box stands on the bench.
    const float yaw = GetClumpWorldAngle(*root);
    EXPECT_EQ(send("GRIPPER 1 0"), V{"SETGRIPPER 1 69.999000 0 "});
    for (int t = 0; t < 40; ++t) {
        clock.advance(std::chrono::milliseconds(55));
        window->timer(kSimTimerId);
    }
    EXPECT_NEAR(first->worldBounds().min.y, 0.8f, 1e-4);
    EXPECT_NEAR(GetClumpWorldAngle(*root), yaw, 1e-3);
    EXPECT_EQ(first->parent(), root);

    // A broken link: nothing is taken.
    ASSERT_TRUE(openWeldCell());
    send("INIT 1 2");
    send("GRIPPER 1 0");
    auto [lone, itsRoot] = weldedBoxes(ctx(), 99);
    EXPECT_EQ(send("GRIPPER 1 1"), V{"LINEMSG ErrorWeldingPart"});
    EXPECT_EQ(WeldingGripper(ctx())->held, 0u);
    EXPECT_EQ(lone->parent(), itsRoot);
}
