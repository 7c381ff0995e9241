// The mill's cell as the control draws it (needs a display: run under xvfb-run), made through the
// factory hosts use: the machine model with the host's vise, stock and tool, before and after the
// commands of a pocket. WKAV_SAVE_IMAGES=1 keeps the pictures.
#include "tests/cellsim/HostScene.h"
#include "tests/sim3d/SimTestSupport.h"

#include "sim3d/CellSim/CellSimGlobals.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/qt/QtWindowSystem.h"
#include "sim3d/qt/Wy3DSimWidget.h"
#include "tests/support/DisplayHold.h"

#include <QApplication>

#include <cmath>
#include <cstring>

using namespace sim3d;

namespace celltest {

struct CellView : simtest::SimTest {
    void SetUp() override
    {
        SimTest::SetUp();
        celltest::copyStandInShapes(resources);
        ResetCellSimGlobals();
    }
    void TearDown() override
    {
        hostWidget.reset();
        SimTest::TearDown();
        ResetCellSimGlobals();
    }
    std::unique_ptr<QWidget> hostWidget;
};

}  // namespace celltest

using celltest::CellView;

namespace {

// The axes that bring the tool's tip `above` a world point, the machine at its origin.
std::string cncSetPos(gfx::Vec3 tip0, gfx::Vec3 p, float above)
{
    auto units = [](float m) { return std::to_string(std::lround(double(m) * 1e7)); };
    return "CNCSETPOS 1 " + units(p.x - tip0.x) + " " + units(tip0.z - p.z) + " " + units(p.y + above - tip0.y) + " 100";
}

}  // namespace

TEST_F(CellView, TheMillCutsAPocketInItsStock)
{
    for (QSize size : {QSize(800, 600), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        hostWidget = std::make_unique<QWidget>();
        hostWidget->resize(size);
        hostWidget->show();
        celltest::copyCellFile(folder, "ZORMILL.3DC",
                               {{"General", "ViseType", "2"}, {"General", "ViseACC", "1"},
                                {"DigitalI/O1", "OUT2", "ZORMILL1 2 1 ;PNEUMATIC VISE"}});
        Wy3DSimWidget* control = CreateWy3DSim(hostWidget.get(), &host);
        ASSERT_NE(control->Open3D(kModeCellSimulation, (folder / "ZORMILL.3DC").string(), 0), kNoWindow);
        RenderWindow* window = findRenderWindow(control->renderWindow());
        SimContext& ctx = *window->context();
        gfx::Clump* machine = FindObjectByName(ctx, "ZORMILL1");
        ASSERT_TRUE(machine);
        WyObjectData& record = *recordOf(machine);
        gfx::Clump* vise = celltest::addPneumaticVise(*machine);
        ASSERT_TRUE(vise);
        gfx::Clump* stock = celltest::addStockMesh(*vise, record, 0.0762f, 0.0381f, 0.0508f, 190, 127);
        gfx::Clump* tool = celltest::addTool(*machine, record, "ENDMILL.RWX", 1, 0.25f, 1.0f);
        ASSERT_TRUE(tool);
        const gfx::Vec3 axis = machine->findTagged(100)->worldOrigin();
        const gfx::Vec3 tip0{axis.x, tool->worldBounds().min.y, axis.z};
        const gfx::Matrix stockAtRest = stock->localToWorld();
        window->hostCommand("INIT 1 2");
        window->hostCommand("OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0");
        window->hostCommand("INPUT_DIGITAL 1 0 0 0 0 0 0 0 0");
        host.clear();
        window->hostCommand(cncSetPos(tip0, stockAtRest.transformPoint({-0.02f, 0.0381f, -0.01f}), 0.01f));
        ASSERT_EQ(control->RenderView(nullptr), 1);
        const QImage before = qtWindowSystem().image(control->renderWindow());

        // A pocket 30 x 20 mm, 3 mm deep in three passes, 1 mm between the rows; then up and away.
        // The host switches drawing off meanwhile.
        window->hostCommand("SETRENDER 1 0");
        for (float depth : {-0.001f, -0.002f, -0.003f})
            for (float z = -0.01f; z <= 0.0101f; z += 0.001f)
                for (float x = -0.015f; x <= 0.0151f; x += 0.001f)
                    window->hostCommand(cncSetPos(tip0, stockAtRest.transformPoint({x, 0.0381f, z}), depth));
        window->hostCommand(cncSetPos(tip0, stockAtRest.transformPoint({0, 0.0381f, 0}), 0.03f));
        window->hostCommand("SETRENDER 1 1");
        EXPECT_TRUE(host.replies().empty()) << host.replies().front();
        ASSERT_EQ(control->RenderView(nullptr), 1);
        const QImage after = qtWindowSystem().image(control->renderWindow());
        // The view leaves the strip of its tilt bar out.
        ASSERT_EQ(after.size(), size - QSize(qtWindowSystem().tiltBar(control->renderWindow())->width(), 0));
        if (qEnvironmentVariableIsSet("WKAV_SAVE_IMAGES")) {
            before.save(QString("cell-before-%1.png").arg(size.width()));
            after.save(QString("cell-after-%1.png").arg(size.width()));
        }
        // Close to the stock, as the user zooms in: the pocket's floor has the cut's colour, a dark
        // red, where the stock's top was bright red.
        const gfx::Vec3 centre = stock->toWorld({0, 0.0381f, 0});
        window->hostCommand(format("SETCAMERAPOS 0 40 25 0.3 %f %f %f", centre.x, centre.y, centre.z));
        ASSERT_EQ(control->RenderView(nullptr), 1);
        const QImage close = qtWindowSystem().image(control->renderWindow());
        if (qEnvironmentVariableIsSet("WKAV_SAVE_IMAGES")) close.save(QString("cell-pocket-%1.png").arg(size.width()));
        const auto at = ctx.mainView.camera->project(stock->toWorld({0.005f, 0.0381f - 0.003f, 0}));
        ASSERT_TRUE(at);
        const QColor c = close.pixelColor(int(at->x), int(at->y));
        EXPECT_GT(c.red(), c.green() + 20) << c.name().toStdString();
        EXPECT_GT(c.red(), c.blue() + 20) << c.name().toStdString();
        if (qEnvironmentVariableIsSet("WKAV_SAVE_IMAGES")) {
            gfx::Clump* panel = FindObjectByName(ctx, "DIGITALIO1");
            const gfx::Vec3 p = panel->worldOrigin();
            window->hostCommand(format("SETCAMERAPOS 0 89 -30 0.6 %f %f %f", p.x, p.y + 0.08, p.z));
            control->RenderView(nullptr);
            qtWindowSystem().image(control->renderWindow()).save(QString("cell-panel-%1.png").arg(size.width()));
        }
        hostWidget.reset();
    }
}

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing |= std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    ::testing::InitGoogleTest(&argc, argv);
    if (listing) return RUN_ALL_TESTS();
    HoldDisplay();  // a virtual X server resetting just now takes the program a moment later
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
