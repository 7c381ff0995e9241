// The 3D window at a program's start: the main window comes on screen first, with the 3D window already in its
// place, and the cell is loaded from the event loop once the main window is shown, without the operator doing
// anything; until then the 3D commands wait.
#include "tests/cellview/window/CellWindowRig.h"

#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/CellScene.h"
#include "cellview/window/CCNC3DFrame.h"
#include "cellview/window/CellWindow.h"

#include "core/base/ICellModel.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMdiSubWindow>

namespace {

using CellWindowStart = CellWindowFixture;

TEST_F(CellWindowStart, TheMainWindowIsShownBeforeTheCellLoadsAndTheEventLoopLoadsIt)
{
    Install();
    app = rig->App();
    ASSERT_TRUE(app->InitApplication());
    ASSERT_TRUE(app->InitInstance({"-MT"}));
    frame = app->MainFrame();
    context = app->Control()->Context();

    // On screen, the 3D window in its place, its cell not read yet: nothing may act on a half-made window.
    EXPECT_TRUE(frame->isVisible());
    QMdiSubWindow* graphic = frame->GraphicFrame();
    ASSERT_NE(graphic, nullptr);
    EXPECT_TRUE(graphic->isVisible());
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_EQ(GetCellModel(), nullptr);
    EXPECT_TRUE(app->StartupWorkPending());
    frame->Commands().UpdateAll();
    EXPECT_FALSE(frame->Commands().State(cmd::Show3D).enabled);

    // The event loop alone loads it.
    QElapsedTimer waited;
    waited.start();
    while (!Frame() && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(Frame(), graphic);
    EXPECT_FALSE(app->StartupWorkPending());
    EXPECT_TRUE(Frame()->DocumentOpen());
    EXPECT_NE(MachineModelClump(), nullptr);
    EXPECT_NE(GetCellModel(), nullptr);
    frame->Commands().UpdateAll();
    EXPECT_TRUE(frame->Commands().State(cmd::Show3D).enabled);
}

}  // namespace
