// A cell layout's parts are dropped once as it loads: the blank laid on a tended cell's feeder becomes the
// feeder's template, parked out of sight and named in the feeder's record, and the feeder puts out copies of
// it; a part beside the feeder's place just lies on it. Every cell shipped keeps its parts where it put them.
#include "tests/robots/MillTendingCell.h"

#include "sim3d/robots/PartDropping.h"

#include "platform/Profile.h"

#include <fstream>
#include <sstream>

using namespace robottest;

namespace {

// The shipped tended cell with its blank moved along x from the feeder's place.
class BlankBesideTheFeeder : public MillTending {
protected:
    std::vector<celltest::KeyChange> changes() override
    {
        return {{"Objects", "OB6", "BLANK1,BOX,9,0,-0.178,0.965,0.584,0.0,0.02,0.05,0.02,1,0.0,0,0,0,255,0,0,0,1"}};
    }
};

}  // namespace

TEST_F(MillTending, TheBlankOnTheFeederBecomesItsParkedTemplate)
{
    gfx::Clump* blank = FindObjectByName(ctx(), "BLANK1");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(recordOf(feeder)->color, recordOf(blank)->intId);
    EXPECT_EQ(blank->parent(), feeder);
    const gfx::Vec3 place = feeder->worldOrigin();
    celltest::expectNear(blank->worldOrigin(), {place.x, 100, place.z}, 1e-4f);
    // The feeder's output puts a copy of it on the feeder, the template staying out of sight.
    send("INIT 1 2");
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 1 0 0 0"), (Replies{"LINEMSG        ", "INPUT_DIGITAL 1 1 0 0 0 "}));
    gfx::Clump* fed = part(502);
    ASSERT_NE(fed, nullptr);
    EXPECT_EQ(fed->parent(), feeder);
    EXPECT_EQ(recordOf(fed)->typeText(), "BOX");
    celltest::expectNear(fed->worldOrigin(), place + gfx::Vec3{0, 0.032f, 0}, 1e-4f);
    EXPECT_GT(blank->worldOrigin().y, 100);
}

TEST_F(BlankBesideTheFeeder, StaysOnTheFeederAndIsNoTemplate)
{
    gfx::Clump* blank = FindObjectByName(ctx(), "BLANK1");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(recordOf(feeder)->color, 0);
    EXPECT_EQ(blank->parent(), feeder);
    celltest::expectNear(blank->worldOrigin(), {-0.178f, 0.965f, 0.584f}, 1e-4f);
    // With no template the feeder has nothing to put out.
    send("INIT 1 2");
    EXPECT_EQ(send("OUTPUT_DIGITAL 1 1 0 0 0"), Replies{});
    EXPECT_EQ(part(502), nullptr);
}

namespace {

class ShippedCells : public celltest::MillCell {};

struct LaidPart {
    std::string name, type;
    int intId = 0;
    gfx::Vec3 at;
};

// The grippable parts of a layout's object list, where it puts them.
std::vector<LaidPart> laidParts(const fs::path& file)
{
    std::vector<LaidPart> parts;
    plat::Profile p(file.string());
    for (int n = 1; n <= p.GetInt("Objects", "Count", 0); ++n) {
        std::stringstream line(p.GetString("Objects", "OB" + std::to_string(n), ""));
        std::vector<std::string> f;
        for (std::string field; std::getline(line, field, ',');) f.push_back(field);
        if (f.size() < 7 || !IsGrippableType(f[1].c_str())) continue;
        parts.push_back({f[0], f[1], std::stoi(f[2]), {std::stof(f[4]), std::max(0.0f, std::stof(f[5])), std::stof(f[6])}});
    }
    return parts;
}

}  // namespace

// Each part stays where its layout put it once the load's drops have run; a part named by a feeder as its
// template waits at height 100 above the same place. (The parts were laid where they rest.)
TEST_F(ShippedCells, KeepTheirPartsWhereTheyPutThem)
{
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(WKAV_SOURCE_DIR) / "resources/cells")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".3DC") continue;
        ASSERT_TRUE(openCell({}, name)) << name;
        settle();
        for (const LaidPart& laid : laidParts(entry.path())) {
            SCOPED_TRACE(name + " " + laid.name);
            gfx::Clump* p = FindObjectByName(ctx(), laid.name);
            ASSERT_NE(p, nullptr);
            // The plates a weld jig names are put into it by the welding set-up.
            if (const WyObjectData* holder = recordOf(p->root()); holder && holder->typeText().starts_with("WELDJIG")) continue;
            bool parked = false;
            ctx().scene->forEachClump([&](gfx::Clump& c) {
                const WyObjectData* r = recordOf(&c);
                parked = parked || (r && r->isType("FEEDER") && r->color == laid.intId);
            });
            const gfx::Vec3 expected = parked ? gfx::Vec3{laid.at.x, 100, laid.at.z} : laid.at;
            celltest::expectNear(p->worldOrigin(), expected, 1e-4f);
            EXPECT_NEAR(GetClumpWorldAngle(*p), 0, 0.01);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}
