// Conveyor tracks, the conveyor sections of a layout and the palettes on them.
#include "tests/cim/CimCellTest.h"

#include "sim3d/CellSim/cim/ConveyorCreation.h"
#include "sim3d/CellSim/cim/ConveyorTrack.h"
#include "sim3d/CellSim/cim/Conveyors.h"
#include "sim3d/CellSim/cim/Palettes.h"

#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/WyObjectData.h"

#include "sim3d/engine/TextFormat.h"

#include <cstring>

#include <cmath>

namespace cimtest {
namespace {

using sim3d::ConveyorRecord;

ConveyorRecord loop(std::vector<int> turns, float side = 1.0f)
{
    ConveyorRecord r;
    r.name = "LOOP";
    r.radius = 0.2f;
    for (int k : turns) {
        r.segments.push_back({4, side});
        r.segments.push_back({k, 0});
    }
    return r;
}

TEST_F(CimCell, TrackClosesOnlyWhenItsTurnsComeRound)
{
    ASSERT_TRUE(open(sim3d::kModeCimSimulation));
    // Four right turns from direction 0 close the square.
    EXPECT_NE(sim3d::BuildConveyorTrack(ctx(), loop({0, 3, 2, 1}), 0, 0), nullptr);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(sim3d::cimShared().conveyorDirection, 1);  // fewer left turns than right ones
    // One turn fewer: not closed, with the end vertex.
    EXPECT_EQ(sim3d::BuildConveyorTrack(ctx(), loop({0, 3, 2}), 0, 0), nullptr);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("Conveyer not closed !\nEnd vertex is "), std::string::npos);
    // A kind the table refuses for the direction is reported and skipped.
    ui.boxes.clear();
    EXPECT_EQ(sim3d::BuildConveyorTrack(ctx(), loop({1, 3, 2, 1}), 0, 0), nullptr);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_NE(ui.boxes[0].text.find("Conveyer error: Item no. 1 is wrong.\nDirection=0, PartItem=1, DirTable=-1 "),
              std::string::npos);
}

TEST_F(CimCell, DirectionTableAtItsEdges)
{
    struct Case {
        int d, k, turn;
    };
    for (Case c : {Case{0, 0, 1}, Case{0, 3, 0}, Case{0, 1, -1}, Case{1, 3, 1}, Case{1, 2, 0}, Case{2, 2, 1},
                   Case{2, 1, 0}, Case{3, 1, 1}, Case{3, 0, 0}, Case{3, 3, -1}, Case{4, 0, -1}, Case{0, 4, -1}})
        EXPECT_EQ(sim3d::ConveyorTurn(c.d, c.k), c.turn) << c.d << " " << c.k;
}

TEST_F(CimCell, SavedConveyorsWriteTheirCycleTimeAndReloadTheSame)
{
    ASSERT_TRUE(openCim({{"Conveyers", "DefaultSpeed", "0.2"}}));
    const fs::path saved = folder / "SAVED.K5Q";
    sim3d::SaveConveyors(ctx(), cim(), saved.string());
    const plat::Profile p(saved);
    EXPECT_EQ(p.GetString("General", "NumConveyers"), "1");
    // Four straights of 1 m and four turns of six 15-degree chords of radius 0.2, at 0.2 m/s.
    const double chord = std::sqrt(std::pow(0.2 - 0.2 * std::sin(15 * M_PI / 180), 2) +
                                   std::pow(0.2 - 0.2 * std::cos(15 * M_PI / 180), 2));
    EXPECT_EQ(p.GetString("Conveyer0", "CycleTime"), sim3d::format("%f.2", (4 + 4 * 6 * chord) / 0.2));
    EXPECT_EQ(p.GetString("Conveyer0", "Basic"), "CONVEYER1,CNV,10,10,0,-0.500000,0.250000");
    // The saved points are the prepared ones; read back they build the same track.
    sim3d::CimState fresh;
    EXPECT_EQ(sim3d::LoadConveyors(ctx(), fresh, saved.string()), 1);
    EXPECT_TRUE(fresh.conveyors.slots[0].used);
}

TEST_F(CimCell, IncompleteOrSurplusConveyorsAreRefusedNotGuessed)
{
    // A "Part%d" missing while "Parts" says it is there leaves the slot empty; the count cannot
    // take more than the table's ten slots.
    ASSERT_TRUE(openCim({{"Conveyer0", "Parts", "9"}, {"General", "NumConveyers", "500"}}));
    EXPECT_FALSE(cim().conveyors.slots[0].used);
    EXPECT_EQ(cim().conveyors.lastUsed, sim3d::kConveyorSlots - 1);
    ASSERT_TRUE(openCim({{"Conveyer0", "NumCTRLPt", "60"}}));
    EXPECT_FALSE(cim().conveyors.slots[0].used);
    ASSERT_TRUE(openCim({{"Conveyer0", "Basic", "CONVEYER1,CNV,10"}}));
    EXPECT_FALSE(cim().conveyors.slots[0].used);
}

TEST_F(CimCell, AConveyorIsDeletedWithItsSlotOrWithTheNoteThatItHasNone)
{
    ASSERT_TRUE(openCim());
    send("DELETE 10");
    EXPECT_EQ(object(10), nullptr);
    EXPECT_FALSE(cim().conveyors.slots[0].used);
    EXPECT_EQ(cim().conveyors.lastUsed, 0);  // the hole stays: creation does not reuse it
    EXPECT_TRUE(ui.boxes.empty());
    // A conveyor the table does not hold goes all the same, with the note.
    ASSERT_TRUE(openCim());
    cim().conveyors.slots[0] = sim3d::ConveyorSlot();
    send("DELETE 10");
    EXPECT_EQ(object(10), nullptr);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Internal Error:\nCannot find conveyer on list.");
    // Loading a layout again in the same window takes the conveyors away through their table first.
    ui.boxes.clear();
    ASSERT_TRUE(openCim());
    ASSERT_TRUE(sim3d::LoadByFileType("CIMCELL.K5Q"));
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
    EXPECT_TRUE(cim().conveyors.slots[0].used);
    int tracks = 0;
    ctx().scene->forEachClump([&](gfx::Clump& c) {
        const sim3d::WyObjectData* r = sim3d::recordOf(&c);
        tracks += r && r->isType("CNV") ? 1 : 0;
    });
    EXPECT_EQ(tracks, 1);
}

class Palettes : public CimCell {
protected:
    void SetUp() override
    {
        CimCell::SetUp();
        ASSERT_TRUE(openCim());
        clearLines();
    }
    sim3d::ConveyorSlot& slot() { return cim().conveyors.slots[0]; }
    int at(int palette)
    {
        gfx::Clump* p = gfx::Clump::fromHandle(slot().palettes[std::size_t(palette)]);
        return p ? sim3d::recordOf(p)->link : -1;
    }
    int gap(int a, int b)
    {
        const int n = int(slot().record.points.size());
        return ((at(b) - at(a)) % n + n) % n;
    }
};

TEST_F(Palettes, CommandsRefuseWhatTheStationsStateForbids)
{
    struct Case {
        std::string line, reply;
    };
    for (const Case& c : {Case{"STOP 33 10 1", "Cannot stop palette 33, Not a valid ID."},
                          Case{"RELEASE -1 10 1", "Cannot release palette -1, Not a valid ID."},
                          Case{"PASS 32 10 1", "Cannot pass palette 32, Not a valid ID."},
                          Case{"STOP 1 10 7", "Cannot stop palette 1, Station not found."},
                          Case{"STOP 0 10 1", ""},
                          Case{"STOP 0 10 1", "Cannot stop palette 0, Palette is stopped at station."},
                          Case{"RELEASE 0 10 2", "Cannot release palette 0, Palette is not stopped."},
                          Case{"PASS 1 10 1", "Cannot pass palette 1, Station isn't empty."},
                          Case{"RELEASE 1 10 1", "Cannot release palette 1, Other palette is stopped at station."},
                          Case{"STOP 1 10 2", ""},
                          Case{"RELEASE 0 10 2", "Cannot release palette 0, Palette is not at conveyer list."}}) {
        clearLines();
        send(c.line);
        const std::vector<std::string> l = lines();
        ASSERT_FALSE(l.empty()) << c.line;
        EXPECT_EQ(l.front(), c.line);  // echoed first
        if (c.reply.empty()) {
            EXPECT_EQ(l.size(), 1u) << c.line;
        } else {
            EXPECT_TRUE(saw(c.reply)) << c.line;
        }
    }
}

TEST_F(Palettes, PaletteZeroCountsAsAnOccupant)
{
    send("PASS 0 10 1");  // palette 0 stands one point past station 1 after the step
    const int p0 = at(0);
    // Palette 1 passed onto palette 0's point is refused, not stacked on it.
    const int station = sim3d::recordOf(sim3d::FindConveyorStation(cim(), 10, 1))->link;
    EXPECT_EQ(slot().record.points[std::size_t(p0)].occupant, 0);
    slot().record.points[std::size_t(station)].occupant = 0;  // palette 0 back on the station point
    send("PASS 1 10 1");
    EXPECT_TRUE(saw("Cannot pass palette 1, Station isn't empty."));
}

TEST_F(Palettes, APaletteDisplacedByStopLeavesTheHeldPaletteItsPoint)
{
    const int j = sim3d::recordOf(sim3d::FindConveyorStation(cim(), 10, 1))->link;
    send("PASS 0 10 1");
    // Palette 0 waits on the station point itself.
    auto& pts = slot().record.points;
    for (auto& p : pts)
        if (p.occupant == 0) p.occupant = -1;
    sim3d::recordOf(gfx::Clump::fromHandle(slot().palettes[0]))->link = j;
    pts[std::size_t(j)].occupant = 0;
    send("STOP 1 10 1");
    // Palette 0 is shown one point on; palette 1 holds the station.
    EXPECT_EQ(at(1), j);
    EXPECT_EQ(pts[std::size_t(j)].occupant, 1);
    tick(40);
    EXPECT_EQ(at(1), j);
    EXPECT_EQ(pts[std::size_t(j)].occupant, 1);
    EXPECT_EQ(pts[std::size_t(j)].stopped, 1);
    EXPECT_GT(at(0), j);
    int occupied = 0;
    for (const auto& p : pts) occupied += p.occupant >= 0 ? 1 : 0;
    EXPECT_EQ(occupied, 2);
}

TEST_F(Palettes, RunningPalettesKeepFivePointsApartAndStepAtMostEightTimesATick)
{
    send("PASS 0 10 1");
    tick(30);
    send("PASS 1 10 1");
    // Both run round and queue up before station 2, never closer than five points.
    for (int i = 0; i < 600; ++i) {
        tick();
        EXPECT_GE(gap(1, 0), 5) << i;
    }
    EXPECT_EQ(gap(1, 0), 5);
    // A pause of 20 s moves a palette by at most 8 steps.
    send("STOP 3 10 2");
    send("RELEASE 3 10 2");
    const int before = at(3);
    clock.advance(std::chrono::seconds(20));
    window->timer(sim3d::kSimTimerId);
    const int n = int(slot().record.points.size());
    EXPECT_LE(((at(3) - before) % n + n) % n, 8);
}

TEST_F(Palettes, SetSpeedDividesTheStepInterval)
{
    ASSERT_TRUE(openCim({{"Conveyer0", "CycleTime", "20.0"}, {"Conveyer0", "NumCTRLPt", "5"}}));
    // 5 points become 9 prepared: 20 s over 9 points.
    EXPECT_EQ(cim().paletteInterval, 20000 / 9);
    send("SETSPEED 0 2");
    EXPECT_EQ(cim().paletteInterval, 20000 / 9 / 2);
    EXPECT_EQ(cim().robots[0].stepTime, 1000);
    send("SETSPEED 0 0");  // changes nothing
    EXPECT_EQ(cim().robots[0].stepTime, 1000);
}

TEST_F(CimCell, AnInverseConveyorRunsItsPalettesAndItsStationPicturesTheOtherWay)
{
    struct Case {
        const char* inverse;
        std::vector<gfx::Uv> corners;  // of every pictured face of the track
        float run;                     // sign of a released palette's first step along x at station 1
    };
    const Case cases[] = {{"0", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, +1}, {"1", {{1, 0}, {1, 1}, {0, 1}, {0, 0}}, -1}};
    std::vector<std::vector<std::vector<gfx::Uv>>> plain;  // per case, the corners of the faces without a picture
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inverse);
        ASSERT_TRUE(openCim({{"Conveyers", "Inverse", c.inverse}}));
        gfx::Clump* track = gfx::Clump::fromHandle(cim().conveyors.slots[0].track);
        ASSERT_NE(track, nullptr);
        int pictured = 0;
        plain.emplace_back();
        for (int i = 1; i <= track->polygonCount(); ++i) {
            const gfx::Polygon& p = track->polygon(i);
            if (!p.texture) {
                plain.back().push_back(p.uvs);
                continue;
            }
            ++pictured;
            EXPECT_TRUE(p.uvs == c.corners) << i;
        }
        EXPECT_EQ(pictured, 3);  // the markers of stations 1 to 3
        send("STOP 0 10 1");
        gfx::Clump* palette = gfx::Clump::fromHandle(cim().conveyors.slots[0].palettes[0]);
        ASSERT_NE(palette, nullptr);
        const float x0 = palette->worldOrigin().x;
        send("RELEASE 0 10 1");
        EXPECT_GT((palette->worldOrigin().x - x0) * c.run, 0.04f);
    }
    EXPECT_TRUE(plain[0] == plain[1]);  // faces without a picture are left alone
}

}  // namespace
}  // namespace cimtest

namespace cimtest {
namespace {

TEST_F(CimCell, TheEditorCreatesUpToTenConveyorsEachOnTheNextClick)
{
    ASSERT_TRUE(open(sim3d::kModeCimSetup));
    const std::vector<sim3d::ConveyorSegment> segments{{4, 1}, {0, 0}, {4, 1}, {3, 0}, {4, 1}, {2, 0}, {4, 1}, {1, 0}};
    const std::vector<sim3d::PathPoint> points{{0, 0, 1}, {0.5f, 0, 0}};
    sim3d::HostConveyorDescription d{};
    std::strcpy(d.name, "NEW");
    std::strcpy(d.typeName, "CNV");
    d.width = 0.2f;
    d.radius = 0.2f;
    d.segments = segments.data();
    d.points = points.data();
    d.pointCount = 2;
    // Fewer than four segments: refused without a message, the slot given back.
    d.segmentCount = 3;
    EXPECT_EQ(ctx().cell->createConveyorOnNextClick(ctx(), &d), 0);
    EXPECT_EQ(cim().conveyors.lastUsed, -1);
    EXPECT_TRUE(ui.boxes.empty());
    d.segmentCount = 8;
    for (int i = 0; i < sim3d::kConveyorSlots; ++i) {
        ui.discardedMs = 0;
        ASSERT_EQ(ctx().cell->createConveyorOnNextClick(ctx(), &d), 1) << i;
        EXPECT_EQ(ctx().mainView.nextClick, sim3d::kClickConveyor);
        EXPECT_EQ(ui.discardedMs, 200);  // the clicks that asked for it do not place it
        EXPECT_NE(cim().pendingTrack, nullptr);
    }
    EXPECT_EQ(ctx().cell->createConveyorOnNextClick(ctx(), &d), 0);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, "Error:\nToo many conveyers.");
    EXPECT_EQ(ctx().mainView.nextClick, sim3d::kClickNone);
}

}  // namespace
}  // namespace cimtest
