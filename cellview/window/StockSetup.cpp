/*
 * Opens the set-up dialogs for stock and vise, the 3D verifier, and the tool holder with its
 * changer, then brings the 3D cell in line with the outcome. For each dialog the application's
 * paths, edition and machine type are packed into an environment, so the dialogs need not know the
 * application. Depending on the dialog and the change, the work cell is rebuilt, the part alone is
 * reset, or the program restarts.
 */
#include "cellview/window/StockSetup.h"

#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/setup/CDlgSetup3dVerifier.h"
#include "cellview/setup/CDlgSetupATC.h"
#include "cellview/setup/StockSetupDialogs.h"
#include "cellview/window/CCNC3DFrame.h"
#include "cellview/window/CellWindow.h"
#include "verify/mill/ui/CVerifyView.h"

#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/toolchanger/ToolChanger.h"
#include "gfx/ShapePath.h"
#include "platform/Profile.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandIds.h"
#include "sim3d/engine/EngineGlobals.h"

#include <QToolBar>

#include <filesystem>

namespace {

StockSetupEnvironment EnvironmentOf(CWKAV32App& app)
{
    StockSetupEnvironment env;
    env.programIni = app.ProgramIniPath();
    env.dataFolder = app.DataFolder();
    env.cellBase = CellNamesOf(app.Build()).base;
    env.edition = app.Edition();
    env.smallClamps = app.Build().id == ProgramId::Zormill;
    // Programs other than the Kavmill and the Pelrouter get the Zormill's vise family.
    env.family = app.Build().id == ProgramId::Kavmill     ? visesetup::ViseFamily::Kavmill
                 : app.Build().id == ProgramId::Pelrouter ? visesetup::ViseFamily::Router
                                                          : visesetup::ViseFamily::Zormill;
    CWKAV32App* appPtr = &app;
    env.settingsWritten = [appPtr] {
        CMainFrame* main = appPtr->MainFrame();
        // The cast gives null when there is no verify view or it is of another kind, and the sync
        // is then skipped.
        if (auto* view = main ? dynamic_cast<CVerifyView*>(main->GetVerifyView()) : nullptr) view->SyncSettings(false);
    };
    // The preview's control and the dialog's own table find their shapes in "RESOURCE" beside the program, also
    // when no 3D window has been opened.
    const std::string resources = (app.ProgramFolder() / "RESOURCE").string();
    // Only empty settings are filled in, so a folder or shape path set earlier stays. The program
    // folder is stored with a trailing slash, the shape path without one.
    if (sim3d::globals().programFolder.empty()) sim3d::globals().programFolder = app.ProgramFolder().string() + "/";
    if (gfx::shapePath().get().empty()) gfx::shapePath().set(resources, gfx::ShapePath::Mode::Replace);
    return env;
}

}  // namespace

void SetupStockAndVise(CWKAV32App& app)
{
    // The dialogs run first; a false result or edition 0 leaves the cell untouched.
    if (!RunStockSetupDialogs(EnvironmentOf(app), app.MainFrame()) || app.Edition() == 0) return;
    // The work cell is built again from what the dialogs wrote.
    if (CCNC3DFrame* frame = CellWindowFrame()) frame->ResetWorkcell();
}

void RunVerifierSetup(CWKAV32App& app)
{
    CDlgSetup3dVerifier::Environment env;
    env.programIni = app.ProgramIniPath();
    env.machine = app.Build().lathe ? StockMachine::Lathe : StockMachine::Mill;
    CWKAV32App* appPtr = &app;
    // The lathes have no stock-and-vise command: their stock is set in Verify Settings.
    if (!app.Build().lathe)
        env.stockSettings = [appPtr] {
            if (CMainFrame* main = appPtr->MainFrame()) main->Commands().Execute(cmd::StockAndVise);
        };
    env.rebuildWorkpiece = [] {
        // Only the part is reset here, not the whole work cell as after the stock and vise
        // dialogs.
        if (CCNC3DFrame* frame = CellWindowFrame()) frame->Doc().ResetPart();
    };
    CDlgSetup3dVerifier dialog(std::move(env), app.MainFrame());
    dialog.Run();
}

void SetupToolHolderAndAtc(CWKAV32App& app)
{
    CDlgSetupATC::Environment env;
    env.programIni = app.ProgramIniPath();
    env.programFolder = app.ProgramFolder();
    env.edition = app.Edition();
    const MachineContext* context = app.Control() ? app.Control()->Context() : nullptr;
    // Units value 1 means metric. Without a control or a context the dialog falls back to inch.
    env.metric = context && context->units.load() == 1;
    env.atcActive = IsAtcActive() != 0;
    env.installer = plat::Profile(env.programIni).GetString("Settings", "ATCInstaller", "");
    CMainFrame* main = app.MainFrame();
    CDlgSetupATC dialog(std::move(env), main);
    if (SetupDialogShowModal()(dialog) != QDialog::Accepted) return;
    // Without a change to the changer itself, rebuilding the cell is enough and the program goes
    // on running. A changer change takes the restart path below.
    if (!dialog.ChangerChanged()) {
        if (app.Edition() != 0)
            if (CCNC3DFrame* frame = CellWindowFrame()) frame->ResetWorkcell();
        return;
    }
    // The toolbar goes at once when the changer has been switched off, ahead of the restart.
    if (!dialog.Enabled() && main && main->AtcBar()) main->AtcBar()->hide();
    // The restart flag must be set before the exit runs. The exit is queued, so this function
    // returns and the dialog on its stack is destroyed first.
    app.SetAppFlags(kAppRestart);
    if (main) QMetaObject::invokeMethod(main, [main] { main->Commands().Execute(cmd::AppExit); }, Qt::QueuedConnection);
}
