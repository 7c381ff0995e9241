// The CIM cell's tables, each checked row by row against values worked out by hand: the places of the devices
// where parts are put, the planners and joint steps of the linear axes, the gantry and the process station,
// the poses of the machines' START and END, the process station's cycle and the calibration process.
#include "tests/cim/CimCellTest.h"

#include "sim3d/CellSim/cim/CimPlanners.h"
#include "sim3d/CellSim/cim/CimRobots.h"
#include "sim3d/CellSim/cim/DevicePlaces.h"
#include "sim3d/CellSim/cim/PickAndPlace.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Texture.h"

#include <cmath>
#include <optional>

namespace cimtest {
namespace {

// A part of a test shape: a small block with a tag, placed in its parent's frame (and turned about y), with its
// children.
struct ShapePart {
    int tag;
    gfx::Vec3 at{};
    std::vector<ShapePart> children{};
    float turnY = 0;
    int faceTag = 0;  // a labelled face (a status lamp)
};

gfx::ClumpPtr build(const ShapePart& p)
{
    gfx::ClumpPtr c = p.faceTag ? simtest::labelledPart(p.tag, p.faceTag) : simtest::part(p.tag, 0.02f);
    gfx::Matrix joint = gfx::Matrix::translation(p.at);
    if (p.turnY != 0) joint.rotate({0, 1, 0}, p.turnY, gfx::Combine::Precat);
    c->setJoint(joint);
    for (const ShapePart& child : p.children) c->addChild(build(child));
    return c;
}

// A shape: a root tagged 0 with the parts.
gfx::ClumpPtr shapeOf(std::vector<ShapePart> parts)
{
    return build(ShapePart{0, {}, std::move(parts)});
}

std::vector<ShapePart> plainParts(std::initializer_list<int> tags)
{
    std::vector<ShapePart> out;
    for (int t : tags) out.push_back({t});
    return out;
}

// An "OB%ld" line: name, type, identifiers, place and angle, sizes, reach, link and uniform-scale fields.
std::string ob(const std::string& name, const std::string& type, int id, gfx::Vec3 at, float angle,
               gfx::Vec3 sizes = {1, 1, 1}, float reach = 0, int link = 0, int uniform = 0)
{
    char line[400];
    std::snprintf(line, sizeof line, "%s,%s,%d,%d,%g,%g,%g,%g,%g,%g,%g,0,%g,%d,%d,0,-1,0,0,0,1", name.c_str(), type.c_str(),
                  id, id, double(at.x), double(at.y), double(at.z), double(angle), double(sizes.x), double(sizes.y),
                  double(sizes.z), double(reach), link, uniform);
    return line;
}

void expectNear(gfx::Vec3 a, gfx::Vec3 b, float tol = 2e-5f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class CimTables : public CimCell {
protected:
    // The small CIM cell with the objects of the lines added after its own six.
    void openWith(const std::vector<std::string>& objects)
    {
        std::vector<celltest::KeyChange> keys{{"Objects", "Count", std::to_string(6 + objects.size())}};
        for (std::size_t i = 0; i < objects.size(); ++i) keys.push_back({"Objects", "OB" + std::to_string(7 + i), objects[i]});
        ASSERT_TRUE(openCim(keys));
        for (const std::string& line : objects) {
            const int id = std::atoi(line.substr(line.find(',', line.find(',') + 1) + 1).c_str());
            ASSERT_NE(object(id), nullptr) << line;
        }

    }
    sim3d::CimRobotEntry& entry(int extId)
    {
        sim3d::CimRobotEntry* e = sim3d::FindCimRobot(cim(), object(extId));
        if (!e) throw std::runtime_error("not registered");
        return *e;
    }
    gfx::Clump* part(int extId, int tag) { return object(extId)->findTagged(tag); }
};

// ---------------------------------------------------------------------------------------------------------------
// Device places.

TEST_F(CimTables, EachDeviceTypePutsItsPlacesWhereItsRowSays)
{
    // The hydraulic station's places 1 and 3 (201, and 203 inside 101); the linear axes' carriage 3; the slide's
    // carriage 51; a part's seat 101.
    writeShape("HYDRAST.RWX", shapeOf({{100}, {201, {0.1f, 0.2f, 0.05f}}, {101, {0.01f, 0.02f, 0.03f}, {{203, {-0.05f, 0.3f, 0.1f}}}}}));
    writeShape("PROCST.RWX", shapeOf(plainParts({1, 101, 104})));
    writeShape("M4AS.RWX", shapeOf({}));
    writeShape("M6AS.RWX", shapeOf({}));
    writeShape("WYXYCIM.RWX", shapeOf({{5, {}, {{2, {}, {{1, {}, {{3, {0.02f, 0.05f, 0}}}}}}}}}));
    writeShape("WYXCIM.RWX", shapeOf({{5, {}, {{2, {}, {{1, {}, {{3, {0.02f, 0.05f, 0}}}}}}}}}));
    writeShape("LSB.RWX", shapeOf({{50}, {52}, {53}, {54}, {2, {}, {{51, {0, 0.03f, 0}}}}}));
    writeShape("RTABLE.RWX", shapeOf({}));
    writeShape("BELTCVO.RWX", shapeOf({}));
    writeShape("PARTA.rwx", shapeOf({{101, {0.01f, 0.05f, -0.02f}}}));
    ASSERT_NO_FATAL_FAILURE(openWith({ob("PST1", "PROCST", 20, {2, 0, 2}, 0),
              ob("HYD1", "HYDRAST", 21, {2, 0, 3}, 90),
              ob("M2A1", "M2AS", 22, {-2, 0.8f, 2}, 30),
              ob("M4A1", "M4AS", 23, {-2, 0.8f, 3}, 0),
              ob("M6A1", "M6AS", 24, {-2, 0.8f, 4}, 0),
              ob("NX1", "NXMAS", 25, {-3, 0, 2}, 0, {1, 1, 1}, 0, 3, 2),
              ob("XY1", "WYXY", 26, {3, 0.8f, -2}, 0),
              ob("X1", "WY_X", 27, {3, 0.8f, -3}, 45),
              ob("LSB1", "LSB_S_M_1", 28, {-3, 0, -2}, 0, {1, 1, 1}, 0.5f),
              ob("RT1", "RTABLE", 29, {-3, 0.8f, -3}, 0),
              ob("BO1", "BELTCVO", 30, {-3, 0.8f, -4}, 0),
              ob("GF1", "GRVFDR", 31, {3, 0, 3}, 60, {0, 0, 0})}));
    send("CREATEEXT 40 PARTA 4 1");  // a part with a seat, on the rack
    send("CREATE 41 2 22 2");        // a cube without one, on the buffer
    ASSERT_NE(object(40), nullptr);
    ASSERT_NE(object(41), nullptr);

    // Offsets in the holder's frame; holder tag 0: the device itself. The attach offsets of the rows: PROCST
    // (-0.675, 0.86, -0.31), M2AS (0, 0.06, 0), the linear axes (0, 0, 0), the slide bases (0, 0.0075, 0) in the
    // CIM modes, PART (0, 0.045, 0).
    const float s60 = 0.103923f;  // 0.12 sin 60
    const struct {
        int device, position, holderTag;
        gfx::Vec3 offset;
        float angle;
        std::string refused;
    } cases[] = {
        {20, 2, 0, {0, 0.7f, 0}, 180, ""},
        {20, 1, 0, {-0.675f, 0.861f, -0.31f}, 180, ""},
        {20, 7, 0, {-0.675f, 0.861f, -0.31f}, 180, ""},  // a capacity of 1 takes any position
        {21, 1, 0, {0.1f, 0.2125f, 0.05f}, 0, ""},
        {21, 3, 0, {-0.04f, 0.3325f, 0.13f}, 0, ""},
        {21, 2, 0, {}, 0, "Cannot attach. Index for HYD1 cannot be 2."},
        {22, 1, 0, {0, 0.061f, 0}, 0, ""},
        {22, 2, 0, {0.23f, 0.061f, 0}, 0, ""},
        {22, 3, 0, {}, 0, "Cannot attach to a M2AS device. Index 3 to high."},
        {22, 0, 0, {}, 0, "Cannot attach. Index for M2AS Should be 1 or 2."},
        {23, 1, 0, {0.1f, 0.036f, -0.095f}, 180, ""},
        {23, 4, 0, {-0.1f, 0.166f, -0.16f}, 180, ""},
        {23, 5, 0, {}, 0, "Cannot attach to a M4AS device. Index 5 to high."},
        {23, 0, 0, {}, 0, "Cannot attach. Index for M4AS cannot be 0."},
        {24, 5, 0, {0.1f, 0.296f, -0.225f}, 180, ""},
        {24, 6, 0, {-0.1f, 0.296f, -0.225f}, 180, ""},
        {24, 7, 0, {}, 0, "Cannot attach to a M6AS device. Index 7 to high."},
        {25, 1, 0, {0.11f, 0.02f, 0}, 0, ""},
        {25, 5, 0, {0.348f, 0.158f, 0}, 0, ""},
        {25, 6, 0, {0.586f, 0.158f, 0}, 0, ""},
        {25, 7, 0, {}, 0, "Cannot attach. Index for NX1 cannot be 7."},
        {26, 1, 3, {0, 0.006f, 0}, 0, ""},
        {26, 9, 3, {0, 0.006f, 0}, 0, ""},
        {27, 1, 3, {0, 0.006f, 0}, 0, ""},
        {28, 1, 51, {0, 0.0085f, 0}, 0, ""},
        {29, 1, 0, {s60, 0.2045f, 0.06f}, 0, ""},
        {29, 2, 0, {s60, 0.2045f, -0.06f}, 0, ""},
        {29, 3, 0, {0, 0.2045f, -0.12f}, 0, ""},
        {29, 6, 0, {0, 0.2045f, 0.12f}, 0, ""},
        {29, 7, 0, {}, 0, "Cannot attach. Index for RT1 cannot be 7."},
        {29, 0, 0, {}, 0, "Cannot attach. Index for RT1 cannot be 0."},
        {30, 1, 0, {0.34f, 0.085f, 0}, 0, ""},
        {30, 2, 0, {0, 0.085f, 0}, 0, ""},
        {30, 3, 0, {-0.34f, 0.085f, 0}, 0, ""},
        {30, 4, 0, {}, 0, "Cannot attach. Index for BO1 cannot be 4."},
        // The feeder's marker: 0.135 along a chute of 0.3 from its middle at (-0.0928, 0.24), falling 21.8 degrees,
        // 0.015 above it.
        {31, 1, 0, {0.038068f, 0.203789f, 0}, 0, ""},
        {40, 1, 0, {0.01f, 0.05f, -0.02f}, 0, ""},
        {41, 1, 0, {0, 0.046f, 0}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "device " << c.device << " place " << c.position);
        clearLines();
        const sim3d::AttachPoint a = sim3d::DeviceAttachPoint(ctx(), c.device, c.position);
        if (!c.refused.empty()) {
            EXPECT_EQ(a.holder, nullptr);
            EXPECT_EQ(lines(), std::vector<std::string>{c.refused});
            continue;
        }
        EXPECT_TRUE(lines().empty()) << ::testing::PrintToString(lines());
        ASSERT_NE(a.holder, nullptr);
        EXPECT_EQ(a.holder, c.holderTag ? part(c.device, c.holderTag) : object(c.device));
        expectNear(a.offset, c.offset);
        EXPECT_NEAR(a.angle, c.angle, 1e-6);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Planners and joint steps of the linear axes (kind 2), the gantry (20) and the process station (41).

TEST_F(CimTables, LinearAxesGantryAndProcessStationPlanInRenderStepsAndMoveTheirParts)
{
    writeShape("WYXYCIM.RWX", shapeOf({{5, {}, {{2, {}, {{1, {}, {{3}}}}}}}}));
    writeShape("WYXCIM.RWX", shapeOf({{5, {}, {{2, {}, {{1, {}, {{3}}}}}}}}));
    writeShape("LSB.RWX", shapeOf({{50}, {52}, {53}, {54}, {2, {}, {{51}}}}));
    writeShape("GRIPPER.RWX", shapeOf({}));
    // The station's slides 101 (x), 102 (z) and 103 (y), its gripper 104 half a metre up.
    writeShape("PROCST.RWX", shapeOf({{1}, {101, {}, {{102, {}, {{103, {}, {{104, {0, 0.5f, 0}}}}}}}}}));
    ASSERT_NO_FATAL_FAILURE(openWith({ob("XY1", "WYXY", 26, {3, 0.8f, -2}, 0),
              ob("X1", "WY_X", 27, {3, 0.8f, -3}, 90),
              ob("LSB1", "LSB_S_M_1", 28, {-3, 0, -2}, 0, {1, 1, 1}, 0.5f),
              ob("GT1", "GENTRY", 32, {-3, 0, 3}, 0, {0.6f, 0.5f, 0}),
              ob("PST1", "PROCST", 20, {2, 0, 2}, 0)}));
    // The process station's third joint starts at its gripper's height.
    EXPECT_NEAR(entry(20).j[2], 0.5f, 1e-6);

    // "RenderSteps" 2 and the step time 2000: two nodes, 2000 / 2 / 3 = 333 ms apart. Targets relative to the
    // robot's origin (x, height, z); the turned WY_X reads them in its own frame (forward = -z, sideways = x).
    const std::int64_t start = sim3d::tickCountMs() + 1000;
    const struct {
        int robot;
        gfx::Vec3 target;
        int nodes;
        std::array<float, 3> inc;
    } cases[] = {
        {26, {0.1f, 0.3f, 0.05f}, 2, {0.025f, 0.05f, 0}},
        {26, {0.3f, 0, -0.4f}, 2, {-0.105f, 0.03f, 0}},      // both held to the 0.16 links
        {26, {0.3f, 0, -0.4f}, 0, {}},                        // already there
        {27, {0.1f, 0, -0.12f}, 2, {0, 0.06f, 0}},           // no sideways axis
        {28, {0.4f, 0.2f, 0.07f}, 2, {0.035f, 0.125f, 0}},   // forward held to half the 0.5 slide
        {32, {-0.5f, 0.2f, 0.3f}, 2, {-0.15f, 0.1f, 0}},     // held to half the 0.6 span
        {32, {0.1f, 0.9f, 0}, 2, {0.2f, 0.15f, 0}},          // held to the 0.5 height
        {20, {0.2f, 0.7f, -0.1f}, 2, {0.1f, -0.05f, 0.15f}}, // height + the 0.1 tool offset
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "robot " << c.robot << " to " << c.target.x << ", " << c.target.y << ", " << c.target.z);
        sim3d::CimRobotEntry& e = entry(c.robot);
        const std::size_t before = e.nodes.size();
        ASSERT_EQ(sim3d::PlanCimRobotMove(ctx(), cim(), e, object(c.robot)->worldOrigin() + c.target, 90, start), 1);
        ASSERT_EQ(e.nodes.size() - before, std::size_t(c.nodes));
        for (int k = 0; k < c.nodes; ++k) {
            const sim3d::MovementNode& n = e.nodes[before + std::size_t(k)];
            EXPECT_EQ(n.due, start + 333 * k);
            EXPECT_NEAR(n.inc[0], c.inc[0], 1e-5);
            EXPECT_NEAR(n.inc[1], c.inc[1], 1e-5);
            EXPECT_NEAR(n.inc[2], c.inc[2], 1e-5);
        }
    }

    // The joint steps move the parts by the sums: the axes' slide 2 along z and 1 along x, the gantry's carriage 2
    // in x and y, the station's 101 along x, 102 along z, 103 along y.
    const struct {
        int robot, tag;
        gfx::Vec3 moved;
    } parts[] = {
        {26, 2, {0, 0, -0.16f}}, {26, 1, {0.16f, 0, 0}}, {27, 2, {}}, {27, 1, {0.12f, 0, 0}}, {28, 2, {0, 0, 0.07f}},
        {28, 51, {0.25f, 0, 0}}, {32, 2, {0.1f, 0.5f, 0}}, {20, 101, {0.2f, 0, 0}}, {20, 102, {0, 0, -0.1f}},
        {20, 103, {0, 0.3f, 0}},
    };
    std::vector<gfx::Vec3> before;
    for (const auto& p : parts) before.push_back(part(p.robot, p.tag)->joint().origin());
    clock.advance(std::chrono::seconds(2));
    settle();
    for (std::size_t i = 0; i < std::size(parts); ++i) {
        SCOPED_TRACE(::testing::Message() << "robot " << parts[i].robot << " part " << parts[i].tag);
        expectNear(part(parts[i].robot, parts[i].tag)->joint().origin() - before[i], parts[i].moved);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The machines' poses on "START" and "END".

TEST_F(CimTables, MachinesTakeTheirWorkingAndIdlePoses)
{
    sim3d::cimShared().doors = {};
    // The box machines' lamps (part 9's face 1) are first textured with their rows' first bitmap, "BXF_M" and
    // "BXF_L", as they stand.
    for (const char* bmp : {"LENGRV0.BMP", "LENGRV1.BMP", "BXF_M0.BMP", "BXF_M1.BMP", "BXF_L0.BMP", "BXF_L1.BMP", "BXF_M", "BXF_L"})
        simtest::writeBmp(resources / bmp);
    writeShape("LENGRV.RWX", shapeOf({{1}, {2}, {4}, {11, {}, {}, 0, 1}}));
    writeShape("LSM.RWX", shapeOf(plainParts({1})));
    writeShape("READER.RWX", shapeOf(plainParts({10})));
    writeShape("VISION.RWX", shapeOf(plainParts({10})));
    writeShape("KAVMILL.RWX", shapeOf(plainParts({7, 13, 14})));
    writeShape("KAVLATHE.RWX", shapeOf(plainParts({2, 3, 60, 61, 62, 63, 64, 101, 102, 103, 104, 105, 106, 107, 108, 201, 202, 203})));
    // The parts that move after and before their poses stand turned a quarter about y.
    writeShape("ZORMILL.RWX", shapeOf({{2, {}, {}, 90}, {3}, {4}, {11}, {111}}));
    writeShape("ZORLATHE.RWX", shapeOf(plainParts({2, 3, 18, 50, 76, 101, 102, 103, 104, 105, 106, 107, 108, 201, 202, 203})));
    writeShape("PELROUTER.RWX", shapeOf({{1, {}, {}, 90}, {2}, {18}, {111}}));
    writeShape("EMCOPCMILL125.RWX", shapeOf(plainParts({12, 17, 20})));
    writeShape("EMCOPCTURN120.RWX", shapeOf(plainParts({10, 20, 21, 22, 29, 30, 53})));
    writeShape("CMM.RWX", shapeOf(plainParts({1, 2, 3, 4})));
    writeShape("CALPST.RWX", shapeOf(plainParts({10, 12, 16, 17})));
    writeShape("BXF_MILL.RWX", shapeOf({{1}, {3}, {5}, {6}, {7}, {8}, {15}, {9, {}, {}, 0, 1}}));
    writeShape("BXF_LATH.RWX", shapeOf({{3}, {4}, {8}, {10}, {11}, {12}, {13}, {9, {}, {}, 0, 1}}));
    writeShape("HYDRAST.RWX", shapeOf(plainParts({100, 210})));
    writeShape("PNEUVISE.RWX", shapeOf(plainParts({201, 202})));
    writeShape("SCREWD.RWX", shapeOf(plainParts({3})));
    const std::vector<std::pair<const char*, int>> machines = {
        {"LENGRV", 50}, {"LSM", 51},     {"READER", 52}, {"VISION", 53}, {"KAVMILL", 54}, {"KAVLATHE", 55},
        {"ZORMILL", 56}, {"ZORLATHE", 57}, {"PELROUTER", 58}, {"PCMILL", 59}, {"PCTURN", 60}, {"CMM", 61},
        {"CALPST", 62}, {"BXFM", 63},   {"BXFL", 64},   {"HYDRAST", 65}, {"PNEUJIG", 66}, {"SCREWD", 67}};
    std::vector<std::string> objects;
    float x = -4;
    for (const auto& [type, id] : machines) objects.push_back(ob(std::string(type) + "1", type, id, {x += 0.45f, 0, 4}, 90));
    ASSERT_NO_FATAL_FAILURE(openWith(objects));
    // A part lying in the Zormill: put back at the mill's work place with each cycle.
    send("CREATE 70 2 56 1");
    ASSERT_NE(object(70), nullptr);

    const gfx::Vec3 o{}, up{0, 1, 0}, ahead{1, 0, 0};
    auto xTurn = [](float degrees) {
        const double r = degrees * M_PI / 180;
        return gfx::Vec3{0, float(std::cos(r)), float(std::sin(r))};
    };
    const gfx::Vec3 jaw1{0, 0.03f, 0}, jaw2{0, -0.015f, -0.02598f}, jaw3{0, -0.015f, 0.02598f};
    // Each part's joint applied to a probe point (the origin unless a turn is checked): where it goes.
    struct Pose {
        int machine, tag;
        gfx::Vec3 expected;
        gfx::Vec3 probe{};
    };
    const std::vector<Pose> working = {
        {50, 4, up, up}, {50, 1, {0, 0, 0.255f}}, {50, 2, {-0.34f, 0, 0}},
        {54, 7, {0, -0.14f, 0}}, {54, 14, {-0.04f, 0, 0}},  // the builder stood it at -0.28; moved 0.24 after
        {55, 60, xTurn(-11.4f), up}, {55, 61, {0, 0.15f, 0}}, {55, 62, up, up}, {55, 63, up, up},
        {55, 201, o}, {55, 202, o}, {55, 203, o}, {55, 3, {-0.144f, 0, 0}}, {55, 2, {0, -0.08f, 0}},
        {56, 4, {0, -0.14f, 0}}, {56, 2, {0.16f, 0, 0}},  // moved along the machine's x after its quarter turn
        {57, 18, up, up}, {57, 201, o}, {57, 202, o}, {57, 203, o}, {57, 2, {-0.07f, 0, 0}}, {57, 3, {0, -0.045f, 0}},
        {58, 2, {0, -0.08f, 0}}, {58, 1, {0, 0, 0.286f}}, {58, 18, ahead, ahead},
        {59, 12, {0, 0, -0.5f}}, {59, 20, {0, -0.1f, 0}},
        {60, 30, {0, -0.14f, 0}}, {60, 10, {-0.1f, 0, 0}}, {60, 21, o}, {60, 20, o}, {60, 22, o},
        {61, 1, {-0.835f, 0, 0}}, {61, 2, {0, 0, -0.465f}}, {61, 3, {0, -0.393f, 0}}, {61, 4, o},
        {62, 10, {0.064f, 0, 0}}, {62, 12, {0.064f, 0, 0}}, {62, 16, {0.064f, 0, 0}}, {62, 17, {0.064f, 0, 0}},
        {63, 15, {0, 0, -0.2f}}, {63, 5, {0.25f, 0, 0}}, {63, 6, {0, 0, 0.025f}}, {63, 7, {0, 0, -0.025f}},
        {63, 3, {-0.24f, 0, 0}}, {63, 1, {0, 0, 0.2f}}, {63, 8, {0, -0.16f, 0}},
        {64, 12, {0.275f, 0, 0}}, {64, 13, {0, 0, -0.01f}}, {64, 11, {0, 0, 0.01f}}, {64, 8, {0, 0.01f, 0}},
        {64, 10, {0, -0.01f, 0}}, {64, 3, {0.24f, 0, 0}}, {64, 4, {0, -0.07f, 0}},
        {65, 210, {0, -0.09f, 0}},
        {66, 201, {-0.045f, 0, 0}}, {66, 202, {0, 0, 0.045f}},
        {67, 3, {0, -0.25f, 0}},
    };
    const float s220 = float(std::sin(-220 * M_PI / 180)), c220 = float(std::cos(-220 * M_PI / 180));
    const std::vector<Pose> idle = {
        {50, 4, xTurn(-90), up}, {50, 1, o}, {50, 2, o},
        {54, 7, o}, {54, 14, {-0.28f, 0, 0}},
        {55, 60, xTurn(-8.1f), up}, {55, 61, {0, 0.0283f, 0}}, {55, 62, xTurn(-60), up}, {55, 63, xTurn(60), up},
        {55, 201, jaw1}, {55, 202, jaw2}, {55, 203, jaw3}, {55, 3, o}, {55, 2, o},
        // Moved back along its own turned x before its pose: -0.16 along x turned a quarter is +0.16 along z.
        {56, 4, o}, {56, 2, {0.16f, 0, 0.16f}},
        {57, 18, {0, 0.233f, -0.2795f}}, {57, 18, {0, 0.233f + c220, -0.2795f + s220}, up},
        {57, 201, jaw1}, {57, 202, jaw2}, {57, 203, jaw3}, {57, 2, o}, {57, 3, o},
        {58, 2, o}, {58, 1, {-0.286f, 0, 0.286f}}, {58, 18, {-1, 0, 0}, ahead},
        {59, 12, o}, {59, 20, o},
        {60, 30, {0.08f, 0, 0}}, {60, 10, o}, {60, 21, {0, -0.02598f, 0.015f}}, {60, 20, {0, 0.02598f, 0.015f}},
        {60, 22, {0, 0, -0.03f}},
        {61, 1, o}, {61, 2, o}, {61, 3, o}, {61, 4, o},
        {62, 10, o}, {62, 12, o}, {62, 16, o}, {62, 17, o},
        {63, 15, o}, {63, 5, o}, {63, 6, o}, {63, 7, o}, {63, 3, o}, {63, 1, o}, {63, 8, o},
        {64, 12, o}, {64, 13, o}, {64, 11, o}, {64, 8, o}, {64, 10, o}, {64, 3, o}, {64, 4, o},
        {65, 210, o},
        {66, 201, {-0.125f, 0, 0}}, {66, 202, {0, 0, 0.08f}},
        {67, 3, o},
    };
    // Parts switched on (drawn) while working, and the status pictures.
    const struct {
        int machine, tag;
    } switched[] = {{51, 1}, {52, 10}, {53, 10}, {59, 17}, {60, 53}};
    const struct {
        int machine, tag;
        const char* base;
    } lamps[] = {{50, 11, "LENGRV"}, {63, 9, "BXF_M"}, {64, 9, "BXF_L"}};

    auto check = [&](bool start) {
        for (const Pose& p : start ? working : idle) {
            SCOPED_TRACE(::testing::Message() << (start ? "START " : "END ") << p.machine << " part " << p.tag);
            gfx::Clump* c = part(p.machine, p.tag);
            ASSERT_NE(c, nullptr);
            expectNear(c->joint().transformPoint(p.probe), p.expected);
        }
        for (const auto& s : switched)
            EXPECT_EQ(part(s.machine, s.tag)->state(), start ? gfx::kClumpOn : gfx::kClumpOff) << s.machine;
        for (const auto& l : lamps) {
            gfx::Clump* lamp = part(l.machine, l.tag);
            EXPECT_EQ(lamp->polygon(lamp->polygonTagged(1)).texture,
                      gfx::Texture::load(std::string(l.base) + (start ? "1" : "0") + ".BMP"))
                << l.machine;
        }
        // The part in the Zormill sits at the mill's work place: its attach offset, with x 0 while working.
        ASSERT_EQ(object(70)->parent(), object(56));
        expectNear(object(70)->joint().origin(), start ? gfx::Vec3{0, 0.125f, -0.106f} : gfx::Vec3{-0.16f, 0.125f, -0.106f});
    };
    clearLines();
    for (const auto& [type, id] : machines) send("START " + std::to_string(id));
    check(true);
    for (const auto& [type, id] : machines) send("END " + std::to_string(id));
    check(false);
    // Nothing was refused: the host heard its own lines only.
    for (const std::string& line : lines()) EXPECT_TRUE(line.starts_with("START ") || line.starts_with("END ")) << line;
}

// The router keeps the point where an arm leaves it after putting a part in (a vertex of its model) in the CIM
// modes.
TEST_F(CimTables, TheRouterHasItsExitPointInTheCimModes)
{
    writeShape("PELROUTER.RWX", shapeOf(plainParts({18, 111})));
    ASSERT_NO_FATAL_FAILURE(openWith({ob("PR1", "PELROUTER", 58, {-2, 0, 4}, 30)}));
    gfx::Clump* router = object(58);
    const sim3d::WyObjectData* r = sim3d::recordOf(router);
    ASSERT_GE(r->solidText, 1);
    ASSERT_LE(r->solidText, router->vertexCount());
    expectNear(router->vertex(r->solidText), {-0.6f, 0.4f, 0});
    gfx::Vec3 exit;
    ASSERT_TRUE(sim3d::MachineExitPoint(*router, &exit));
    expectNear(exit, router->toWorld({-0.6f, 0.4f, 0}));
}

// ---------------------------------------------------------------------------------------------------------------
// The process station's cycle and the calibration process.

TEST_F(CimTables, TheProcessStationTakesItsPartFromTheTemplateAndPutsItBack)
{
    writeShape("PROCST.RWX", shapeOf({{1}, {101, {}, {{102, {}, {{103, {}, {{104, {0, 0.5f, 0}}}}}}}}}));
    ASSERT_NO_FATAL_FAILURE(openWith({ob("PST1", "PROCST", 20, {2, 0, 2}, 0)}));
    // Without its template and part the station's cycle does nothing.
    send("START 220");
    EXPECT_TRUE(entry(20).nodes.empty());
    send("CREATE 50 0 20 1");  // the template at the station's place 1
    send("CREATE 51 3 50 1");  // the part on it
    ASSERT_NE(object(50), nullptr);
    ASSERT_NE(object(51), nullptr);
    ASSERT_EQ(object(51)->root(), object(20));

    // Working: the part goes to the station's place 2, (0, 0.7, 0), turned by the place's 180 degrees.
    send("START 220");
    EXPECT_FALSE(entry(20).nodes.empty());
    settle();
    ASSERT_EQ(object(51)->parent(), object(20));
    expectNear(object(51)->joint().origin(), {0, 0.7f, 0});
    expectNear(object(51)->joint().transformPoint({1, 0, 0}), {-1, 0.7f, 0});
    EXPECT_EQ(entry(20).gripperFree, 1);
    // Idle: back onto the template's place 1: its attach height 0.02 (0.026 on a template read from its shape),
    // raised by 0.001.
    send("END 220");
    settle();
    ASSERT_EQ(object(51)->parent(), object(50));
    const float seat = sim3d::cimShared().templateShapeRead ? 0.027f : 0.021f;
    expectNear(object(51)->joint().origin(), {0, seat, 0});
    expectNear(object(51)->joint().transformPoint({1, 0, 0}), {1, seat, 0});
}

TEST_F(CimTables, TheArmTakesTheCalibrationProbeToTheWorkAndPutsItBack)
{
    // The probe station: its probe 100 (which the arm takes) and its grip vertex at the row's (0, 0.15, 0.0675).
    writeShape("CALP.RWX", shapeOf(plainParts({100})));
    ASSERT_NO_FATAL_FAILURE(openWith({ob("CALP1", "CALP", 16, {-0.25f, 0.8f, 0.05f}, 0)}));
    gfx::Clump* probe = part(16, 100);
    ASSERT_NE(probe, nullptr);
    const std::uint32_t probeHandle = probe->handle();
    sim3d::CimRobotEntry& arm = entry(1);
    gfx::Clump* gripper = gfx::Clump::fromHandle(arm.joints[4]);
    gfx::Clump* finger1 = object(1)->findTagged(6);
    gfx::Clump* finger2 = object(1)->findTagged(7);
    ASSERT_TRUE(gripper && finger1 && finger2);
    const gfx::Vec3 f1 = finger1->joint().origin(), f2 = finger2->joint().origin();

    send("START 16 1 4");
    settle();
    probe = gfx::Clump::fromHandle(probeHandle);
    ASSERT_NE(probe, nullptr);
    ASSERT_EQ(probe->parent(), gripper);
    // In the gripper: the grip offset (-(0.091 + 0.01), 0, 0) (the arm's tool offset once its CIM shape is read)
    // less (0.0315, 0, 0.005).
    expectNear(probe->joint().origin(), {-0.1325f, 0, -0.005f});
    // The fingers opened by 2.5 units of 0.01.
    expectNear(finger1->joint().origin() - f1, {0, 0, 0.025f});
    expectNear(finger2->joint().origin() - f2, {0, 0, -0.025f});

    send("END 16 1 4");
    settle();
    probe = gfx::Clump::fromHandle(probeHandle);
    ASSERT_EQ(probe->parent(), object(16));
    expectNear(probe->joint().origin(), {-0.005f, 0.125f, 0.099f});
    expectNear(finger1->joint().origin(), f1);
    expectNear(finger2->joint().origin(), f2);
    EXPECT_EQ(arm.gripperFree, 1);
}

}  // namespace
}  // namespace cimtest
