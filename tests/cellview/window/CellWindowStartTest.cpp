// The 3D window at a program's start: the main window comes on screen first, with the 3D window already in its
// place, and the cell is loaded from the event loop once the main window is shown, without the operator doing
// anything; until then the 3D commands wait. The status bar tells of the load while it runs, and is ready again
// after it.
#include "tests/cellview/window/CellWindowRig.h"

#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/CellScene.h"
#include "cellview/scene/HostCommands.h"
#include "cellview/window/CCNC3DFrame.h"
#include "cellview/window/CellWindow.h"

#include "core/base/ICellModel.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/base/ShellStrings.h"
#include "sim3d/engine/HostReplies.h"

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

    // The control says "Loading from ..." as a cell begins to load; loaded, the program is ready again. What the
    // control says otherwise stays.
    SetOperator(app->Operator());
    QStringList said;
    QObject::connect(app->Operator(), &ShellOperator::statusText, frame, [&said](const QString& text) { said << text; });
    const auto settlesAt = [&](const QString& expected) {
        QElapsedTimer waiting;
        waiting.start();
        while (frame->StatusText() != expected && waiting.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        return frame->StatusText() == expected;
    };
    const std::string loading = sim3d::AppText("LoadingFrom");
    const std::pair<std::string, QString> commands[] = {
        {"LOADFILE " + Frame()->Doc().CellFilePath().string(), Str(57345)}, {"MESSAGE Door open", "MESSAGE DOOR OPEN"}};
    for (const auto& [command, settled] : commands) {
        said.clear();
        Send3DCommandText(command);
        EXPECT_TRUE(settlesAt(settled)) << command << ": " << frame->StatusText().toStdString() << " after "
                                        << said.join(" | ").toStdString();
        if (command.starts_with("LOADFILE")) {
            EXPECT_FALSE(said.filter(QString::fromStdString(loading.substr(0, loading.find("%s")))).isEmpty())
                << "the load was told";
        }
    }
}

}  // namespace
