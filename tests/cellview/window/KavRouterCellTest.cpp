// The Kavmill and the Pelrouter in simulation with their 3D windows: the window opens at start with the machine,
// its fixture and the stock; during a pocket run the machine follows and the mesh stock is cut under the turning
// tool and nowhere else; a rapid into a step clamp stops the run with the impact's text.
#include "tests/cellview/window/CellWindowRig.h"

#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/CellScene.h"
#include "cellview/scene/HostCommands.h"
#include "cellview/window/CCNC3DFrame.h"

#include "core/base/ICellModel.h"
#include "core/context/MachineContext.h"
#include "core/machine/CToolLibrary.h"
#include "core/machine/HardwareIO.h"
#include "core/toolchanger/AtcState.h"
#include "core/toolchanger/ToolChanger.h"
#include "shell/app/CMainFrame.h"
#include "sim3d/engine/WyObjectData.h"

#include <QCoreApplication>
#include <QThread>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <mutex>
#include <sstream>

namespace {

std::mutex g_kavSentLock;
std::vector<std::string> g_kavSent;

std::vector<long> CommandNumbers(const std::string& text)
{
    std::istringstream in(text);
    std::string word;
    in >> word;
    std::vector<long> out;
    for (long v; in >> v;) out.push_back(v);
    return out;
}

struct Machine {
    ProgramId program;
    const char* object;   // the machine object's type
    int table;            // the part the fixture hangs on
    int firstClamp;       // the first clamp set's stud
    const char* name;
};

void PrintTo(const Machine& m, std::ostream* out) { *out << m.name; }

class KavRouterCell : public CellWindowFixture, public ::testing::WithParamInterface<Machine> {
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> lock(g_kavSentLock);
            g_kavSent.clear();
        }
        SetHostCommandObserver([](const std::string& text) {
            std::lock_guard<std::mutex> lock(g_kavSentLock);
            g_kavSent.push_back(text);
        });
    }
    void TearDown() override
    {
        SetHostCommandObserver(nullptr);
        CellWindowFixture::TearDown();
    }
    std::vector<std::string> Sent()
    {
        std::lock_guard<std::mutex> lock(g_kavSentLock);
        return g_kavSent;
    }
    bool Router() const { return GetParam().program == ProgramId::Pelrouter; }
    void MeasureTip()
    {
        double zero[4] = {};
        Send3DCommand("CNCSETPOS", zero);
        gfx::Clump* tool = Part(111)->firstChild();
        ASSERT_TRUE(tool);
        const gfx::Box box = tool->worldBounds();
        tip0 = {(box.min.x + box.max.x) / 2, box.min.y, (box.min.z + box.max.z) / 2};
        radius = (box.max.x - box.min.x) / 2;
    }
    // The tip over the table at rest for the axes sent (tenths of micrometres): the Kavmill's X moves the table to
    // the left and Y to the front; the router's gantry carries the tool, X along z and Y along x.
    gfx::Vec3 TipAt(long x, long y, long z) const
    {
        const float dx = float(x) * 1e-7f, dy = float(y) * 1e-7f, dz = float(z) * 1e-7f;
        return Router() ? gfx::Vec3{tip0.x + dy, tip0.y + dz, tip0.z + dx} : gfx::Vec3{tip0.x + dx, tip0.y + dz, tip0.z - dy};
    }
    // Machine inches that bring the tip to a point over the table at rest.
    gfx::Vec3 AxesFor(gfx::Vec3 p) const
    {
        const gfx::Vec3 d{(p.x - tip0.x) / 0.0254f, (p.y - tip0.y) / 0.0254f, (p.z - tip0.z) / 0.0254f};
        return Router() ? gfx::Vec3{d.z, d.x, d.y} : gfx::Vec3{d.x, -d.z, d.y};
    }
    gfx::Vec3 tip0;
    float radius = 0;
};

// The outline of a 1.25 x 0.5 inch pocket 0.1 deep in the new machine's stock (its top at Z -4.1), slow enough
// for the cell's positions (about ten a second) to lie closer together than the tool is wide.
const char* kPocket =
    "G20 G90 G17\n"
    "G0 Z-4\n"
    "G0 X1.75 Y-2.25\n"
    "M3 S2000\n"
    "G1 Z-4.2 F60\n"
    "G1 X3\n"
    "G1 Y-1.75\n"
    "G1 X1.75\n"
    "G1 Y-2.25\n"
    "G0 Z0\n"
    "M5\n"
    "G0 X0 Y0\n"
    "M30\n";

TEST_P(KavRouterCell, OpensAtStartFollowsTheRunAndCutsOnlyUnderTheTool)
{
    Install(GetParam().program);
    Setting("Verify", "Verify3D", "1");
    Setting("Settings", "RapidFeed", "400");
    Setting("Settings", "MaxFeed", "400");
    Start();
    CCNC3DFrame* window = Frame();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(frame->GraphicFrame(), window);
    EXPECT_EQ(sim3d::recordOf(MachineModelClump())->typeText(), GetParam().object);
    ASSERT_TRUE(Part(200));
    EXPECT_EQ(Part(200)->parent(), Part(GetParam().table));
    gfx::Clump* stock = Part(400);
    ASSERT_TRUE(stock);
    EXPECT_EQ(sim3d::recordOf(MachineModelClump())->linkedObject, std::int32_t(stock->handle()));

    SelectEndMill();
    MeasureTip();
    const std::vector<gfx::Vec3> before = stock->vertices();
    const std::size_t start = Sent().size();
    ASSERT_TRUE(RunProgram(kPocket));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(BoxTexts().back(), "Normal Program Stop") << ::testing::PrintToString(BoxTexts());

    std::vector<gfx::Vec3> cutting;
    bool spindle = false;
    const std::vector<std::string> sent = Sent();
    for (std::size_t i = start; i < sent.size(); ++i) {
        const std::vector<long> v = CommandNumbers(sent[i]);
        if (sent[i].rfind("OUTPUT_DIGITAL", 0) == 0) spindle = v.at(1) != 0;
        if (sent[i].rfind("CNCSETPOS", 0) == 0 && spindle && v.at(4) != 0) cutting.push_back(TipAt(v[1], v[2], v[3]));
    }
    ASSERT_GT(cutting.size(), 10u);
    const gfx::Matrix toWorld = stock->localToWorld();
    const float margin = 2e-5f;
    int lowered = 0, strays = 0;
    for (std::size_t v = 0; v < before.size(); ++v) {
        const gfx::Vec3 was = toWorld.transformPoint(before[v]);
        const gfx::Vec3 now = toWorld.transformPoint(stock->vertex(int(v) + 1));
        if (now.y >= was.y - margin / 2) continue;
        ++lowered;
        float closest = 1e9f;
        for (const gfx::Vec3& tip : cutting) closest = std::min(closest, std::hypot(tip.x - was.x, tip.z - was.z));
        if (closest > radius + margin) ++strays;
    }
    EXPECT_GT(lowered, 600);
    EXPECT_EQ(strays, 0);
    EXPECT_GT(Frame()->Doc().Scene().RemovedStockVolume(), 0.02);
    Shoot(frame, std::string(GetParam().name) + "-3d-cut");
}

TEST_P(KavRouterCell, ARapidIntoAStepClampStopsTheRunWithTheImpactText)
{
    Install(GetParam().program);
    if (Router()) {
        Setting("Graphic", "ViseType", "0");
        Setting("StepClamps", "Clamp1Show", "1");
        Setting("StepClamps", "Clamp1Pos", "-0.39,0.00635,-0.2");
        Setting("StepClamps", "Clamp1Angle", "180");  // its nose towards the table's front edge
    } else {
        Setting("Graphic", "Clamp3Show", "1");
        Setting("Graphic", "Clamp3Pos", "115");
    }
    Start();
    ASSERT_TRUE(Frame());
    SelectEndMill();
    MeasureTip();
    ASSERT_TRUE(Part(GetParam().firstClamp));
    gfx::Clump* clamp = Part(GetParam().firstClamp + (Router() ? 250 : 3));  // the set's step clamp
    ASSERT_TRUE(clamp);
    gfx::Box box;
    clamp->forEach([&](gfx::Clump& c) {
        const gfx::Box b = c.worldBounds();
        if (!b.empty()) {
            box.add(b.min);
            box.add(b.max);
        }
    });
    // In front of the clamp, low enough for it, then back across it along Y (inside the machine's travel).
    gfx::Vec3 from = (box.min + box.max) * 0.5f, to = from;
    from.y = to.y = box.max.y - 0.008f;
    if (Router()) {
        from.x = box.max.x + 0.02f;
        to.x = box.min.x - 0.02f;
    } else {
        from.z = box.max.z + 0.02f;
        to.z = box.min.z - 0.02f;
    }
    const gfx::Vec3 beside = AxesFor(from), across = AxesFor(to);
    char text[300];
    std::snprintf(text, sizeof text, "G20 G90\nG0 X%.4f Y%.4f\nG0 Z%.4f\nG0 X%.4f Y%.4f\nM30\n", beside.x, beside.y, beside.z,
                  across.x, across.y);
    ASSERT_TRUE(RunProgram(text));
    ASSERT_TRUE(WaitForRunEnd());
    double at[4] = {};
    GetMachinePosition(context, at);
    EXPECT_EQ(context->stopCode.load(), 53) << ::testing::PrintToString(BoxTexts()) << " at " << at[0] << " " << at[1] << " "
                                            << at[2] << " beside " << beside.x << " " << beside.y << " " << beside.z;
    const std::vector<std::string> texts = BoxTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Operator Requested Stop.\nAn Impact has occured."), texts.end())
        << ::testing::PrintToString(texts);
}

INSTANTIATE_TEST_SUITE_P(Machines, KavRouterCell,
                         ::testing::Values(Machine{ProgramId::Kavmill, "KAVMILL", 12, 230, "kavmill"},
                                           Machine{ProgramId::Pelrouter, "PELROUTER", 4, 1, "pelrouter"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using KavmillChanger = CellWindowFixture;

// The Kavmill started with its tool changer switched on (as its set-up dialog leaves it): the carousel stands on the
// table with a holder in each station, every station within the new machine's travel at the place the guide gives;
// a change carries the station's holder with its tool into the spindle, and with the spindle seated at the station
// its sensor marker meets that station's sensor point.
TEST_F(KavmillChanger, TheStationsHolderIsCarriedToTheSpindleAndTheMarkerMeetsItsSensor)
{
    Install(ProgramId::Kavmill);
    Setting("Settings", "EnableATC", "1");
    Start();
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(IsAtcActive());
    ASSERT_TRUE(Part(300));
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(Part(100 + k)->parent(), Part(300 + k)) << k;
    ASSERT_TRUE(context->toolChanger);
    context->toolChanger->stationTool[1].store(1);
    context->toolChanger->spindleStation.store(1);
    context->currentTool.store(1);
    Frame()->Doc().Scene().PlaceToolModels();
    EXPECT_EQ(Part(102)->parent(), Part(100));
    gfx::Clump* tool = Part(112)->firstChild();
    ASSERT_TRUE(tool);
    EXPECT_EQ(sim3d::recordOf(MachineModelClump())->reserved[0], std::int32_t(tool->handle()));

    // Every station's seat, the spindle's seat brought onto it (X and Y move the table, Z the head), lies within the
    // travel a new Kavmill has, where the guide's table of station locations says.
    std::ifstream in(std::filesystem::path(WKAV_SOURCE_DIR) / "resources/help/toolchanger.html");
    std::stringstream text;
    text << in.rdbuf();
    const std::string guide = text.str();
    double home[4] = {};
    GetMachinePosition(context, home);
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE("station " + std::to_string(k));
        const gfx::Vec3 s = Part(320 + k)->worldOrigin() - Part(121)->worldOrigin();
        const double seat[3] = {home[0] + s.x / 0.0254, home[1] - s.z / 0.0254, home[2] + s.y / 0.0254};
        for (int a = 0; a < 3; ++a) {
            EXPECT_GE(seat[a], context->axes[a].softLimitNeg) << "axis " << a;
            EXPECT_LE(seat[a], context->axes[a].softLimitPos) << "axis " << a;
        }
        std::smatch row;
        const std::regex pattern("<tr><td>" + std::to_string(k) +
                                 "</td><td>([0-9.]+)</td><td>&minus;([0-9.]+)</td><td>&minus;([0-9.]+)</td></tr>");
        ASSERT_TRUE(std::regex_search(guide, row, pattern));
        EXPECT_NEAR(std::stod(row[1]), seat[0], 0.001);
        EXPECT_NEAR(-std::stod(row[2]), seat[1], 0.001);
        EXPECT_NEAR(-std::stod(row[3]), seat[2], 0.001);
    }

    // The head over station 2: the spindle's seat brought onto the station's seat.
    const gfx::Vec3 d = Part(322)->worldOrigin() - Part(121)->worldOrigin();
    double at[4] = {d.x / 0.0254, -d.z / 0.0254, d.y / 0.0254, 0};
    Send3DCommand("CNCSETPOS", at);
    CellPoint marker, sensor;
    ICellModel* model = GetCellModel();
    ASSERT_TRUE(model);
    ASSERT_TRUE(model->VertexWorld(500, 1, marker));
    ASSERT_TRUE(model->VertexWorld(312, 1, sensor));
    EXPECT_LT(std::hypot(marker.x - sensor.x, marker.y - sensor.y, marker.z - sensor.z), 0.005);
    ASSERT_TRUE(model->VertexWorld(311, 1, sensor));
    EXPECT_GT(std::hypot(marker.x - sensor.x, marker.y - sensor.y, marker.z - sensor.z), 0.005);
}

}  // namespace
