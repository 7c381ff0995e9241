// Every object type a layout may name, placed from a layout in each mode that builds it, with the shapes of
// resources/shapes: no shape or picture is missing, every object is made, and the robots, stations and axes
// carry the parts their kinds move (the tags of their rows) and the places the CIM commands put parts on.
#include "tests/cellsim/MillCellTest.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/ObjectTypeTable.h"

#include <chrono>
#include <map>
#include <sstream>

using namespace sim3d;

namespace {

class DemoPart : public celltest::MillCell {};

class EveryType : public celltest::MillCell, public ::testing::WithParamInterface<int> {
protected:
    // The object record line of a type: sizes that every builder takes (a rack of 2 x 2, an I/O panel of 8
    // channels), a slide of 0.4 under robots and slide bases; a flat label named after a picture of the folder
    // and a named shape after a shape of it.
    static std::string recordLine(int n, const std::string& type)
    {
        std::string name = type + "_" + std::to_string(n);
        if (type == "TEXT") name = "cnc";
        if (type == "RWXNAME") name = "FEEDER";
        if (type == "TEXT3D") name = "Cell_3";
        const int link = type == "DIGITALIO" ? 8 : 2;
        std::ostringstream line;
        line << name << "," << type << "," << n << "," << n << "," << 1.5 * (n % 4) << ",0," << 1.5 * (n / 4)
             << ",0,0.2,0.2,0.2,0,0.4," << link << ",2,0,-1,0,0,0,1";
        return line.str();
    }
    // The types whose builders make them in this mode: the controllers are left out of a CIM simulation and the
    // welding gun is made only while a cell is set up or simulated.
    static bool builtIn(int mode, const ObjectType& row)
    {
        if (row.typeName == "PART" || row.typeName == "DEMO_PART") return false;
        if (mode == kModeCimSimulation && row.shapeFile == "DRIVER.RWX") return false;
        const bool gun = row.typeName == "WELDGUN" || row.typeName == "GUN" || row.typeName == "GUNSTAND";
        return !gun || mode == kModeCellSetup || mode == kModeCellSimulation;
    }
    // The robots, stations and axes modelled by their shapes: every tag of the kind's row names a part. (The
    // gantry's frame and the machines' parts are made in code or by the control program; the user robots 2 to 5
    // stand in another type's shape; the set-up gripper of a "WY9" replaces its gripper.)
    static bool tagsChecked(int mode, const std::string& type, const DeviceKind& kind)
    {
        if (kind.kindCode == 20 || (kind.kindCode >= 51 && kind.kindCode <= 53) || kind.kindCode > 101) return false;
        // The welding arm wears the fingers its cell's gripper definition names (8 and 9).
        if (type == "WY1") return false;
        return !(type == "WY9" && mode == kModeCellSetup);
    }
};

}  // namespace

TEST_P(EveryType, IsMadeFromItsShapesWithThePartsItsKindMoves)
{
    const int mode = GetParam();
    std::vector<std::string> types;
    for (const ObjectType& row : globals().objectTypes)
        if (builtIn(mode, row)) types.push_back(row.typeName);
    // A dozen objects a layout, so that no table of robots fills up.
    for (std::size_t first = 0; first < types.size(); first += 12) {
        const std::size_t last = std::min(types.size(), first + 12);
        std::ostringstream layout;
        layout << "[Objects]\nCount=" << last - first << "\n";
        for (std::size_t i = first; i < last; ++i)
            layout << "OB" << i - first + 1 << "=" << recordLine(int(i + 1), types[i]) << "\n";
        const std::string file = "TYPES" + std::to_string(first) + ".3DC";
        writeFile(folder / file, layout.str());
        ui.boxes.clear();
        host.clear();
        ASSERT_NE(open(mode, file), nullptr);
        EXPECT_EQ(ui.boxTexts(), std::vector<std::string>{}) << "mode " << mode << ", types from " << types[first];
        for (const std::string& reply : host.replies())
            EXPECT_TRUE(reply.find("Cannot") == std::string::npos && reply.find("Error") == std::string::npos) << reply;
        for (std::size_t i = first; i < last; ++i) {
            SCOPED_TRACE(types[i] + " in mode " + std::to_string(mode));
            gfx::Clump* object = FindObjectByIntId(ctx(), int(i + 1));
            ASSERT_NE(object, nullptr);
            const int row = DeviceKindIndex(types[i]);
            if (row < 0) continue;
            const DeviceKind& kind = globals().deviceKinds[std::size_t(row)];
            if (!tagsChecked(mode, types[i], kind)) continue;
            for (int tag : kind.partTags) {
                if (tag != 0) {
                    EXPECT_NE(object->findTagged(tag), nullptr) << "tag " << tag;
                }
            }
        }
    }
}

// The places the CIM commands look up by tag: the rotary table's turning plate, the hydraulic station's places
// (p + 200), the storage systems' and the user robot's (p + 100).
TEST_P(EveryType, DevicesHaveTheirPlaces)
{
    const std::map<std::string, std::vector<int>> places = {
        {"RTABLE", {1}}, {"RTABLE12", {1}}, {"HYDRAST", {201, 202, 203, 204}}, {"USERROB1", {101, 102, 103, 104}},
        {"SQRAS", {101, 136, 137, 172}}, {"36ASRS", {101, 136}}, {"72ASRS", {101, 172}}};
    std::ostringstream layout;
    layout << "[Objects]\nCount=" << places.size() << "\n";
    int n = 0;
    for (const auto& [type, tags] : places) {
        ++n;
        layout << "OB" << n << "=" << recordLine(n, type) << "\n";
    }
    writeFile(folder / "PLACES.3DC", layout.str());
    ASSERT_NE(open(GetParam(), "PLACES.3DC"), nullptr);
    n = 0;
    for (const auto& [type, tags] : places) {
        gfx::Clump* object = FindObjectByIntId(ctx(), ++n);
        ASSERT_NE(object, nullptr) << type;
        for (int tag : tags) EXPECT_NE(object->findTagged(tag), nullptr) << type << " place " << tag;
    }
}

std::string ModeName(const ::testing::TestParamInfo<int>& info)
{
    static const char* const names[] = {"", "CimSetup", "CellSetup", "CimSimulation", "CellSimulation", "ProcessControl"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(EveryMode, EveryType, ::testing::Values(1, 2, 3, 4, 5), ModeName);

// The demo part is made by the host's line, not from a layout: a shape with a labelled face and its picture.
TEST_F(DemoPart, IsMadeFromTheNamedShapeAndItsPicture)
{
    for (int mode : {kModeCimSimulation, kModeCellSimulation, kModeProcessControl}) {
        writeFile(folder / "EMPTY.3DC", "[Objects]\nCount=0\n");
        ASSERT_NE(open(mode, "EMPTY.3DC"), nullptr);
        ui.boxes.clear();
        command("CREATEDEMOPART CNC DEMO1 100000 800000 0 0");
        clock.advance(std::chrono::milliseconds(55));
        window->timer(kSimTimerId);
        EXPECT_EQ(ui.boxTexts(), std::vector<std::string>{}) << mode;
        gfx::Clump* part = FindObjectByName(ctx(), "DEMO1");
        ASSERT_NE(part, nullptr) << mode;
        EXPECT_TRUE(recordOf(part)->isType("DEMO_PART"));
    }
}
