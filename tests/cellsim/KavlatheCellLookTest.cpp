// The Kavlathe's plain cell as a first start opens it: the way covers the carriage stretches lie on the bed and
// meet the carriage wherever it stands, and the shield opener's pieces stand on the machine as one assembly
// instead of hanging in the air. The tool blocks that robot cells keep sit in the turret's stations.
#include "tests/cellsim/MillCellTest.h"

#include "sim3d/engine/ObjectFinder.h"

#include "gfx/ShapeFile.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <numeric>
#include <string>
#include <vector>

using namespace sim3d;
using celltest::MillCell;

namespace {

constexpr float kTouch = 0.001f;  // boxes this close count as touching

bool boxesTouch(const gfx::Box& a, const gfx::Box& b)
{
    return a.min.x <= b.max.x + kTouch && b.min.x <= a.max.x + kTouch && a.min.y <= b.max.y + kTouch &&
           b.min.y <= a.max.y + kTouch && a.min.z <= b.max.z + kTouch && b.min.z <= a.max.z + kTouch;
}

class KavlatheCell : public MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        ASSERT_TRUE(openCell({}, "KAVLATHE.3DC"));
        lathe = FindObjectByName(ctx(), "KAVLATHE1");
        ASSERT_TRUE(lathe);
    }
    // The world box of a part's solids: every part carries a marker vertex at its origin, left out here.
    static gfx::Box solidBounds(const gfx::Clump& part)
    {
        const gfx::Matrix toWorld = part.localToWorld();
        gfx::Box box;
        for (int v = 2; v <= part.vertexCount(); ++v) box.add(toWorld.transformPoint(part.vertex(v)));
        return box;
    }
    gfx::Box boundsOf(int tag)
    {
        gfx::Clump* part = lathe->findTagged(tag);
        EXPECT_TRUE(part) << tag;
        return part ? solidBounds(*part) : gfx::Box{};
    }
    // The bed and the headstock: the machine's own solids.
    gfx::Box frame() { return solidBounds(*lathe); }

    gfx::Clump* lathe = nullptr;
};

}  // namespace

TEST_F(KavlatheCell, WayCoversLieOnTheBedAndMeetTheCarriageWhereverItStands)
{
    const gfx::Box bed = frame();
    // The carriage from the home position near the chuck to past the end of cover 66's travel, in mm.
    for (int mm : {-144, -60, 0, 30}) {
        SCOPED_TRACE(mm);
        command("CNCSETPOS 1 " + std::to_string(mm * 10000) + " 0 0 0");
        const gfx::Box carriage = boundsOf(3);
        for (int tag : {66, 67}) {
            SCOPED_TRACE(tag);
            const gfx::Box cover = boundsOf(tag);
            ASSERT_FALSE(cover.empty());
            // A thin plate within the bed's footprint, low on it, not a strip reaching out of the machine.
            EXPECT_GE(cover.min.x, bed.min.x - kTouch);
            EXPECT_LE(cover.max.x, bed.max.x + kTouch);
            EXPECT_GE(cover.min.z, bed.min.z - kTouch);
            EXPECT_LE(cover.max.z, bed.max.z + kTouch);
            EXPECT_LT(cover.max.y - cover.min.y, 0.01f);
            EXPECT_LT(cover.max.y - bed.min.y, 0.1f);
        }
        // 67 runs from the headstock to under the carriage, 66 from under the carriage towards the tailstock.
        const gfx::Box c66 = boundsOf(66), c67 = boundsOf(67);
        EXPECT_GT(c67.max.x, carriage.min.x);
        EXPECT_LT(c67.max.x, carriage.max.x);
        if (mm < 30) {  // at 30 mm cover 66 has all but closed
            EXPECT_GT(c66.min.x, carriage.min.x);
            EXPECT_LT(c66.min.x, carriage.max.x);
            EXPECT_GT(c66.max.x, carriage.max.x);
        }
    }
}

TEST_F(KavlatheCell, ShieldOpenerStandsOnTheBedAsOneAssembly)
{
    const gfx::Box bed = frame();
    const std::vector<int> tags = {45, 46, 47, 48, 49, 50, 51, 53, 54};
    std::vector<gfx::Box> boxes;
    for (int tag : tags) {
        boxes.push_back(boundsOf(tag));
        ASSERT_FALSE(boxes.back().empty()) << tag;
        EXPECT_GE(boxes.back().min.x, bed.min.x) << tag;
        EXPECT_LE(boxes.back().max.x, bed.max.x) << tag;
        EXPECT_GE(boxes.back().min.z, bed.min.z) << tag;
        EXPECT_LE(boxes.back().max.z, bed.max.z) << tag;
    }
    // Every piece is reached from the one that stands on the bed through pieces that touch.
    std::vector<int> group(boxes.size());
    std::iota(group.begin(), group.end(), 0);
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t a = 0; a < boxes.size(); ++a)
            for (std::size_t b = 0; b < boxes.size(); ++b)
                if (group[a] != group[b] && boxesTouch(boxes[a], boxes[b])) {
                    group[a] = group[b] = std::min(group[a], group[b]);
                    merged = true;
                }
    }
    std::size_t onBed = boxes.size();
    const float bedTop = bed.min.y + 0.08f;
    for (std::size_t k = 0; k < boxes.size(); ++k)
        if (boxes[k].min.y <= bedTop + kTouch) onBed = k;
    ASSERT_LT(onBed, boxes.size()) << "no piece stands on the bed";
    for (std::size_t k = 0; k < boxes.size(); ++k) EXPECT_EQ(group[k], group[onBed]) << tags[k];
    // Its top reaches the door's rail, which carries the shield it opens.
    const gfx::Box rail = boundsOf(60);
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const gfx::Box& b) { return boxesTouch(b, rail); }));
}

TEST(KavlatheShape, ToolBlocksOfRobotCellsSitInTheirTurretStations)
{
    std::ifstream file(std::string(WKAV_SOURCE_DIR) + "/resources/shapes/KAVLATHE.RWX");
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    gfx::ClumpPtr lathe = gfx::parseShape(text.str(), &error);
    ASSERT_TRUE(lathe) << error;
    const gfx::Clump* turret = lathe->findTagged(100);
    ASSERT_TRUE(turret);
    const gfx::Vec3 axis = turret->worldOrigin();
    for (int tag : {111, 121, 113, 123, 115, 125, 117, 127}) {
        SCOPED_TRACE(tag);
        const gfx::Clump* block = lathe->findTagged(tag);
        ASSERT_TRUE(block);
        // Held by its station, so the turret's index turns it along.
        const int station = 101 + (tag - 1) % 10;
        const gfx::Clump* holder = block->parent();
        ASSERT_TRUE(holder);
        EXPECT_EQ(holder->tag(), station);
        // Within the turret's reach, not above the machine.
        const gfx::Vec3 at = block->worldBounds().max;
        EXPECT_LT(std::hypot(at.y - axis.y, at.z - axis.z), 0.04f);
        EXPECT_LT(std::abs(at.x - axis.x), 0.02f);
    }
}
