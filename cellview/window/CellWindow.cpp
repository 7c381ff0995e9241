#include "cellview/window/CellWindow.h"

#include "cellview/window/CCNC3DFrame.h"
#include "cellview/window/Cell3DCommands.h"
#include "cellview/window/LatheCellCommands.h"
#include "cellview/window/LatheCellSeams.h"

#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/CellSceneModel.h"
#include "cellview/scene/HostCommands.h"
#include "cellview/scene/PollSends.h"
#include "cellview/scene/SimReplies.h"
#include "cellview/scene/UiThreadCall.h"

#include "core/base/ICellModel.h"
#include "core/context/MachineContext.h"
#include "core/engine/BlockHandlers.h"
#include "core/machine/CControl.h"
#include "core/machine/HardwareIO.h"
#include "core/run/MachinePoll.h"
#include "core/toolchanger/ToolChangerOperator.h"
#include "dialogs/operating/CDlgSpindleSpeed.h"
#include "platform/MessageChannel.h"
#include "platform/Trace.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/FrameExtensions.h"
#include "sim3d/engine/EngineGlobals.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMdiArea>
#include <QPointer>

#include <filesystem>

namespace {

struct CellWindowState {
    QPointer<CCNC3DFrame> frame;
    QPointer<CCNC3DFrame> loading;  // made and placed, its cell not loaded yet
    UiThreadCall ui;
    std::unique_ptr<CellSceneModel> model;
};

CellWindowState& State()
{
    // The state's call channel closes its receiver on the process-wide message channel when the state is
    // destroyed at exit. Statics are destroyed in the reverse order of their making: the channel is made
    // first here, so that it is still there then (closing on a destroyed channel frees its receiver twice).
    static plat::MessageChannel& channel = plat::MessageChannel::global();
    static CellWindowState state;
    static_cast<void>(channel);
    return state;
}

// Scene work of another thread (the run thread's tool blocks and tool changes) done on the user-interface thread.
void OnScene(void (*work)(CellScene& scene))
{
    State().ui.Run([work] {
        if (CCNC3DFrame* frame = State().frame) work(frame->Doc().Scene());
    });
}

void InstallCoreChannel()
{
    CellWindowState& s = State();
    if (!s.ui.IsOpen())
        s.ui.Open(plat::MessageChannel::global(), [] {
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [] { State().ui.Pump(); }, Qt::QueuedConnection);
        });
    SetMachinePollPassHook(Send3DPollUpdates);
    SetBuildToolModel([](MachineContext*) { OnScene([](CellScene& scene) { scene.BuildToolModel(); }); });
    SetPlaceToolModels([](MachineContext*) { OnScene([](CellScene& scene) { scene.PlaceToolModels(); }); });
    HandlerSeams& seams = Seams();
    seams.render3D = [](MachineContext*, const char* command, int value) { Send3DCommand(command, value); };
    seams.rebuildToolModel = [](MachineContext*, int) { OnScene([](CellScene& scene) { scene.BuildToolModel(); }); };
    // The pointer stays where the operator had it over an impact's stop.
    auto kept = std::make_shared<QPoint>();
    SetReplyPointerKeeper({[kept] { *kept = QCursor::pos(); }, [kept] { QCursor::setPos(*kept); }});
}

// The cell of the window made by OpenCellWindow loaded and its scene built; the window then serves the program
// (CellWindowFrame). "Fail to init 3D" takes the window away again: Show may try once more.
bool LoadCellWindow()
{
    CellWindowState& s = State();
    QPointer<CCNC3DFrame> frame = s.loading;
    s.loading = nullptr;
    if (!frame) return false;
    if (!frame->OpenDocument()) {
        delete frame.data();
        return false;
    }
    s.frame = frame;
    if (!s.model) s.model = std::make_unique<CellSceneModel>(s.ui);
    s.model->render = [] { Send3DCommand("RENDER"); };
    s.model->setRendering = [](bool on) { Send3DCommand("SETRENDER", on ? 1 : 0); };
    SetCellModel(s.model.get());
    QObject::connect(frame, &QObject::destroyed, [] {
        SetCellModel(nullptr);
        SetRenderTargetWindow(0, nullptr, 0);
    });
    return true;
}

}  // namespace

void RegisterCellWindow() { RegisterFrameExtension(InstallCellWindow); }

CellNames CellNamesOf(const ProgramBuild& build)
{
    switch (build.id) {
    case ProgramId::Kavmill: return {"KAVMILL"};
    case ProgramId::Pelrouter: return {"PELROUTER"};
    default: return {std::filesystem::path(build.programIni).stem().string()};
    }
}

CellMachine CellMachineOf(const ProgramBuild& build)
{
    switch (build.id) {
    case ProgramId::Kavmill: return CellMachine::Kavmill;
    case ProgramId::Pelrouter: return CellMachine::Router;
    default: return CellMachine::Zormill;
    }
}

CCNC3DFrame* CellWindowFrame() { return State().frame; }

bool RunOnCellUiThread(const std::function<void()>& work) { return State().ui.Run(work); }

void InstallCellWindow(CWKAV32App& app)
{
    CMainFrame* main = app.MainFrame();
    if (!main) return;
    MachineContext* context = app.Control() ? app.Control()->Context() : nullptr;
    // The simulated tool-changer sensors follow the cell's model in the edition that shows it.
    SetSimulatedSensorsAllowed(app.Edition() != 0);
    if (context) SetRotaryAxisFactor(context->degreesPerUnit);
    InstallCoreChannel();
    if (IsLatheCell(app)) InstallLatheCellSeams();
    InstallCell3DCommands(app);
    if (IsLatheCell(app)) InstallLatheCellCommands(app);
    if (app.Edition() != 0) OpenCellWindow(app);
}

bool OpenCellWindow(CWKAV32App& app)
{
    CellWindowState& s = State();
    CMainFrame* main = app.MainFrame();
    if (s.frame || s.loading) return true;
    if (!main || app.Edition() == 0) return false;
    const std::string programIni(app.Build().programIni);
    const CellNames names = CellNamesOf(app.Build());
    const std::filesystem::path cell = app.DataFolder() / names.CellFile();
    std::error_code error;
    if (!std::filesystem::exists(cell, error)) {
        plat::trace("no 3D cell for this program (" + cell.string() + "): the 3D window is not opened");
        return false;
    }
    // The control's shapes and bitmaps are in "RESOURCE" beside the program.
    sim3d::globals().programFolder = app.ProgramFolder().string() + "/";
    MachineContext* context = app.Control() ? app.Control()->Context() : nullptr;
    auto doc = std::make_unique<CCNC3DDoc>(Cell3DEnvironment{app.DataFolder(), programIni, names, context, app.Edition(), CellMachineOf(app.Build())});
    doc->spindleSpeedDialog = [main](int& percentage) { return RunSpindleSpeedDialog(percentage, main); };
    auto* frame = new CCNC3DFrame(std::move(doc), main);
    main->Client()->addSubWindow(frame);
    frame->show();
    if (frame->CreateWindow() != CCNC3DFrame::Created::Ok) {
        // The window cannot be made: the program goes on without it.
        app.SetEdition(0);
        SetSimulatedSensorsAllowed(false);
        delete frame;
        return false;
    }
    // The window takes its place in the screen layouts at once; at a start its cell is loaded once the main window
    // is on screen, so that the operator does not wait on a blank screen while the cell is read and built.
    main->SetGraphicFrame(frame);
    frame->SetToolBar(Cell3DToolBarActions(*main));
    frame->setWindowIcon(main->windowIcon());
    s.loading = frame;
    if (app.AppFlags() & kAppStarting) {
        app.AfterMainWindowShown([] { LoadCellWindow(); });
        return true;
    }
    return LoadCellWindow();
}
