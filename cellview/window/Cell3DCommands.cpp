/*
 * Connects the 3D commands of the main window to the 3D window's frame. Each handler and enable
 * rule asks for the frame when it runs, so commands can be installed before the cell is loaded and
 * stay disabled until then. The rules build on one another: a usable frame first, then an idle
 * program, then the simulated controller or a ready scene. Click modes and toggles read their
 * check marks back from the frame or its document, and no copy is held here.
 */
#include "cellview/window/Cell3DCommands.h"

#include "cellview/window/CCNC3DFrame.h"
#include "cellview/window/CellWindow.h"
#include "cellview/window/StockSetup.h"

#include "cellview/scene/CCNC3DDoc.h"

#include "core/context/MachineContext.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandIcons.h"
#include "shell/base/CommandIds.h"
#include "shell/documents/NCDocFrame.h"

#include <QMdiArea>

namespace {

constexpr int kRedirectCamera = 4, kFollowMe = 5, kDragImage = 10, kToolToPoint = 11, kToolToCorner = 12;

// Reads the running bit of the machine's flags; with no machine context it counts as not running.
bool ProgramRunning()
{
    MachineContext* context = GetMachineContext();
    return context && (context->flags.load() & kFlagRunning);
}

bool Usable()
{
    CCNC3DFrame* frame = CellWindowFrame();
    return frame && frame->Usable();
}

// A command of the 3D window: runs on its frame when there is one; enabled as the rule says.
void On3D(CMainFrame& main, int id, void (*action)(CCNC3DFrame& frame), bool (*enabled)(),
          bool (*checked)(CCNC3DFrame& frame) = nullptr)
{
    main.FrameTarget().On(
        id,
        [action] {
            // The frame is looked up at each call because it can go away, or not be there yet,
            // after the command was installed.
            if (CCNC3DFrame* frame = CellWindowFrame()) action(*frame);
        },
        [enabled, checked](CommandUi& ui) {
            CCNC3DFrame* frame = CellWindowFrame();
            // The rule is asked only when a frame exists.
            ui.enabled = frame && enabled();
            if (checked) {
                ui.checkable = true;
                ui.checked = frame && checked(*frame);
            }
        });
}

void ClickMode(CMainFrame& main, int id, int mode, bool (*enabled)())
{
    main.FrameTarget().On(
        id,
        [mode] {
            if (CCNC3DFrame* frame = CellWindowFrame()) frame->ToggleClickMode(mode);
        },
        [mode, enabled](CommandUi& ui) {
            CCNC3DFrame* frame = CellWindowFrame();
            ui.enabled = frame && enabled();
            ui.checkable = true;
            // At most one click mode shows as checked, since all of them are compared with the
            // frame's single current mode; a frame that is not usable shows none.
            ui.checked = frame && frame->Usable() && frame->ClickMode() == mode;
        });
}

bool Always3D() { return Usable(); }
bool ToolSends() { return Usable() && GetControllerType() == 3 && !ProgramRunning(); }
bool Idle3D() { return Usable() && !ProgramRunning(); }
// Usable() must come first: it proves that the frame is not null before the document is reached
// through it. PartReset relies on the same order through Idle3D.
bool BuildingTextures() { return Usable() && CellWindowFrame()->Doc().BuildingShown(); }
bool PartReset() { return Idle3D() && CellWindowFrame()->SceneReady(); }

// "S&how": the 3D window brought forward, or put away.
void Show3D(CMainFrame& main)
{
    CCNC3DFrame* frame = CellWindowFrame();
    if (!frame) return;
    QMdiArea* area = main.Client();
    // A minimised window is restored and never hidden, so the command needs a second call to put
    // it away.
    if (frame->isMinimized()) {
        frame->showNormal();
        area->setActiveSubWindow(frame);
        return;
    }
    QMdiSubWindow* active = area->activeSubWindow();
    // A maximised program window hides the 3D window although isVisible() still says true. In that
    // case the command brings the 3D window forward instead of hiding it.
    const bool coveredByProgram = active && active != frame && active->isMaximized();
    if (frame->isVisible() && !coveredByProgram) {
        frame->hide();
        // The keyboard goes to the program window in front, as it stands (the next in the order the windows were
        // made would be raised over the titles of those in front of it); one in front already keeps it.
        if (active == frame) main.ActivateFrontWindow();
    } else {
        frame->show();
        area->setActiveSubWindow(frame);
    }
}

// Uses the same covering test as Show3D, so the mark is set just when the next call would hide the
// window.
bool Show3DChecked(CMainFrame& main)
{
    CCNC3DFrame* frame = CellWindowFrame();
    if (!frame || !frame->isVisible() || frame->isMinimized()) return false;
    QMdiSubWindow* active = main.Client()->activeSubWindow();
    return !(active && active != frame && active->isMaximized());
}

}  // namespace

// Needs the main window to exist already; InstallCellWindow returns early when there is none. The
// pointers caught by the handlers must stay valid as long as the commands can run.
void InstallCell3DCommands(CWKAV32App& app)
{
    CMainFrame& main = *app.MainFrame();
    CMainFrame* mainPtr = &main;
    main.FrameTarget().On(
        cmd::Show3D, [mainPtr] { Show3D(*mainPtr); },
        [mainPtr](CommandUi& ui) {
            ui.enabled = CellWindowFrame() != nullptr;
            ui.checkable = true;
            ui.checked = Show3DChecked(*mainPtr);
        });
    ClickMode(main, cmd::RedirectCamera, kRedirectCamera, Always3D);
    ClickMode(main, cmd::FollowCamera, kFollowMe, Always3D);
    ClickMode(main, cmd::DragImage, kDragImage, Always3D);
    ClickMode(main, cmd::ToolToCorner, kToolToCorner, ToolSends);
    ClickMode(main, cmd::ToolToPoint, kToolToPoint, ToolSends);
    On3D(main, cmd::SaveCamera, [](CCNC3DFrame& f) { f.Doc().Control()->SaveCameraPos(); }, Always3D);
    On3D(main, cmd::FloorTexture, [](CCNC3DFrame& f) { f.ChooseTexture("Floor"); }, BuildingTextures);
    On3D(main, cmd::BackdropTexture, [](CCNC3DFrame& f) { f.ChooseTexture("Backdrop"); }, Always3D);
    On3D(main, cmd::BuildingTexture, [](CCNC3DFrame& f) { f.ChooseTexture("Wall"); }, BuildingTextures);
    On3D(main, cmd::Workpiece, [](CCNC3DFrame& f) { f.ToggleWorkpiece(); }, Always3D,
         [](CCNC3DFrame& f) { return f.WorkpieceShown(); });
    On3D(main, cmd::Building, [](CCNC3DFrame& f) { f.Doc().SetBuildingShown(!f.Doc().BuildingShown()); }, Always3D,
         [](CCNC3DFrame& f) { return f.Doc().BuildingShown(); });
    On3D(main, cmd::CutAway, [](CCNC3DFrame& f) { f.Doc().SetCutAway(!f.Doc().CutAway()); }, Always3D,
         [](CCNC3DFrame& f) { return f.Doc().CutAway(); });
    On3D(main, cmd::ResetWorkcell, [](CCNC3DFrame& f) { f.ResetWorkcell(); }, Idle3D);
    On3D(main, cmd::ResetPart, [](CCNC3DFrame& f) { f.Doc().ResetPart(); }, PartReset);
    On3D(main, cmd::SaveWorkpiece, [](CCNC3DFrame& f) { f.SaveWorkpiece(); }, Idle3D);
    CWKAV32App* appPtr = &app;
    main.FrameTarget().On(
        cmd::Verify3DSetup, [appPtr] { RunVerifierSetup(*appPtr); },
        [](CommandUi& ui) { ui.enabled = Idle3D(); });
    // The router's "S&tock && Clamps..." is the same command under its own id.
    for (int id : {int(cmd::StockAndVise), int(cmd::SetupStockClamps)})
        main.FrameTarget().On(
            id, [appPtr] { SetupStockAndVise(*appPtr); },
            [mainPtr](CommandUi& ui) { ui.enabled = mainPtr->IdleRule(cmd::StockAndVise); });
    // Only this program gets a handler for the tool holder command, and it follows the idle rule
    // of the stock command.
    if (app.Build().id == ProgramId::Kavmill)
        main.FrameTarget().On(
            cmd::SetupAtc, [appPtr] { SetupToolHolderAndAtc(*appPtr); },
            [mainPtr](CommandUi& ui) { ui.enabled = mainPtr->IdleRule(cmd::StockAndVise); });

    // Applies the new rules at once, so that menus and buttons don't keep the state they had
    // before the handlers were there.
    main.Commands().UpdateAll();
}

QList<QAction*> Cell3DToolBarActions(CMainFrame& main)
{
    // The zeros become separators: four camera buttons, two tool sends, then the cut-away and the
    // two resets.
    const int buttons[] = {cmd::RedirectCamera, cmd::FollowCamera, cmd::DragImage, cmd::SaveCamera, 0,
                           cmd::ToolToCorner, cmd::ToolToPoint, 0, cmd::CutAway, cmd::ResetWorkcell, cmd::ResetPart};
    QList<QAction*> actions;
    for (int id : buttons) {
        if (id == 0) {
            actions.append(nullptr);
            continue;
        }
        // An action that exists already is shared, so the bar and its other places show the same
        // state. Otherwise one is added with an empty text.
        QAction* action = main.Commands().Has(id) ? main.Commands().Action(id) : main.Commands().Add(id, QString());
        DressToolBarAction(action);
        actions.append(action);
    }
    return actions;
}
