// Zormill in simulation with its 3D window: the window opens at start, the machine model follows the machine
// during a run, the stock under a pocket program is cut where the tool went with the spindle on and nowhere
// else, a rapid into a clamp stops the run, and the outputs light their lamps on the cell's panel.
#include "tests/cellview/window/CellWindowRig.h"

#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/CellTags.h"
#include "cellview/scene/HostCommands.h"
#include "cellview/window/CCNC3DFrame.h"

#include "core/base/ICellModel.h"
#include "core/context/MachineContext.h"
#include "core/machine/CToolLibrary.h"
#include "core/machine/HardwareIO.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"
#include "shell/state/ScreenLayout.h"
#include "sim3d/CellSim/DigitalIo.h"
#include "sim3d/CellSim/SimulatedCell.h"
#include "sim3d/engine/WyObjectData.h"

#include <QCoreApplication>
#include <QThread>

#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

// Every text the 3D control was sent, in order.
std::mutex g_sentLock;
std::vector<std::string> g_sent;
void Record(const std::string& text)
{
    std::lock_guard<std::mutex> lock(g_sentLock);
    g_sent.push_back(text);
}

std::vector<long> Numbers(const std::string& text)
{
    std::istringstream in(text);
    std::string word;
    in >> word;
    std::vector<long> out;
    for (long v; in >> v;) out.push_back(v);
    return out;
}

// A pocket with Z 0 on the stock's top (the stock below is raised to the tool), its feeds twenty times as fast as
// a cut would go (the same path in a fraction of the time).
std::string FastPocket()
{
    std::string text =
        "(POCKET: A 1.5 BY 1 INCH POCKET 0.25 DEEP IN TWO PASSES, ROUND CORNERS)\n"
        "G20 G90 G17\n"
        "G0 Z0\n"
        "G0 X1.5 Y-1.5\n"
        "M3 S2000\n"
        "G1 Z-0.125 F5\n"
        "G1 X2.75 F10\n"
        "G2 X3 Y-1.75 I0 J-0.25\n"
        "G1 Y-2.25\n"
        "G2 X2.75 Y-2.5 I-0.25 J0\n"
        "G1 X1.5\n"
        "G2 X1.25 Y-2.25 I0 J0.25\n"
        "G1 Y-1.75\n"
        "G2 X1.5 Y-1.5 I0.25 J0\n"
        "G1 X1.75 Y-1.75\n"
        "G1 X2.5\n"
        "G1 Y-2.25\n"
        "G1 X1.75\n"
        "G1 Y-1.75\n"
        "G1 Z-0.25 F5\n"
        "G1 X2.5 F10\n"
        "G1 Y-2.25\n"
        "G1 X1.75\n"
        "G1 Y-1.75\n"
        "G0 Z0\n"
        "M5\n"
        "G0 X0 Y0\n"
        "M30\n";
    for (auto [from, to] : {std::pair{"F5\n", "F100\n"}, std::pair{"F10\n", "F200\n"}})
        for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, std::strlen(from), to);
    return text;
}

struct CellWindowRun : CellWindowFixture {
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> lock(g_sentLock);
            g_sent.clear();
        }
        SetHostCommandObserver(Record);
    }
    void TearDown() override
    {
        SetHostCommandObserver(nullptr);
        CellWindowFixture::TearDown();
    }
    std::vector<std::string> Sent()
    {
        std::lock_guard<std::mutex> lock(g_sentLock);
        return g_sent;
    }
    // The stock for that pocket: 3 x 2 inches in the clamps' place under it, as a mesh.
    void PocketStock()
    {
        Setting("Settings", "RapidFeed", "400");
        Setting("Settings", "MaxFeed", "400");
        Setting("Graphic", "ViseType", "0");
        Setting("Graphic", "ViseX", "5");
        Setting("Verify", "StockDim", "3,2,1.5");
        Setting("Verify", "Verify3D", "1");
        Setting("Verify", "PolygonSize", "0.02");
    }
    // The stock made as high as brings its top just below the tool's tip at Z 0, through Reset Workcell.
    void RaiseStockToTheTool()
    {
        const float top = Part(celltag::kWorkpiece)->worldBounds().max.y;
        const double height = 1.5 + (tip0.y - 0.0003 - top) / 0.0254;
        char dim[64];
        std::snprintf(dim, sizeof dim, "3,2,%.4f", height);
        rig->WriteProgramIni("Verify", "StockDim", dim);
        frame->Commands().UpdateAll();
        ASSERT_TRUE(frame->Commands().Execute(cmd::ResetWorkcell));
        ASSERT_NEAR(Part(celltag::kWorkpiece)->worldBounds().max.y, tip0.y - 0.0003, 1e-5);
    }
    // The tool tip's position over the table at rest for the machine axes as the cell was sent them (tenths of
    // micrometres): X moves the table to the left, Y to the front, Z the head down.
    gfx::Vec3 TipAt(const std::vector<long>& v) const
    {
        return {tip0.x + float(v[0]) * 1e-7f, tip0.y + float(v[2]) * 1e-7f, tip0.z - float(v[1]) * 1e-7f};
    }
    // Tool 1, the 1/8 inch end mill of the tool library, made current by a tool block ("T1"); its length counts
    // from the reference tool's, so that Z 0 stays Z 0.
    void SelectEndMill()
    {
        CToolLibrary* library = GetActiveToolLibrary();
        ASSERT_TRUE(library);
        library->GetTool(1).height = 0;
        ASSERT_TRUE(RunProgram("T1\nM30\n"));
        ASSERT_TRUE(WaitForRunEnd());
        ASSERT_EQ(context->currentTool.load(), 1);
    }
    // Where the tip is with the machine at its origin: measured once the tool hangs in the spindle.
    void MeasureTip()
    {
        double zero[4] = {};
        Send3DCommand("CNCSETPOS", zero);
        gfx::Clump* tool = Part(celltag::kFirstMount)->firstChild();
        ASSERT_TRUE(tool);
        const gfx::Box box = tool->worldBounds();
        tip0 = {(box.min.x + box.max.x) / 2, box.min.y, (box.min.z + box.max.z) / 2};
        table0 = Part(celltag::kTable)->worldOrigin();
        radius = (box.max.x - box.min.x) / 2;
    }
    gfx::Vec3 tip0, table0;
    float radius = 0;
};

TEST_F(CellWindowRun, TheCellFollowsThePocketRunAndIsCutOnlyUnderTheTurningTool)
{
    Install();
    PocketStock();
    Start();
    // The 3D window is open at start, placed in the main window, with the cell and the stock.
    CCNC3DFrame* window = Frame();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(frame->GraphicFrame(), window);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(Part(celltag::kWorkpiece));
    // The core reads the cell through its model: the simulated tool-changer sensors follow it.
    EXPECT_NE(GetCellModel(), nullptr);
    EXPECT_TRUE(SimulatedSensorsAllowed());

    // A tool block (T1, no tool changer) rebuilds the tool model between SETRENDER 0 and 1; then the pocket.
    SelectEndMill();
    ASSERT_NE(sim3d::recordOf(MachineModelClump())->reserved[0], 0);
    EXPECT_EQ(sim3d::recordOf(MachineModelClump())->uniformScale, 1);
    MeasureTip();
    RaiseStockToTheTool();
    // The work cell was loaded again: a new machine object, its record holding the new stock.
    gfx::Clump* stock = Part(celltag::kWorkpiece);
    EXPECT_EQ(sim3d::recordOf(MachineModelClump())->linkedObject, std::int32_t(stock->handle()));
    std::vector<gfx::Vec3> before = stock->vertices();
    const int gridVertices = 150 * 100;
    const std::vector<std::string> toolRun = Sent();
    const auto render0 = std::find(toolRun.begin(), toolRun.end(), "SETRENDER 1 0");
    ASSERT_NE(render0, toolRun.end());
    EXPECT_NE(std::find(render0, toolRun.end(), "SETRENDER 1 1"), toolRun.end());

    // During the run the machine model stands where the machine was last sent to be (trunc(inches x 254000) of
    // its published position): the tool's tip is at the sent axes, whenever the cell is looked at.
    const std::size_t start = Sent().size();
    ASSERT_TRUE(RunProgram(FastPocket()));
    int looks = 0, elsewhere = 0;
    while (IsRunInProgress()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
        std::vector<std::string> positions;
        for (const std::string& text : Sent())
            if (text.rfind("CNCSETPOS", 0) == 0) positions.push_back(text);
        if (positions.size() < 2) continue;
        // The tool's tip as the table sees it (X and Y move the table, Z the head).
        const gfx::Box tool = Part(celltag::kFirstMount)->firstChild()->worldBounds();
        const gfx::Vec3 table = Part(celltag::kTable)->worldOrigin();
        const gfx::Vec3 tip{(tool.min.x + tool.max.x) / 2 - (table.x - table0.x), tool.min.y - (table.y - table0.y),
                            (tool.min.z + tool.max.z) / 2 - (table.z - table0.z)};
        // The cell may have run the next command before the test hears of it.
        bool matched = false;
        for (std::size_t k = positions.size() - 2; k < positions.size(); ++k) {
            std::vector<long> v = Numbers(positions[k]);
            const gfx::Vec3 at = TipAt(std::vector<long>(v.begin() + 1, v.end()));
            matched |= std::fabs(at.x - tip.x) < 1e-5f && std::fabs(at.y - tip.y) < 1e-5f && std::fabs(at.z - tip.z) < 1e-5f;
        }
        ++looks;
        elsewhere += matched ? 0 : 1;
    }
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_GT(looks, 20);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(BoxTexts().back(), "Normal Program Stop");
    // Standing still at the end: the cell's axes are the last values sent (stored in micrometres, the first
    // one negated as the cell takes it).
    PumpUntil([&] {
        double at[4] = {};
        GetMachinePosition(context, at);
        const std::vector<std::string> sent = Sent();
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->rfind("CNCSETPOS", 0) == 0) return *it == Format3DCommand("CNCSETPOS", at, 3, context->spindleOverride.load());
        return false;
    });
    double at[4] = {};
    GetMachinePosition(context, at);
    const sim3d::JointValueRow& axes = sim3d::CellStateOf(Cell())->axes.jointValues[1];
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(axes[std::size_t(i)], (i == 0 ? -1 : 1) * long(std::trunc(at[i] * 254000.0)) / 10) << "axis " << i;

    // Replay what the cell was sent: the positions sent while its spindle channel was on.
    std::vector<gfx::Vec3> cutting;
    bool spindle = false;
    const std::vector<std::string> sent = Sent();
    for (std::size_t i = start; i < sent.size(); ++i) {
        if (sent[i].rfind("OUTPUT_DIGITAL", 0) == 0) spindle = Numbers(sent[i]).at(1) != 0;
        const std::vector<long> values = Numbers(sent[i]);
        if (sent[i].rfind("CNCSETPOS", 0) == 0 && spindle && values.at(4) != 0)
            cutting.push_back(TipAt(std::vector<long>(values.begin() + 1, values.end())));
    }
    ASSERT_GT(cutting.size(), 10u);
    // Every top vertex within the tool's radius of such a position, below it, is lowered; no other moved.
    const gfx::Matrix toWorld = stock->localToWorld();
    const float margin = 2e-5f;
    int lowered = 0, near = 0;
    for (int v = 0; v < gridVertices; ++v) {
        const gfx::Vec3 was = toWorld.transformPoint(before[std::size_t(v)]);
        const gfx::Vec3 now = toWorld.transformPoint(stock->vertex(v + 1));
        float closest = 1e9f;
        bool below = false;
        for (const gfx::Vec3& tip : cutting) {
            const float d = std::hypot(tip.x - was.x, tip.z - was.z);
            if (d < closest) closest = d;
            if (d <= radius - margin && tip.y < was.y - margin) below = true;
        }
        if (below) {
            ++lowered;
            EXPECT_LT(now.y, was.y - margin / 2) << "vertex " << v;
        } else if (closest > radius + margin) {
            EXPECT_FLOAT_EQ(now.y, was.y) << "vertex " << v;
        } else {
            ++near;
        }
    }
    EXPECT_GT(lowered, 500);
    EXPECT_LT(near, lowered);

    // The cut pocket as the user sees it: the main window at 1024 x 768 and the 3D window alone.
    frame->SetScreen(kGraphicScreen);
    Shoot(frame, "zormill-3d-1024x768");
    frame->SetScreen(kRunAndEditScreen);
    Shoot(frame, "zormill-run-and-edit-1024x768");
    Shoot(window, "cell-window");
}

TEST_F(CellWindowRun, ARapidIntoAClampStopsTheRunWithItsText)
{
    Install();
    Setting("Graphic", "ViseType", "0");
    Setting("Verify", "StockDim", "3,2,1.5");
    Setting("Graphic", "Clamp1Show", "1");
    Setting("Graphic", "Clamp1Pos", "150");
    Start();
    ASSERT_TRUE(Frame());
    SelectEndMill();
    MeasureTip();
    gfx::Clump* clamp = Part(210);
    ASSERT_TRUE(clamp);
    gfx::Box box;
    clamp->forEach([&](gfx::Clump& c) {
        const gfx::Box b = c.worldBounds();
        if (!b.empty()) {
            box.add(b.min);
            box.add(b.max);
        }
    });
    // Beside the clamp, low enough for its bar, then sideways into it.
    const double x = (box.min.x - 0.02 - tip0.x) / 0.0254, y = -((box.min.z + box.max.z) / 2 - tip0.z) / 0.0254;
    const double z = (box.max.y - 0.008 - tip0.y) / 0.0254;
    const double across = (box.max.x - tip0.x) / 0.0254;
    char text[200];
    std::snprintf(text, sizeof text, "G20 G90\nG0 X%.4f Y%.4f\nG0 Z%.4f\nG0 X%.4f\nM30\n", x, y, z, across);
    ASSERT_TRUE(RunProgram(text));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(context->stopCode.load(), 53);
    const std::vector<std::string> texts = BoxTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Operator Requested Stop.\nAn Impact has occured."), texts.end())
        << ::testing::PrintToString(texts);
    // Stopped before it got across.
    double at[4] = {};
    GetMachinePosition(context, at);
    EXPECT_LT(at[0], across - 0.05);
}

TEST_F(CellWindowRun, OutputsSwitchedInTheProgramLightTheirLamps)
{
    Install();
    Start();
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(RunProgram("M3 S1000\nM110 H4\nG4 F30\nM5\nM30\n"));
    const bool lit = PumpUntil([&] {
        return sim3d::OutputState(Cell(), 1, 1) == sim3d::kChannelOn && sim3d::OutputState(Cell(), 1, 4) == sim3d::kChannelOn;
    });
    EXPECT_TRUE(lit);
    EXPECT_EQ(sim3d::OutputState(Cell(), 1, 5), sim3d::kChannelOff);
    StopRun(context);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_TRUE(PumpUntil([&] { return sim3d::OutputState(Cell(), 1, 1) == sim3d::kChannelOff; }));
}

}  // namespace
