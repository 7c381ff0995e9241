// A Zorlathe with its turret, 3D verify rings and a turning tool in station 1, run as its user runs it: a turning
// program started from the window moves the cell's carriage and cross slide with the machine and, with the spindle
// on, turns the rings down to the programmed diameter; an index from the turret's station command turns the
// turret to the station.
#include "tests/cellview/window/CellWindowRig.h"

#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/CellScene.h"
#include "cellview/scene/LatheScene.h"
#include "cellview/window/CCNC3DFrame.h"

#include "core/context/MachineContext.h"
#include "dialogs/commands/LatheCommands.h"
#include "dialogs/tools/TurretRoutines.h"
#include "gfx/Clump.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/LatheTools.h"
#include "lathe/Turret.h"
#include "lathe/TurretState.h"
#include "sim3d/engine/WyObjectData.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <utility>
#include <string>
#include <vector>

namespace {

constexpr double kCellPerInch = 0.0254;

struct LatheCellRun : CellWindowFixture {
    static void SetUpTestSuite() { RegisterLatheCommands(); }

    // The Zorlathe with its turret on and the stock in rings; tools 1 (turning) and 2 in stations 1 and 2, tool 1
    // in use.
    void StartTurningLathe()
    {
        Install(ProgramId::Zorlathe);
        Setting("Settings", "EnableATC", "1");
        Setting("Verify", "Verify3D", "1");
        // A bar of 1 inch, 2 inches out of the chuck (a new lathe's stock is the samples' 2 inch bar).
        Setting("Verify", "StockDim", "2,1");
        Start();
        ASSERT_NE(Frame(), nullptr);
        for (int n : {1, 2}) {
            LatheToolRecord tool;
            tool.defined = true;
            tool.name = n == 1 ? "Turning" : "Facing";
            tool.station = n;
            tool.outline = {{0, 0}, {0.3, 0.05}, {0.3, 0.15}, {0, 0.15}};
            ASSERT_EQ(GetLatheToolLibrary()->Server()->SetTool(n, tool), kToolOk);
        }
        context->turret->homed.store(1);
        context->turret->currentStation.store(0);
        ApplyTurretConfiguration(context, {1, 2, 0, 0, 0, 0, 0, 0});
        context->currentTool.store(1);
        RebuildTurretToolModels(context);
        context->rapidFeed = 30;
    }
    gfx::Clump* CuttingTool() const
    {
        const sim3d::WyObjectData* record = sim3d::recordOf(MachineModelClump());
        return record && record->reserved[0] ? gfx::Clump::fromHandle(std::uint32_t(record->reserved[0])) : nullptr;
    }
    // The tool's point in the world: the lowest vertex of its cutting face (the first half of its vertices).
    gfx::Vec3 ToolPoint() const
    {
        gfx::Clump* tool = CuttingTool();
        const gfx::Matrix ltw = tool->localToWorld();
        gfx::Vec3 lowest{0, 100, 0};
        for (int k = 1; k <= tool->vertexCount() / 2; ++k) {
            const gfx::Vec3 v = ltw.transformPoint(tool->vertex(k));
            if (v.y < lowest.y) lowest = v;
        }
        return lowest;
    }
    double Z() const { return context->axes[0].position.load(); }
    double X() const { return context->axes[1].position.load(); }

    // Where the stock's free end is along Z, and the X that puts the tool's point at `radius` from the axis.
    struct CutPlace {
        double zFace = 0, x = 0;
    };
    CutPlace PlaceOfCut(double radius) const
    {
        gfx::Clump* stock = Part(400);
        const gfx::Vec3 tip = ToolPoint();
        double face = -1e9;
        for (int k = 0; k < stock->childCount(); ++k)
            face = std::max(face, double(stock->findTagged(401 + k)->worldBounds().max.x));
        const double off = (tip.z - stock->worldOrigin().z) / kCellPerInch;
        return {Z() + (face - tip.x) / kCellPerInch,
                X() + (stock->worldOrigin().y - tip.y) / kCellPerInch + std::sqrt(std::max(0.0, radius * radius - off * off))};
    }
    // A program run to its end; the boxes it showed.
    std::vector<std::string> Run(const std::string& text)
    {
        boxes.clear();
        EXPECT_TRUE(RunProgram("G20 G90\n" + text + "M2\n")) << text;
        EXPECT_TRUE(WaitForRunEnd()) << text;
        return BoxTexts();
    }
};

TEST_F(LatheCellRun, ATurningPassFollowsTheMachineAndTurnsTheRingsToTheProgrammedDiameter)
{
    StartTurningLathe();
    gfx::Clump* stock = Part(400);
    ASSERT_NE(stock, nullptr);
    ASSERT_GT(stock->childCount(), 50);  // 2 inches in rings of 0.02
    ASSERT_NE(CuttingTool(), nullptr);
    EXPECT_EQ(CuttingTool()->tag(), 111);

    // The program is tied to the cell by the model's geometry: where the tool's point stands now, how far the
    // stock's free end and its axis are from it, and 0.0254 of the cell per inch of either axis.
    gfx::Clump* carriage = Part(2);
    gfx::Clump* slide = Part(3);
    const double carriage0 = carriage->joint().origin().x - Z() * kCellPerInch;
    const double slide0 = slide->joint().origin().y - X() * kCellPerInch;
    const gfx::Vec3 tip = ToolPoint();
    const double axisY = stock->worldOrigin().y;
    double face = -1e9;
    for (int k = 0; k < stock->childCount(); ++k) face = std::max(face, double(stock->findTagged(401 + k)->worldBounds().max.x));
    const double zFace = Z() + (face - tip.x) / kCellPerInch;
    const double radius = 0.4;  // the 1 inch stock turned down to 0.8
    // The point stands off the axis' plane across the slide: the radius it turns counts that offset in.
    const double off = (tip.z - stock->worldOrigin().z) / kCellPerInch;
    ASSERT_LT(std::fabs(off), radius);
    const double xCut = X() + (axisY - tip.y) / kCellPerInch + std::sqrt(radius * radius - off * off);
    const double length = 0.5;
    // The pass starts half an inch clear of the face: the cell sees the tool at the cut's depth before it enters
    // the stock, however late the poll's passes come on a loaded machine (between two passes the cell sweeps the
    // tool straight from the one place to the other).
    char program[400];
    std::snprintf(program, sizeof program,
                  "G20 G90\nM3 S800\nG0 Z%.4f X%.4f\nG0 X%.4f\nG1 Z%.4f F40\nG0 X%.4f\nM5\nM2\n", zFace + 0.5,
                  xCut + 0.3, xCut, zFace - length, xCut + 0.3);
    ASSERT_TRUE(RunProgram(program));

    // While it runs, the carriage and the cross slide stand where the machine has been lately: within the range
    // of the machine's last positions (the cell is told at the machine poll's passes, later on a loaded machine).
    std::deque<std::pair<double, double>> recent;
    int samples = 0, strays = 0;
    while (IsRunInProgress()) {
        recent.emplace_back(Z(), X());
        if (recent.size() > 150) recent.pop_front();
        const double cellZ = (carriage->joint().origin().x - carriage0) / kCellPerInch;
        const double cellX = (slide->joint().origin().y - slide0) / kCellPerInch;
        double zLow = 1e9, zHigh = -1e9, xLow = 1e9, xHigh = -1e9;
        for (const auto& [z, x] : recent) {
            zLow = std::min(zLow, z), zHigh = std::max(zHigh, z);
            xLow = std::min(xLow, x), xHigh = std::max(xHigh, x);
        }
        const double slack = 0.01;
        if (recent.size() == 150 && (cellZ < zLow - slack || cellZ > zHigh + slack || cellX < xLow - slack ||
                                     cellX > xHigh + slack))
            ++strays;
        ++samples;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_GT(samples, 10);
    EXPECT_EQ(strays, 0);
    EXPECT_NEAR(carriage->joint().origin().x, carriage0 + Z() * kCellPerInch, 1e-6);
    EXPECT_NEAR(slide->joint().origin().y, slide0 + X() * kCellPerInch, 1e-6);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Normal Program Stop"});

    // The rings from the free end to 0.5 inch in are at 0.8 (within 0.005 inch; one ring's width at the shoulder
    // is left out). Under the tool's body, which reaches 0.3 inch further towards the chuck, the stock is turned no
    // smaller than that; beyond it the stock keeps its inch.
    const double ring = 0.02 * kCellPerInch;
    const double shoulder = face - length * kCellPerInch;
    const double body = shoulder - 0.3 * kCellPerInch;
    int turned = 0, kept = 0;
    for (int k = 0; k < stock->childCount(); ++k) {
        gfx::Clump* r = stock->findTagged(401 + k);
        const gfx::Box box = r->worldBounds();
        const double centre = (box.min.x + box.max.x) / 2;
        const double diameter = (box.max.y - box.min.y) / kCellPerInch;
        if (centre > shoulder + ring && centre < face) {
            EXPECT_NEAR(diameter, 2 * radius, 0.005) << "ring " << k;
            ++turned;
        } else if (centre > body - ring) {
            EXPECT_GE(diameter, 2 * radius - 0.005) << "ring " << k;
        } else {
            EXPECT_NEAR(diameter, 1.0, 0.005) << "ring " << k;
            ++kept;
        }
    }
    EXPECT_GE(turned, 20);
    EXPECT_GE(kept, 20);
}

TEST_F(LatheCellRun, AnIndexTurnsTheTurretToItsStation)
{
    StartTurningLathe();
    gfx::Clump* turret = Part(100);
    ASSERT_NE(turret, nullptr);
    const auto angleOf = [turret] {
        const gfx::Vec3 y = turret->joint().transformVector({0, 1, 0});
        return std::atan2(y.z, y.y) * 180 / M_PI;
    };
    EXPECT_NEAR(angleOf(), 0, 0.01);
    answers.push_back(AnswerYes);  // "Insert Tool 2?"
    ASSERT_EQ(LatheStationCommand(context, 1), 1);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(context->turret->currentStation.load(), 1);
    EXPECT_NEAR(std::fabs(angleOf()), 45, 0.01);
    ASSERT_NE(CuttingTool(), nullptr);
    EXPECT_EQ(CuttingTool()->tag(), 112);
}

// A run that left the tool in its cut with the spindle stopped (a turning cut, a hole drilled on the axis), and the
// bar then made whole round it (as the next start builds it): the moves out of the bar, along either axis or both, go
// without an impact, also as the first move of a run; a move further into the bar is an impact as ever, and after it
// the first move away is none.
TEST_F(LatheCellRun, AToolLeftInAWholeBarMovesOutWithoutAnImpactAndInWithOne)
{
    StartTurningLathe();
    const std::vector<std::string> stopped{"Normal Program Stop"};
    const std::vector<std::string> impact{"Operator Requested Stop.\nAn Impact has occured."};
    struct Way {
        const char* what;
        double z, x;  // where it goes, from where the tool was left
        const char* move;
        bool impact;
    };
    struct Place {
        const char* what;
        double radius;  // of the tool's point, half an inch into the bar
        std::vector<Way> ways;
    } places[] = {
        {"in a turning cut",
         0.4,
         {{"a slow retract towards the face (Z+)", 0.3, 0, "G1", false},
          {"a rapid out across the axis (X+)", 0, 0.3, "G0", false},
          {"a rapid out both ways", 1.0, 1.1, "G0", false},
          {"along the bar towards the chuck (Z-)", -0.2, 0, "G1", true},
          {"in towards the axis (X-)", 0, -0.1, "G1", true}}},
        {"in a hole drilled on the axis",
         0,
         {{"out of the hole along the axis (Z+)", 0.6, 0, "G1", false},
          {"across the hole (X+)", 0, 0.3, "G1", false},
          {"deeper (Z-)", -0.2, 0, "G1", true}}},
    };
    char text[200];
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        const CutPlace cut = PlaceOfCut(place.radius);
        const double zEnd = cut.zFace - 0.5;
        // Into the bar with the spindle turning, stopped there, and the bar whole again round the tool.
        const auto leftInTheBar = [&] {
            std::snprintf(text, sizeof text, "M3 S800\nG0 X0.8\nG0 Z%.4f\nG1 X%.4f F40\nM5\n", zEnd, cut.x);
            ASSERT_EQ(Run(text), stopped);
            Frame()->Doc().ResetPart();
        };
        for (const Way& way : place.ways) {
            SCOPED_TRACE(way.what);
            ASSERT_NO_FATAL_FAILURE(leftInTheBar());
            std::snprintf(text, sizeof text, "%s Z%.4f X%.4f F5\n", way.move, zEnd + way.z, cut.x + way.x);
            EXPECT_EQ(Run(text), way.impact ? impact : stopped);
            if (!way.impact) {
                // Where the program, written to 0.0001, sends it.
                EXPECT_NEAR(Z(), zEnd + way.z, 1e-4);
                EXPECT_NEAR(X(), cut.x + way.x, 1e-4);
                continue;
            }
            // Put back where the cell last took the machine, it stays there; the first move away goes.
            const double z = Z(), x = X();
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            PumpUntil([&until] { return std::chrono::steady_clock::now() > until; });
            EXPECT_DOUBLE_EQ(Z(), z);
            EXPECT_DOUBLE_EQ(X(), x);
            std::snprintf(text, sizeof text, "G1 Z%.4f F5\n", z + 0.1);
            EXPECT_EQ(Run(text), stopped);
        }
    }
}

}  // namespace
