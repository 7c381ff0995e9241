// Zormill in simulation with its 3D cell, from a first start, set up as a new user sets it up: the tool-height
// wizard's reference and tool touches on the stock stop the jog without an impact and come as close as the
// smallest step, and what it stores is what the position window showed and the tool's height in the library;
// the Manual vise chosen in the stock set-up takes its own defaults, and the cell is never drawn with the vise in
// the table or the table away from where the machine stands.
#include "tests/cellview/window/CellWindowRig.h"

#include "cellview/scene/CellTags.h"
#include "cellview/scene/HostCommands.h"
#include "cellview/setup/CDlgSetupSmallClamps.h"
#include "cellview/setup/CDlgSetupVise.h"
#include "cellview/window/CCNC3DFrame.h"

#include "core/context/MachineContext.h"
#include "core/machine/CToolLibrary.h"
#include "core/run/RunControl.h"
#include "dialogs/commands/OperatingCommands.h"
#include "dialogs/operating/CDlgJog.h"
#include "dialogs/tools/CListTools.h"
#include "dialogs/wizards/CWizardTool.h"
#include "gfx/Clump.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"
#include "shell/app/CCustomStatBar.h"
#include "shell/displays/CWndPosView.h"
#include "shell/widgets/CODCheckBox.h"
#include "sim3d/CellSim/SimulatedCell.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/World.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

class CellSetUp : public CellWindowFixture {
protected:
    double Machine(int axis)
    {
        double at[4] = {};
        GetMachinePosition(context, at);
        return at[axis];
    }
    // The position window's row of an axis, as the user reads it.
    std::string Readout(int slot)
    {
        for (int i = 0; i < 10; ++i) QTest::qWait(20);
        CWndPosView* view = frame->findChild<CWndPosView*>();
        return view ? view->RowText(slot) : std::string();
    }
    gfx::Box ToolBox()
    {
        gfx::Clump* mount = Part(celltag::kFirstMount);
        gfx::Clump* tool = mount ? mount->firstChild() : nullptr;
        return tool ? tool->worldBounds() : gfx::Box();
    }
    gfx::Box StockBox() { return Part(celltag::kWorkpiece)->worldBounds(); }
    // The machine homed, then the tool's axis over the middle of the stock (a program of one move).
    void OverTheStock()
    {
        ASSERT_TRUE(RunReferenceCommand(context, 1, 0));
        ASSERT_TRUE(WaitForRunEnd());
        const gfx::Box tool = ToolBox(), stock = StockBox();
        ASSERT_FALSE(tool.empty());
        // X moves the table to the left under the tool, Y to the front.
        const double x = ((stock.min.x + stock.max.x) - (tool.min.x + tool.max.x)) / 2 / 0.0254;
        const double y = -((stock.min.z + stock.max.z) - (tool.min.z + tool.max.z)) / 2 / 0.0254;
        char text[120];
        std::snprintf(text, sizeof text, "G20 G90\nG0 X%.4f Y%.4f\nM30\n", x, y);
        ASSERT_TRUE(RunProgram(text));
        ASSERT_TRUE(WaitForRunEnd());
        boxes.clear();
    }
    // Answers the tool change a wizard page started as the operator does.
    bool AnswerToolChange()
    {
        if (!PumpUntil([&] { return frame->MessageBar()->PauseShown() || !(context->flags.load() & kFlagRunning); }))
            return false;
        if (frame->MessageBar()->PauseShown()) frame->MessageBar()->ContinueFromPause();
        return PumpUntil([&] { return !IsRunInProgress() && !DocumentInUse(); });
    }
    // Holds the jog pad's Z down key in continuous mode, fast, until the machine stands still again.
    void HoldZDown()
    {
        CDlgJog* pad = JogPadOf(*app);
        ASSERT_TRUE(PumpUntil([&] { return pad->JogActive(); }));
        QTest::mouseClick(pad->Button(CDlgJog::kContinuous), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(pad->Button(CDlgJog::kFast), Qt::LeftButton, {}, QPoint(5, 5));
        const double from = Machine(2);
        QTest::mousePress(pad->Button(1074), Qt::LeftButton, {}, QPoint(5, 5));
        const bool stopped = PumpUntil([&] { return Machine(2) < from - 0.01 && !GetMovingAxes(context, 0xF); });
        QTest::mouseRelease(pad->Button(1074), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(stopped) << "the jog went on";
        QTest::qWait(300);
    }
    // Whether the cell was last sent the machine's Z (in tenths of a micrometre) and took it (its accepted values
    // count micrometres): its model then stands where the machine does.
    bool CellTookZ()
    {
        const sim3d::CellState* cell = sim3d::CellStateOf(Cell());
        const long z = long(std::trunc(Machine(2) * CncAxisScales()[2]));
        return cell && cell->commandValues[2] == z && cell->axes.jointValues[1][2] == z / 10;
    }
    // One press of a jog pad key in the step mode chosen, until the machine stands and the cell has its Z.
    void Press(int key)
    {
        CDlgJog* pad = JogPadOf(*app);
        QTest::mouseClick(pad->Button(key), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(PumpUntil([&] { return !GetMovingAxes(context, 0xF) && CellTookZ(); }));
    }
    // Raised one step of the mode, then down step by step until the pad holds the tool at the surface.
    void StepDownOntoTheSurface(int mode)
    {
        CDlgJog* pad = JogPadOf(*app);
        QTest::mouseClick(pad->Button(mode), Qt::LeftButton, {}, QPoint(5, 5));
        Press(1073);
        ASSERT_FALSE(pad->HeldAtSurface()) << "raising frees the tool";
        for (int i = 0; i < 100 && !pad->HeldAtSurface(); ++i) Press(1074);
        ASSERT_TRUE(pad->HeldAtSurface());
    }
    // The touch as an operator makes it: a fast continuous jog down until the cell stops it, then closer with
    // steps B and A. Every stop is silent, the tool never goes into the stock, a jog further down is refused
    // until the tool is raised, and the tool ends no more than step A above the surface.
    void TouchDown(const char* what)
    {
        CDlgJog* pad = JogPadOf(*app);
        HoldZDown();
        ASSERT_TRUE(pad->HeldAtSurface()) << what;
        ASSERT_TRUE(PumpUntil([&] { return CellTookZ(); }));
        EXPECT_GE(ToolBox().min.y - StockBox().max.y, -1.5e-6f) << what;
        const double held = Machine(2);
        QTest::mouseClick(pad->Button(CDlgJog::kStepB), Qt::LeftButton, {}, QPoint(5, 5));
        Press(1074);
        EXPECT_DOUBLE_EQ(Machine(2), held) << what;
        EXPECT_EQ(pad->LimitNotice(), CDlgJog::kSurfaceNotice) << what;
        Shoot(frame, "main-window-tool-held-at-surface");
        StepDownOntoTheSurface(CDlgJog::kStepB);
        StepDownOntoTheSurface(CDlgJog::kStepA);
        const float gap = ToolBox().min.y - StockBox().max.y;
        EXPECT_GE(gap, -1.5e-6f) << what;
        EXPECT_LE(gap, 0.001f * 0.0254f + 1.5e-6f) << what;
        EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(BoxTexts());
        EXPECT_EQ(context->stopCode.load(), 0);
    }
    template <class T>
    T* Wizard()
    {
        return frame->findChild<T*>();
    }
    static void ShootWizard(QWidget* wizard, const std::string& name) { Shoot(wizard, name); }
    // The 3D window looking at the tool's tip from close by.
    void ShootTip(const std::string& name)
    {
        const gfx::Box tool = ToolBox();
        sim3d::ViewRecord& view = Cell().mainView;
        view.target = {(tool.min.x + tool.max.x) / 2, tool.min.y, (tool.min.z + tool.max.z) / 2};
        view.distance = 0.2f;
        view.elevation = 8;
        view.turnAngle = 20;
        sim3d::PlaceAllOrbitCameras(Cell());
        Frame()->RenderViews();
        Shoot(Frame(), name);
    }
};

TEST_F(CellSetUp, TheToolWizardsTouchesRestOnTheStockAndItStoresTheZShown)
{
    Install();
    Start();
    ASSERT_TRUE(Frame());
    OverTheStock();
    const double x = Machine(0), y = Machine(1);

    frame->Commands().UpdateAll();
    ASSERT_TRUE(frame->Commands().Execute(cmd::ToolWizard));
    auto* wizard = Wizard<CWizardTool>();
    ASSERT_NE(wizard, nullptr);
    wizard->NextButton()->click();
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 264);
    wizard->Page(264)->findChild<QPushButton*>("1242")->click();
    ASSERT_TRUE(AnswerToolChange());
    ASSERT_TRUE(PumpUntil([&] { return wizard->NextButton()->isEnabled(); }));
    wizard->NextButton()->click();

    // The reference tool comes down onto the stock's top and stops there: a touch, no impact, X and Y kept.
    ASSERT_EQ(wizard->ActivePageId(), 265);
    TouchDown("the reference tool");
    EXPECT_DOUBLE_EQ(Machine(0), x);
    EXPECT_DOUBLE_EQ(Machine(1), y);
    EXPECT_EQ(frame->StatusBarPanes()->MessageText(), "The tool has touched the surface below it and stops there.");
    ShootWizard(wizard, "wizard-tool-reference-height");
    ShootTip("cell-tool-touch");
    const double reference = Machine(2);
    // Next makes this place zero on every axis, as the page says.
    EXPECT_NE(wizard->Page(265)->findChild<QLabel*>()->text().indexOf("X and Y as well as Z"), -1);
    wizard->NextButton()->click();
    for (int slot : {0, 1, 2}) EXPECT_NE(Readout(slot).find(" 0.0000 in"), std::string::npos) << Readout(slot);
    EXPECT_DOUBLE_EQ(Machine(0), x) << "the machine itself did not move";
    EXPECT_DOUBLE_EQ(Machine(2), reference);

    // Out with the reference tool, in with tool 1, down onto the same top.
    ASSERT_EQ(wizard->ActivePageId(), 271);
    // Leaving the jog page ended its keyboard jogging: the removal runs at the first click.
    wizard->Page(271)->findChild<QPushButton*>("1277")->click();
    ASSERT_TRUE(AnswerToolChange());
    ASSERT_TRUE(PumpUntil([&] { return wizard->NextButton()->isEnabled(); }));
    wizard->NextButton()->click();
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 267);
    auto* list = wizard->Page(267)->findChild<CListTools*>("1146");
    ASSERT_EQ(list->ToolNumberAt(list->currentRow()), 1);
    wizard->NextButton()->click();
    wizard->Page(268)->findChild<QPushButton*>("1242")->click();
    ASSERT_TRUE(AnswerToolChange());
    ASSERT_TRUE(PumpUntil([&] { return wizard->NextButton()->isEnabled(); }));
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 269);
    TouchDown("tool 1");
    ShootWizard(wizard, "wizard-tool-height");

    // What the position window shows is what is stored, and the last page says why Z then reads 0.
    const std::string shown = Readout(2);
    wizard->NextButton()->click();
    ASSERT_EQ(wizard->ActivePageId(), 270);
    const QString stored = wizard->Page(270)->findChild<QLineEdit*>("1272")->text();
    // The page writes one more decimal than the position window: rounding that text again to four decimals can
    // differ from the reading by a unit, so the reading is compared with the height held.
    const double held = GetActiveToolLibrary()->GetTool(1).height;
    EXPECT_EQ(FormatPositionRow('Z', 2, held, 4, 1.0, true, int(shown.size())), shown);
    EXPECT_EQ(stored, CWizardTool::HeightText(held, false));
    // The cell touched with the tool as long as its height in the library (0.5 longer than the reference tool):
    // each touch ends within step A above the top.
    EXPECT_NEAR(stored.toDouble(), 0.5, 0.001 + 1e-6);
    EXPECT_NE(Readout(2).find(" 0.0000 in"), std::string::npos) << Readout(2);
    bool explained = false;
    for (QLabel* label : wizard->Page(270)->findChildren<QLabel*>())
        explained |= label->text().contains("position window shows Z 0");
    EXPECT_TRUE(explained);
    ShootWizard(wizard, "wizard-tool-height-set");
    wizard->FinishButton()->click();
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(BoxTexts());
}

// Forwards to the window system the 3D control draws with, and looks at the cell at every view it draws.
struct DrawWatch : sim3d::IWindowSystem {
    sim3d::IWindowSystem* inner = nullptr;
    std::function<void()> drawn;
    // In front of the system the control draws with now (a dialog's preview makes it anew).
    void Install()
    {
        if (sim3d::globals().windows == this) return;
        inner = sim3d::globals().windows;
        sim3d::globals().windows = this;
    }
    void Remove()
    {
        if (sim3d::globals().windows == this) sim3d::globals().windows = inner;
    }
    sim3d::WindowId createChildWindow(sim3d::WindowId container, const std::string& className, const std::string& title,
                                      sim3d::WindowSize size) override
    {
        return inner->createChildWindow(container, className, title, size);
    }
    void destroyWindow(sim3d::WindowId w) override { inner->destroyWindow(w); }
    bool isWindow(sim3d::WindowId w) override { return inner->isWindow(w); }
    sim3d::WindowSize clientSize(sim3d::WindowId w) override { return inner->clientSize(w); }
    sim3d::WindowRect screenRect(sim3d::WindowId w) override { return inner->screenRect(w); }
    void resizeWindow(sim3d::WindowId w, int width, int height) override { inner->resizeWindow(w, width, height); }
    void updateTopLevel(sim3d::WindowId w) override { inner->updateTopLevel(w); }
    sim3d::WindowSize screenSize() override { return inner->screenSize(); }
    void showVerticalScrollBar(sim3d::WindowId w) override { inner->showVerticalScrollBar(w); }
    void setVerticalScrollPosition(sim3d::WindowId w, int position) override { inner->setVerticalScrollPosition(w, position); }
    void setCursor(std::string_view name) override { inner->setCursor(name); }
    void captureMouse(sim3d::WindowId w) override { inner->captureMouse(w); }
    void releaseMouse() override { inner->releaseMouse(); }
    void centreCursor(sim3d::WindowId w) override { inner->centreCursor(w); }
    void discardMouseInput(sim3d::WindowId w, int ms) override { inner->discardMouseInput(w, ms); }
    int messageBox(sim3d::WindowId owner, std::string_view text, std::string_view caption, unsigned style) override
    {
        return inner->messageBox(owner, text, caption, style);
    }
    void beep() override { inner->beep(); }
    void postToUiThread(std::function<void()> work) override { inner->postToUiThread(std::move(work)); }
    void drawView(sim3d::WindowId window, gfx::Scene& scene, gfx::Camera& camera, const sim3d::Overlay& overlay) override
    {
        if (drawn) drawn();
        inner->drawView(window, scene, camera, overlay);
    }
};

gfx::Box HierarchyBox(gfx::Clump& clump)
{
    gfx::Box box;
    clump.forEach([&](gfx::Clump& c) {
        const gfx::Box b = c.worldBounds();
        if (!b.empty()) {
            box.add(b.min);
            box.add(b.max);
        }
    });
    return box;
}

TEST_F(CellSetUp, TheManualViseTakesItsDefaultsAndStandsOnTheTableInEveryPictureOfTheCell)
{
    Install();
    Start();
    ASSERT_TRUE(Frame());
    // The machine away from its origin, where a cell drawn before it is moved shows the table elsewhere.
    ASSERT_TRUE(RunProgram("G20 G90\nG0 X1.6 Y-2\nM30\n"));
    ASSERT_TRUE(WaitForRunEnd());
    boxes.clear();
    const gfx::Vec3 table = Part(celltag::kTable)->worldOrigin();
    const float tableTop = Part(celltag::kTable)->worldBounds().max.y;

    // Every picture of the cell from here on: the vise (what stands on the table) not below the table's top,
    // and the table where the machine put it.
    DrawWatch watch;
    int pictures = 0;
    std::vector<std::string> wrong;
    watch.drawn = [&] {
        gfx::Clump* vise = Part(celltag::kVise);
        gfx::Clump* cellTable = Part(celltag::kTable);
        if (!vise || !cellTable) return;
        ++pictures;
        const gfx::Box box = HierarchyBox(*vise);
        if (!box.empty() && box.min.y < tableTop - 1e-6f)
            wrong.push_back("vise " + std::to_string(tableTop - box.min.y) + " m in the table");
        const gfx::Vec3 at = cellTable->worldOrigin();
        if (std::fabs(at.x - table.x) > 1e-6f || std::fabs(at.z - table.z) > 1e-6f) wrong.push_back("table moved");
    };
    watch.Install();

    // The stock set-up of a first start: the step clamps; the user chooses the Manual vise, keeps its defaults.
    int step = 0;
    QString shownX;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        watch.Install();
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* clamps = qobject_cast<CDlgSetupSmallClamps*>(modal); clamps && step == 0) {
            step = 1;
            auto* types = clamps->findChild<QComboBox*>("1009");
            types->setCurrentIndex(1);
            emit types->activated(1);
        } else if (auto* vise = qobject_cast<CDlgSetupVise*>(modal); vise && step == 1) {
            step = 2;
            shownX = vise->findChild<QLineEdit*>("1011")->text();
            Shoot(vise, "dialog-stock-and-vise-first-start");
            vise->findChild<QPushButton*>("1")->click();
        }
    });
    driver.start();
    frame->Commands().UpdateAll();
    ASSERT_TRUE(frame->Commands().Execute(cmd::StockAndVise));
    driver.stop();
    EXPECT_EQ(step, 2);
    EXPECT_EQ(shownX, "1.901") << "where the stock's corner lies as a new machine's does";
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(rig->ReadProgramIni("Graphic", "ViseType"), "1");
    EXPECT_EQ(rig->ReadProgramIni("Graphic", "ViseX").substr(0, 6), "48.286");
    for (int i = 0; i < 10; ++i) QTest::qWait(20);
    watch.Remove();
    EXPECT_GT(pictures, 0);
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);

    // The vise on the table, the stock on its bed between its jaws.
    gfx::Clump* vise = Part(celltag::kVise);
    ASSERT_TRUE(vise);
    const gfx::Box stock = StockBox(), body = HierarchyBox(*vise);
    EXPECT_NEAR(body.min.y, tableTop, 1e-5f);
    EXPECT_NEAR(stock.min.y, tableTop + 0.0287f, 2e-4f);
    const gfx::Box moving = HierarchyBox(*vise->findTagged(celltag::kJawA));
    EXPECT_NEAR(moving.min.z, stock.max.z, 1e-4f) << "the moving jaw closes on the stock's front";

    sim3d::ViewRecord& view = Cell().mainView;
    view.target = vise->worldOrigin();
    view.distance = 0.35f;
    view.elevation = 30;
    view.turnAngle = 30;
    sim3d::PlaceAllOrbitCameras(Cell());
    Frame()->RenderViews();
    Shoot(Frame(), "cell-manual-vise");
}

}  // namespace
