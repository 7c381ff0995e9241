// The lathes' cell commands from the started program: the accessory dialog from the Setup menu rebuilding the
// cell after a change, the tailstock dialog from a click on the tailstock moving it in the cell while open, Send
// Tool to Origin and a Save Workpiece whose file cannot be written.
#include "tests/cellview/window/CellWindowRig.h"

#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/CellScene.h"
#include "cellview/setup/CDlgSetupACC.h"
#include "cellview/setup/CDlgSetupTailStock.h"
#include "cellview/window/CCNC3DFrame.h"
#include "cellview/window/CCNC3DView.h"

#include "core/context/MachineContext.h"
#include "dialogs/commands/LatheCommands.h"
#include "dialogs/tools/TurretRoutines.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/LatheTools.h"
#include "lathe/LatheToolShapes.h"
#include "lathe/Turret.h"
#include "lathe/TurretState.h"
#include "gfx/Clump.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/World.h"
#include "platform/Profile.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

struct LatheCellCommands : CellWindowFixture {
    // The lathe's own menus, as the program registers them.
    static void SetUpTestSuite() { RegisterLatheCommands(); }
    // Runs `work` on the dialog of type D once it is the modal window, then lets `trigger` return.
    template <class D>
    bool OnModal(const std::function<void()>& trigger, const std::function<void(D&)>& work)
    {
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
                poll.stop();
                seen = true;
                work(*dialog);
            }
        });
        poll.start(10);
        trigger();
        return seen;
    }
    std::string CellFile() const
    {
        std::ifstream in(Frame()->Doc().CellFilePath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Program(const char* section, const char* key) const { return rig->ReadProgramIni(section, key); }
};

TEST_F(LatheCellCommands, AnAirChuckChosenInTheAccessoryDialogIsBoundAndBuiltInTheCell)
{
    Install(ProgramId::Zorlathe);
    Start();
    ASSERT_NE(Frame(), nullptr);
    ASSERT_TRUE(frame->Commands().Has(cmd::SetupAcc));
    QAction* acc = frame->Commands().Action(cmd::SetupAcc);
    frame->Commands().UpdateAll();
    ASSERT_TRUE(acc->isEnabled());
    EXPECT_EQ(CellFile().find(";CHUCK"), std::string::npos);
    ASSERT_TRUE(OnModal<CDlgSetupACC>([acc] { acc->trigger(); },
                                      [](CDlgSetupACC& d) {
                                          Shoot(&d, "zorlathe-acc");
                                          d.findChild<QCheckBox*>(QString::number(CDlgSetupACC::kChuckBox))->click();
                                          d.accept();
                                      }));
    EXPECT_EQ(Program("Graphic", "ChuckType"), "1");
    // The cell was written and built again: the chuck's output is bound and the stock sits in the chuck.
    EXPECT_NE(CellFile().find("ZORLATHE1 3 ;CHUCK"), std::string::npos);
    ASSERT_NE(Part(400), nullptr);
    EXPECT_EQ(Part(400)->parent()->tag(), 200);
}

TEST_F(LatheCellCommands, AClickOnTheTailstockOpensItsDialogWhichMovesTheQuillUntilCancelled)
{
    Install(ProgramId::Zorlathe);
    Start();
    ASSERT_NE(Frame(), nullptr);
    ASSERT_NE(Part(65), nullptr);
    double whileOpen = 1;
    ASSERT_TRUE(OnModal<CDlgSetupTailStock>([this] { Frame()->MainView()->OnObjectPicked(63); },
                                            [&](CDlgSetupTailStock& d) {
                                                // Room between the quill's nose and the stock, and the base
                                                // free to come forward until the carriage at Z 0 would stand
                                                // in it.
                                                EXPECT_GT(d.Travel(), 100);
                                                EXPECT_EQ(d.BaseLimit().value_or(0), 58);
                                                d.findChild<QLineEdit*>(QString::number(
                                                    CDlgSetupTailStock::kQuillEdit))->setText("0.5");
                                                whileOpen = Part(65)->joint().origin().x;
                                                Shoot(&d, "zorlathe-tailstock");
                                                d.reject();
                                            }));
    EXPECT_NEAR(whileOpen, -0.0127, 1e-6);  // a new machine counts in inches
    EXPECT_NEAR(Part(65)->joint().origin().x, 0, 1e-6);
    EXPECT_EQ(Program("Graphic", "TailStockSpindle"), "");

    ASSERT_TRUE(OnModal<CDlgSetupTailStock>([this] { frame->Commands().Execute(cmd::SetupTailstock); },
                                            [](CDlgSetupTailStock& d) {
                                                d.findChild<QLineEdit*>(QString::number(
                                                    CDlgSetupTailStock::kBaseEdit))->setText("1.5");
                                                d.accept();
                                            }));
    EXPECT_EQ(Program("Graphic", "TailStockBase"), "38.1");
    EXPECT_NEAR(Part(61)->joint().origin().x, -0.0381, 1e-6);
}

TEST_F(LatheCellCommands, SaveWorkpieceTellsWhenTheFileCannotBeWritten)
{
    Install(ProgramId::Zorlathe);
    Start();
    ASSERT_NE(Frame(), nullptr);
    const std::filesystem::path good = rig->root / "PART.RWX";
    Frame()->askWorkpieceFile = [&good](const QString&) { return QString::fromStdString(good.string()); };
    frame->Commands().UpdateAll();
    ASSERT_TRUE(frame->Commands().Execute(cmd::SaveWorkpiece));
    EXPECT_TRUE(std::filesystem::exists(good));
    EXPECT_TRUE(boxes.empty());
    ASSERT_NE(Part(400), nullptr);  // the stock stays in the cell

    Frame()->askWorkpieceFile = [this](const QString&) {
        return QString::fromStdString((rig->root / "no-such-folder" / "PART.RWX").string());
    };
    ASSERT_TRUE(frame->Commands().Execute(cmd::SaveWorkpiece));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("The workpiece could not be saved to ", 0), 0u);
    EXPECT_EQ(boxes[0].icon, MsgIcon::Error);
}

// With the turret, Send Tool to Origin makes the machine's position count from the stock's end face at the axis:
// the position then puts the tool's point there.
TEST_F(LatheCellCommands, SendToolToOriginCountsThePositionFromTheStocksEndFace)
{
    Install(ProgramId::Zorlathe);
    Setting("Settings", "EnableATC", "1");
    Setting("Verify", "StockDim", "2,1");
    Start();
    ASSERT_NE(Frame(), nullptr);
    QAction* origin = frame->Commands().Action(cmd::ToolToOrigin);
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(origin->text(), "Send Tool to &Origin");
    bool inMenu = false;
    for (QAction* top : frame->menuBar()->actions())
        if (top->text() == "&3D Image") inMenu = top->menu()->actions().contains(origin);
    EXPECT_TRUE(inMenu);
    // Tool 1, a turning tool, in station 1, which the turret shows.
    LatheToolRecord tool;
    tool.defined = true;
    tool.name = "Turning";
    tool.station = 1;
    tool.outline = {{0, 0}, {0.3, 0.05}, {0.3, 0.15}, {0, 0.15}};
    ASSERT_EQ(GetLatheToolLibrary()->Server()->SetTool(1, tool), kToolOk);
    context->turret->homed.store(1);
    context->turret->currentStation.store(0);
    ApplyTurretConfiguration(context, {1, 0, 0, 0, 0, 0, 0, 0});
    RebuildTurretToolModels(context);
    frame->Commands().UpdateAll();
    ASSERT_TRUE(origin->isEnabled());
    const double z = context->axes[0].position.load(), x = context->axes[1].position.load();
    double shift[2] = {0, 0};
    ASSERT_TRUE(Frame()->Doc().Lathe()->ToolToOriginShift({}, shift));
    EXPECT_GT(std::abs(shift[0]) + std::abs(shift[1]), 0.1);
    origin->trigger();
    EXPECT_NEAR(context->axes[0].position.load(), z + shift[0], 1e-9);
    EXPECT_NEAR(context->axes[1].position.load(), x + shift[1], 1e-9);
}

}  // namespace

// With the turret, the tools configured on its eight stations each sit on their station's holder (the radial tools of
// stations 1, 3, 5 and 7 beyond its end, the others on its side), close round the turret, on both lathes.
TEST_F(LatheCellCommands, EachStationsToolSitsOnItsHolderRoundTheTurret)
{
    for (ProgramId program : {ProgramId::Zorlathe, ProgramId::Kavlathe}) {
        SCOPED_TRACE(ProgramBuildOf(program).name);
        Install(program);
        Setting("Settings", "EnableATC", "1");
        Start();
        ASSERT_NE(Frame(), nullptr);
        const std::vector<std::vector<ToolPoint>> outlines = {StandardOutline(1), StandardOutline(4),
                                                              StandardOutline(3), StandardOutline(5)};
        std::array<int, 8> tools{};
        for (int t = 1; t <= 8; ++t) {
            LatheToolRecord tool;
            tool.defined = true;
            tool.name = "Station " + std::to_string(t);
            tool.station = t;
            tool.outline = outlines[std::size_t((t - 1) % 4)];
            ASSERT_EQ(GetLatheToolLibrary()->Server()->SetTool(t, tool), kToolOk);
            tools[std::size_t(t - 1)] = t;
        }
        context->turret->currentStation.store(0);
        ApplyTurretConfiguration(context, tools);
        RebuildTurretToolModels(context);
        Shoot(Frame(), "turret-tools-" + std::string(ProgramBuildOf(program).name));
        const gfx::Box turret = Part(100)->worldBounds();
        const gfx::Vec3 centre = Part(100)->worldOrigin();
        for (int p = 0; p < 8; ++p) {
            SCOPED_TRACE(p + 1);
            gfx::Clump* solid = Part(111 + p);
            ASSERT_NE(solid, nullptr);
            constexpr float kTouch = 0.0005f;
            auto meet = [](const gfx::Box& a, const gfx::Box& b) {
                return a.min.x <= b.max.x + kTouch && a.max.x >= b.min.x - kTouch && a.min.y <= b.max.y + kTouch &&
                       a.max.y >= b.min.y - kTouch && a.min.z <= b.max.z + kTouch && a.max.z >= b.min.z - kTouch;
            };
            gfx::Box holder = Part(101 + p)->worldBounds();
            if (gfx::Clump* block = Part(121 + p)) {
                const gfx::Box b = block->worldBounds();
                EXPECT_TRUE(meet(b, holder)) << "the tool's block meets the holder";
                holder = {{std::min(holder.min.x, b.min.x), std::min(holder.min.y, b.min.y), std::min(holder.min.z, b.min.z)},
                          {std::max(holder.max.x, b.max.x), std::max(holder.max.y, b.max.y), std::max(holder.max.z, b.max.z)}};
            }
            const gfx::Box tool = solid->worldBounds();
            EXPECT_TRUE(meet(tool, holder)) << "the tool meets its holder";
            // Not buried in the turret's body: some of the tool lies outside the turret's round.
            float far = 0;
            for (float y : {tool.min.y, tool.max.y})
                for (float z : {tool.min.z, tool.max.z}) far = std::max(far, std::hypot(y - centre.y, z - centre.z));
            EXPECT_GT(far, (turret.max.y - turret.min.y) / 2) << "the tool shows outside the turret";
            EXPECT_LT(far, 0.06f) << "close round the turret";
        }
        TearDown();
        app.reset();
        rig.reset();
    }
}
