/*
 * Wires the lathe's set-up dialogs, the tool-to-origin move and the picks in the 3D cell into the
 * main frame. InstallLatheCellCommands registers the handlers once; when a command or pick
 * arrives, they look the cell window up again through CellWindowFrame instead of keeping a pointer
 * to it, so the window may come and go between uses. The state shared with the control is the
 * MachineContext: the running flag, the input and output bits, which are compared or tested under
 * ioLock, and the axis positions, which the tool move shifts.
 */
#include "cellview/window/LatheCellCommands.h"

#include "cellview/window/CCNC3DFrame.h"
#include "cellview/window/CCNC3DView.h"
#include "cellview/window/CellWindow.h"

#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/LatheScene.h"
#include "cellview/setup/CDlgSetupACC.h"
#include "cellview/setup/CDlgSetupTailStock.h"

#include "core/base/AppProfile.h"
#include "core/context/MachineContext.h"
#include "lathe/Turret.h"
#include "platform/Profile.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandIds.h"

#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>

#include <mutex>

namespace {

// The shield's tag depends on the program, while the knob and the push button keep one tag for
// both. The notice is -1, below the tags tested for parts, so it cannot be taken for a picked
// part.
constexpr int kShieldTag = 18, kKavShieldTag = 65, kLatheSpeedKnobTag = 20, kLathePushButtonTag = 22, kPickNotice = -1;

bool Kavlathe(const CWKAV32App& app) { return app.Build().id == ProgramId::Kavlathe; }

LatheScene* CellLathe()
{
    CCNC3DFrame* frame = CellWindowFrame();
    return frame ? frame->Doc().Lathe() : nullptr;
}

bool LatheProgramRunning()
{
    MachineContext* context = GetMachineContext();
    return context && (context->flags.load() & kFlagRunning);
}

// Both ranges include their ends. They must be chosen by program, because tag 65 falls in 61 to 66
// and is a tailstock part there, while on the Kavlathe it lies below 70 and is the shield.
bool IsTailstockPick(bool kavlathe, int tag) { return kavlathe ? tag >= 70 && tag <= 80 : tag >= 61 && tag <= 66; }

// The shield opener's output and input 1 (the shield closed) disagree: the simulated input follows the opener.
bool ShieldInputLags(const std::filesystem::path& programIni)
{
    // Both bits are read under one lock, so the comparison belongs to one moment. With ShieldACC =
    // 3, output 3 on and input 1 off give true; both on or both off give false. A missing key
    // means output 1.
    MachineContext* context = GetMachineContext();
    if (!context) return false;
    const int output = plat::Profile(programIni).GetInt("Graphic", "ShieldACC", 1);
    std::lock_guard<std::mutex> io(context->ioLock);
    return context->outputs.state.TestBit(output) != context->inputs.state.TestBit(1);
}

// Sorts a pick by its tag. Tailstock parts are tested first and open their dialog with any
// controller type; tags that match nothing are ignored.
void OnLathePick(CWKAV32App& app, CCNC3DView& view, int tag)
{
    const bool kav = Kavlathe(app);
    const bool simulated = GetControllerType() == 3;
    const std::filesystem::path programIni = view.Doc().ProgramIniPath();
    const auto send = [&view](int id) {
        if (view.sendCommand) view.sendCommand(id);
    };
    if (IsTailstockPick(kav, tag)) {
        RunLatheTailstock(app);
        return;
    }
    // What follows toggles inputs or edits the spindle speed in the cell, so it is reserved for
    // controller type 3.
    if (!simulated) return;
    if (tag == (kav ? kKavShieldTag : kShieldTag)) {
        // Without an opener the operator opens and closes the shield by hand.
        if (plat::Profile(programIni).GetInt("Graphic", "ShieldType", -1) == 0) send(cmd::InputToggle + 1);
    } else if (tag == kLatheSpeedKnobTag) {
        view.Doc().EditSpindleSpeed();
    } else if (tag == kLathePushButtonTag) {
        send(cmd::InputToggle);
    } else if (tag == kPickNotice) {
        // The command is a toggle, not a set. It is sent only while the two bits differ, since a
        // toggle sent when they agree would drive them apart.
        if (ShieldInputLags(programIni)) send(cmd::InputToggle + 1);
    }
}

bool LatheCellIdle()
{
    CCNC3DFrame* frame = CellWindowFrame();
    return frame && frame->Usable() && !LatheProgramRunning();
}

bool ToolToOriginEnabled()
{
    // The cell, controller and turret tests come first, so the lock is not taken when one of them
    // already rules the command out.
    if (!LatheCellIdle() || GetControllerType() != 3 || !IsTurretEnabled()) return false;
    MachineContext* context = GetMachineContext();
    std::lock_guard<std::mutex> io(context->ioLock);
    return !context->outputs.state.TestBit(0);
}

}  // namespace

// The dialog gets the restart as a callback. Otherwise an accepted change leads to a rebuilt work
// cell, except in edition 0.
void RunLatheAccessories(CWKAV32App& app)
{
    CMainFrame* main = app.MainFrame();
    const auto restart = [&app, main] {
        // The flag is set before the exit is queued, so it is in place when the program closes.
        // The queued call lets the code that asked for the restart return before the exit command
        // runs.
        app.SetAppFlags(kAppRestart);
        QMetaObject::invokeMethod(main, [main] { main->Commands().Execute(cmd::AppExit); }, Qt::QueuedConnection);
    };
    CDlgSetupACC dialog(app.Profile()->ProgramIniPath(), app.Edition(), Kavlathe(app), restart, main);
    if (dialog.exec() != QDialog::Accepted || !dialog.Changed() || app.Edition() == 0) return;
    // The cell file binds the outputs and the chuck is another one: the cell is built again.
    main->Commands().Execute(cmd::ResetWorkcell);
}

// Without a lathe scene the three cell callbacks are not assigned and the dialog still opens. With
// one, they find the scene again at each call, because the cell may go away while the dialog is
// up.
void RunLatheTailstock(CWKAV32App& app)
{
    TailstockCell cell;
    if (CellLathe()) {
        cell.worldX = [](int tag) -> std::optional<double> {
            double x = 0;
            LatheScene* lathe = CellLathe();
            // A missing scene and an unknown part give the same empty result, so the dialog need
            // not tell them apart.
            if (!lathe || !lathe->PartWorldX(tag, x)) return std::nullopt;
            return x;
        };
        cell.noseX = [](int tag) -> std::optional<double> {
            double x = 0;
            LatheScene* lathe = CellLathe();
            if (!lathe || !lathe->PartNoseX(tag, x)) return std::nullopt;
            return x;
        };
        cell.move = [](int tag, double mm) {
            // The scene takes a flag instead of a tag: true for the tailstock's base, false for
            // any other tag.
            if (LatheScene* lathe = CellLathe()) lathe->MoveTailstockPart(tag == lathe->TailstockBaseTag(), mm);
        };
    }
    CDlgSetupTailStock dialog(app.Profile()->ProgramIniPath(), Kavlathe(app), IsInchUnits() != 0, cell,
                              app.MainFrame());
    dialog.exec();
}

// Works out the shift first and touches the axes only when that succeeds, so a false return leaves
// the positions as they were. The running state, controller type and turret are tested in
// ToolToOriginEnabled, not here.
bool SendLatheToolToOrigin(CCNC3DFrame& frame)
{
    LatheScene* lathe = frame.Doc().Lathe();
    MachineContext* context = GetMachineContext();
    if (!lathe || !context) return false;
    PairXZ stockOrigin;
    GetProfileVectorXZ(plat::Profile(frame.Doc().ProgramIniPath()), "Verify", "StockOrigin", stockOrigin);
    double shift[2] = {0, 0};
    if (!lathe->ToolToOriginShift(stockOrigin, shift)) return false;
    // The shift is added to the current position: 5.0 with a shift of -2.5 becomes 2.5. The loop
    // ends at two axes, the size of shift, or earlier when fewer are configured. Axis 0 is
    // reported with mask 1 and axis 1 with mask 2.
    for (int j = 0; j < context->axisCount && j < 2; ++j) {
        auto& axis = context->axes[static_cast<std::size_t>(j)];
        axis.position.store(axis.position.load() + shift[j]);
        MarkAxesChanged(context, 1u << j);
    }
    if (sim3d::CWy3DSimCtrl* control = frame.Doc().Control()) {
        sim3d::WindowId view = frame.MainView()->Window();
        control->Escape(&view);
    }
    return true;
}

void InstallLatheCellCommands(CWKAV32App& app)
{
    CMainFrame* main = app.MainFrame();
    // The handlers run long after this function has returned, so they hold pointers to the
    // application and the main frame, and both must outlive them.
    CWKAV32App* appPtr = &app;
    CommandTarget& target = main->FrameTarget();
    target.On(cmd::SetupAcc, [appPtr] { RunLatheAccessories(*appPtr); },
              [main](CommandUi& ui) { ui.enabled = main->IdleRule(cmd::SetupAcc); });
    target.On(cmd::SetupTailstock, [appPtr] { RunLatheTailstock(*appPtr); },
              [main](CommandUi& ui) { ui.enabled = main->IdleRule(cmd::SetupTailstock); });
    target.On(
        cmd::ToolToOrigin,
        [] {
            if (CCNC3DFrame* frame = CellWindowFrame()) SendLatheToolToOrigin(*frame);
        },
        [](CommandUi& ui) { ui.enabled = ToolToOriginEnabled(); });
    // The handler is set on the class, not on one view, so no cell window has to be open yet.
    CCNC3DView::SetPickHandler([appPtr](CCNC3DView& view, int tag) { OnLathePick(*appPtr, view, tag); });

    // "Send Tool to &Origin" follows "Send Tool to &Point" in the 3D Image menu.
    CommandTable& c = main->Commands();
    // An action already in the command table is reused, so the command keeps a single action.
    QAction* origin = c.Has(cmd::ToolToOrigin) ? c.Action(cmd::ToolToOrigin) : c.Add(cmd::ToolToOrigin, QString());
    origin->setText("Send Tool to &Origin");
    for (QAction* top : main->menuBar()->actions()) {
        // The menu is found by its exact text, ampersand included. If that title changes, this
        // test must change with it or the action is not placed.
        if (!top->menu() || top->text() != "&3D Image") continue;
        const QList<QAction*> items = top->menu()->actions();
        const qsizetype point = items.indexOf(c.Action(cmd::ToolToPoint));
        // With six items and "Send Tool to Point" at index 2, the action goes before item 3. When
        // that item is last or absent, before is null and insertAction appends at the end.
        QAction* before = point >= 0 && point + 1 < items.size() ? items[point + 1] : nullptr;
        top->menu()->insertAction(before, origin);
    }
}
