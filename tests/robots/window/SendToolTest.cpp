// Send Tool to Point and Send Tool to Corner from the 3D window of a Zormill started as a new user: the
// tool goes to the clicked point or corner of the stock, the machine's axes follow, and a click beside
// the stock says so in the status bar.
#include "tests/cellview/window/CellWindowRig.h"

#include "cellview/scene/CellTags.h"
#include "cellview/window/CCNC3DFrame.h"
#include "cellview/window/CCNC3DView.h"

#include "core/context/MachineContext.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/qt/QtWindowSystem.h"
#include "sim3d/qt/Wy3DSimWidget.h"
#include "sim3d/qt/RenderWidget.h"

#include <QElapsedTimer>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

constexpr int kSaddle = 3, kHead = 4;

struct SendTool : CellWindowFixture {
    void SetUp() override
    {
        Install();
        Setting("Verify", "Verify3D", "1");
        Start();
        ASSERT_TRUE(Frame());
        view = Frame()->MainView();
        ASSERT_TRUE(view);
        surface = view->findChild<sim3d::RenderWidget*>();
        ASSERT_TRUE(surface);
        // The cell loads once the window shows, and ignores the mouse for a moment after (clicks meant for
        // the loading); a user chooses the commands once it stands there.
        ASSERT_TRUE(PumpUntil([&] { return !sim3d::qtWindowSystem().discardingMouse(surface->id()); }));
        // The commands act on the view the user last clicked or tabbed into: the main view, as a click into it
        // makes it for a user.
        Frame()->SetActiveView(0);
    }
    bool Run(int id)
    {
        frame->Commands().UpdateAll();
        return frame->Commands().Execute(id);
    }
    bool PumpUntil(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > 10000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // A left click on the main view where the world point shows: on the pixel it falls in.
    void ClickAt(gfx::Vec3 world)
    {
        auto p = Cell().mainView.camera->project(world);
        ASSERT_TRUE(p);
        const QPoint at(int(std::floor(p->x)), int(std::floor(p->y)));
        clicked = at;
        ASSERT_TRUE(surface->rect().contains(at));
        // The view takes the click on its own time: wait for its answer on the status bar.
        frame->SetStatusText("");
        QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(PumpUntil([&] { return !frame->StatusText().isEmpty(); }));
    }
    gfx::Vec3 ToolTip()
    {
        const gfx::Box b = Part(celltag::kFirstMount)->firstChild()->worldBounds();
        return {(b.min.x + b.max.x) / 2, b.min.y, (b.min.z + b.max.z) / 2};
    }
    // The machine's position (inches) that "SETJOINT" gives for the model's axis parts as they stand
    // (micrometres, the first one negated as the program reads it).
    std::array<double, 3> AxesOfModel()
    {
        auto um = [](float m) { return std::trunc(double(m) * 1e6); };
        return {-um(Part(celltag::kTable)->joint().origin().x) / 25400, um(Part(kSaddle)->joint().origin().z) / 25400,
                um(Part(kHead)->joint().origin().y) / 25400};
    }
    bool MachineAt(const std::array<double, 3>& want)
    {
        double at[4] = {};
        GetMachinePosition(context, at);
        for (int i = 0; i < 3; ++i)
            if (std::fabs(at[i] - want[std::size_t(i)]) > 1e-6) return false;
        return true;
    }
    // Where the ray through the clicked pixel's centre meets the plane y = height: the point a click there picks
    // on a top face (a pixel of the view spans millimetres of the cell).
    gfx::Vec3 ClickedOnHeight(float height) const
    {
        const gfx::Ray ray = Cell().mainView.camera->rayThroughPixelCentre(clicked.x(), clicked.y());
        const float t = (height - ray.origin.y) / ray.direction.y;
        return ray.origin + ray.direction * t;
    }
    CCNC3DView* view = nullptr;
    sim3d::RenderWidget* surface = nullptr;
    QPoint clicked;
};

}  // namespace

TEST_F(SendTool, ToPointAndToCornerMoveTheToolAndTheMachine)
{
    gfx::Clump* stock = Part(celltag::kWorkpiece);
    ASSERT_TRUE(stock);
    const gfx::Box b = stock->worldBounds();
    const gfx::Vec3 centre{(b.min.x + b.max.x) / 2, b.max.y, (b.min.z + b.max.z) / 2};

    ASSERT_TRUE(Run(cmd::ToolToPoint));
    ClickAt(centre);
    const gfx::Vec3 picked = ClickedOnHeight(b.max.y);
    // The tool stands on the stock's top where the click was, the picked point carried along with the stock; the
    // machine took the axes the control sent.
    const gfx::Box moved = stock->worldBounds();
    const gfx::Vec3 tip = ToolTip();
    EXPECT_NEAR(tip.y, moved.max.y, 1e-4);
    EXPECT_NEAR(tip.x, picked.x + (moved.min.x - b.min.x), 1e-4);
    EXPECT_NEAR(tip.z, picked.z + (moved.min.z - b.min.z), 1e-4);
    // That is the stock's middle, within the pixel clicked.
    EXPECT_NEAR(picked.x, centre.x, 0.01);
    EXPECT_NEAR(picked.z, centre.z, 0.01);
    const std::array<double, 3> sent = AxesOfModel();
    EXPECT_GT(std::fabs(sent[0]) + std::fabs(sent[1]), 0.01);
    EXPECT_TRUE(PumpUntil([&] { return MachineAt(sent); }));

    // Corner: a click near the stock's back right top corner puts the tool exactly on that corner.
    const gfx::Box now = stock->worldBounds();
    ASSERT_TRUE(Run(cmd::ToolToCorner));
    ClickAt({now.max.x - 0.004f, now.max.y, now.min.z + 0.004f});
    const gfx::Box after = stock->worldBounds();
    const gfx::Vec3 corner = ToolTip();
    EXPECT_NEAR(corner.x, after.max.x, 1e-5);
    EXPECT_NEAR(corner.z, after.min.z, 1e-5);
    EXPECT_NEAR(corner.y, after.max.y, 1e-5);
    const std::array<double, 3> toCorner = AxesOfModel();
    EXPECT_TRUE(PumpUntil([&] { return MachineAt(toCorner); }));
    // The position window and the views catch up within a poll or two; the 3D window is shown large.
    Frame()->showMaximized();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 600) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Shoot(frame, "send-tool-to-corner");

    // A click on the bench beside the machine finds no workpiece: nothing moves, the status bar says why.
    ASSERT_TRUE(Run(cmd::ToolToPoint));
    const std::array<double, 3> before = AxesOfModel();
    ClickAt({b.min.x + 0.3f, 0.8f, b.max.z + 0.15f});
    EXPECT_EQ(frame->StatusText().toStdString(), "No Workpiece Found!");
    EXPECT_EQ(AxesOfModel(), before);
}
