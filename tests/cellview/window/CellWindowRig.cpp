/*
 * Lays out a temporary installation, starts the program on it and gives the tests access to its
 * main window, machine context and 3D cell. Install creates the rig, so it comes before Setting
 * and Start; Start fills the app, frame and context that running, waiting and teardown rely on.
 * Runs go through the command table like a user's, and the waits pump Qt events themselves so that
 * the window keeps being served meanwhile.
 */
#include "tests/cellview/window/CellWindowRig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QMdiArea>
#include <QWidget>
#include <cstdlib>
#include <fstream>

#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/CellScene.h"
#include "cellview/window/CCNC3DFrame.h"
#include "cellview/window/CellWindow.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/machine/CToolLibrary.h"
#include "core/run/RunControl.h"
#include "dialogs/commands/SetupCommands.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/engine/SimContext.h"

namespace fs = std::filesystem;

void CellWindowFixture::Install(ProgramId program, int edition)
{
    TestApplication();
    RegisterSetupDialogs();
    RegisterCellWindow();
    rig = std::make_unique<ShellRig>(program, edition);
    const fs::path source(WKAV_SOURCE_DIR);
    fs::create_directories(rig->env.programFolder / "RESOURCE");
    for (const auto& e : fs::directory_iterator(source / "resources/shapes"))
        if (e.path().extension() != ".md") fs::copy(e.path(), rig->env.programFolder / "RESOURCE" / e.path().filename(), fs::copy_options::recursive);
    // The textures drawn at build time into the RESOURCE folder beside the programs.
    fs::copy(fs::path(WKAV_BINARY_DIR) / "apps/RESOURCE/Textures", rig->env.programFolder / "RESOURCE/Textures",
             fs::copy_options::recursive);
    const fs::path master = rig->env.roots.commonFiles / "Korvanta" / ProgramBuildOf(program).Title(edition) / "AppData";
    const CellNames names = CellNamesOf(ProgramBuildOf(program));
    // copy_file creates no folders and throws when the target exists, so the AppData folder must
    // already stand and hold no cell of this name.
    fs::copy_file(source / "resources/cells" / names.CellFile(), master / names.CellFile());
    // A lathe gets the one cell file; the others also need their table cell.
    if (ProgramBuildOf(program).lathe) return;
    fs::copy_file(source / "resources/cells" / names.TableCellFile(), master / names.TableCellFile());
}

// Belongs between Install and Start. The table cell of a mill stays; a file already gone is no
// error.
void CellWindowFixture::RemoveInstalledCell(ProgramId program, int edition)
{
    const fs::path master = rig->env.roots.commonFiles / "Korvanta" / ProgramBuildOf(program).Title(edition) / "AppData";
    fs::remove(master / CellNamesOf(ProgramBuildOf(program)).CellFile());
}

void CellWindowFixture::Setting(const std::string& section, const std::string& key, const std::string& value)
{
    rig->WriteProgramIni(section, key, value);
}

// A failed ASSERT leaves only this method, so tests check app or Frame() afterwards.
void CellWindowFixture::Start()
{
    app = rig->Started({"-MT"});
    ASSERT_NE(app, nullptr);
    frame = app->MainFrame();
    context = app->Control()->Context();
    SetOperator(app->Operator());
    ShellRig::AnswerBoxesFromQueue(*app, boxes, answers);
    frame->runStartAnswer = [](RunStartChoice&) { return true; };
    // The samples run in machine coordinates on either side of home: no soft limits.
    SetMachineFlags(context, kFlagSoftLimits, 0);
    frame->resize(1024, 768);
    frame->show();
    QCoreApplication::processEvents();
}

void CellWindowFixture::TearDown()
{
    // Null when Start was never reached, or when a test has already called TearDown itself.
    if (!app) return;
    // The run uses the context taken from the app's control, so it is stopped before the app goes.
    if (IsRunInProgress()) {
        StopRun(context);
        WaitForRunEnd();
    }
    app->ExitInstance();
    // The operator in use came from the app; the rig's is put back before the app is destroyed.
    SetOperator(&rig->op);
    app.reset();
}

bool CellWindowFixture::RunProgram(const std::string& text)
{
    if (!rig->OpenProgram(*app, text)) return false;
    frame->Commands().UpdateAll();
    return frame->Commands().Execute(cmd::RunContinue);
}

void CellWindowFixture::SelectEndMill()
{
    CToolLibrary* library = GetActiveToolLibrary();
    ASSERT_TRUE(library);
    library->GetTool(1).height = 0;
    ASSERT_TRUE(RunProgram("T1\nM30\n"));
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(context->currentTool.load(), 1);
}

bool CellWindowFixture::WaitForRunEnd()
{
    // A simulated run moves in real time and completes each move at a pass of the machine poll: a long program
    // on a loaded machine takes a while.
    QElapsedTimer timer;
    timer.start();
    // The run can be over while its document is still held, so both must clear. After 180000 ms,
    // three minutes, the wait gives up with the run still going.
    while (IsRunInProgress() || DocumentInUse()) {
        if (timer.elapsed() > 180000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending; the sleep keeps the loop from
        // spinning.
        QThread::msleep(2);
    }
    return true;
}

std::vector<std::string> CellWindowFixture::BoxTexts() const
{
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : boxes) texts.push_back(box.text);
    return texts;
}

void CellWindowFixture::Shoot(QWidget* widget, const std::string& name)
{
    const char* folder = std::getenv("WKAV_SCREENSHOTS");
    if (!folder || !widget) return;
    std::filesystem::create_directories(folder);
    // Handling one event can post others, such as repaints, hence several passes before the grab.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    widget->grab().save(QString::fromLocal8Bit(folder) + "/" + QString::fromStdString(name) + ".png");
}

CCNC3DFrame* CellWindowFixture::Frame() const { return CellWindowFrame(); }

// Looked up afresh at each call, because Reset Workcell replaces the machine model and pointers
// kept from before it go stale. Null without a model.
gfx::Clump* CellWindowFixture::Part(int tag) const
{
    gfx::Clump* machine = MachineModelClump();
    return machine ? machine->findTagged(tag) : nullptr;
}

// Only for use while the 3D window exists: neither the frame nor the render window is checked for
// null.
sim3d::SimContext& CellWindowFixture::Cell() const
{
    return *sim3d::findRenderWindow(Frame()->Doc().Control()->renderWindow())->context();
}
