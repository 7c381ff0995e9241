#include "cellview/window/StockSetup.h"

#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/setup/CDlgSetup3dVerifier.h"
#include "cellview/setup/StockSetupDialogs.h"
#include "cellview/window/CCNC3DFrame.h"
#include "cellview/window/CellWindow.h"
#include "verify/ui/CVerifyView.h"

#include "gfx/ShapePath.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandIds.h"
#include "sim3d/engine/EngineGlobals.h"

#include <filesystem>

namespace {

StockSetupEnvironment EnvironmentOf(CWKAV32App& app)
{
    StockSetupEnvironment env;
    env.programIni = app.ProgramIniPath();
    env.dataFolder = app.DataFolder();
    env.cellBase = std::filesystem::path(app.Build().programIni).stem().string();
    env.edition = app.Edition();
    env.smallClamps = app.Build().id == ProgramId::Zormill;
    CWKAV32App* appPtr = &app;
    env.settingsWritten = [appPtr] {
        CMainFrame* main = appPtr->MainFrame();
        if (auto* view = main ? dynamic_cast<CVerifyView*>(main->GetVerifyView()) : nullptr) view->SyncSettings(false);
    };
    // The preview's control and the dialog's own table find their shapes in "RESOURCE" beside the program, also
    // when no 3D window has been opened.
    const std::string resources = (app.ProgramFolder() / "RESOURCE").string();
    if (sim3d::globals().programFolder.empty()) sim3d::globals().programFolder = app.ProgramFolder().string() + "/";
    if (gfx::shapePath().get().empty()) gfx::shapePath().set(resources, gfx::ShapePath::Mode::Replace);
    return env;
}

}  // namespace

void SetupStockAndVise(CWKAV32App& app)
{
    if (!RunStockSetupDialogs(EnvironmentOf(app), app.MainFrame()) || app.Edition() == 0) return;
    // The work cell is built again from what the dialogs wrote.
    if (CCNC3DFrame* frame = CellWindowFrame()) frame->ResetWorkcell();
}

void RunVerifierSetup(CWKAV32App& app)
{
    CDlgSetup3dVerifier::Environment env;
    env.programIni = app.ProgramIniPath();
    CWKAV32App* appPtr = &app;
    env.stockSettings = [appPtr] {
        if (CMainFrame* main = appPtr->MainFrame()) main->Commands().Execute(cmd::StockAndVise);
    };
    env.rebuildWorkpiece = [] {
        if (CCNC3DFrame* frame = CellWindowFrame()) frame->Doc().ResetPart();
    };
    CDlgSetup3dVerifier dialog(std::move(env), app.MainFrame());
    dialog.Run();
}
