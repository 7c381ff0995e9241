/*
 * Builds the jog bar, the operator panel and the two I/O bars on a new main window and connects
 * the commands that drive them. RegisterOperatingBars queues the installer as a frame extension;
 * the installer needs both a frame and a machine context and does nothing without them. Later
 * access goes through the lookup functions at the end, which search the frame again instead of
 * keeping pointers.
 */
#include "dialogs/commands/OperatingCommands.h"

#include "core/machine/CControl.h"
#include "dialogs/commands/OperatingWizards.h"
#include "dialogs/common/OperatingStrings.h"
#include "dialogs/operating/CDlgJog.h"
#include "dialogs/operating/CDlgJogSet.h"
#include "dialogs/operating/CDlgPanel.h"
#include "dialogs/operating/CWndIoBar.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/FrameExtensions.h"
#include "shell/base/CommandIds.h"

namespace {

MachineContext* OperatingContextOf(CWKAV32App& app)
{
    return app.Control() ? app.Control()->Context() : nullptr;
}

void AddIoBar(CMainFrame* frame, CWndIoBar* bar, MachineContext* context, int viewId)
{
    frame->addToolBar(Qt::TopToolBarArea, bar);
    // A bar that cannot be created is deleted and gets no command, so the handlers below capture
    // only a bar that was created. They test isHidden, which in Qt stays false when merely the
    // parent window is not visible.
    if (!bar->Create(context)) {
        delete bar;
        return;
    }
    frame->FrameTarget().On(
        viewId, [bar] { bar->setVisible(bar->isHidden()); },
        [bar](CommandUi& ui) {
            ui.checkable = true;
            ui.checked = !bar->isHidden();
        });
}

}  // namespace

void RegisterOperatingBars()
{
    RegisterFrameExtension(InstallOperatingBars);
}

void InstallOperatingBars(CWKAV32App& app)
{
    CMainFrame* frame = app.MainFrame();
    MachineContext* context = OperatingContextOf(app);
    if (!frame || !context) return;
    RegisterOperatingStrings();

    auto* jog = new CJogBar(frame);
    // The pad is docked only once it is created; otherwise the bar is deleted before the frame
    // hears of it. The panel follows the same pattern.
    if (jog->CreatePad(context, frame, &app.Security(), app.Build().id))
        frame->AddDockingWindow(CMainFrame::Docking::Jog, jog);
    else
        delete jog;
    auto* panel = new CPanelBar(frame);
    if (panel->CreatePanel(context, frame, app.Build().lathe))
        frame->AddDockingWindow(CMainFrame::Docking::Panel, panel);
    else
        delete panel;
    AddIoBar(frame, new CWndOutputs(frame), context, cmd::ViewOutputs);
    AddIoBar(frame, new CWndInputs(frame), context, cmd::ViewInputs);

    CommandTarget& target = frame->FrameTarget();
    target.On(cmd::ActivateJog, [&app, frame] {
        CDlgJog* pad = JogPadOf(app);
        if (!pad) return;
        // The bar is shown before jogging is turned on, so the operator sees the pad that takes
        // the keys.
        if (CDockFloat* bar = frame->DockingBar(CMainFrame::Docking::Jog); bar && !bar->IsBarVisible()) bar->ShowBar(true);
        pad->ActivateJog();
    });
    target.On(
        cmd::JogSettings,
        [&app, frame] {
            if (CDlgJog* pad = JogPadOf(app); pad && RunJogSettingsDialog(*pad, frame)) pad->SetJogActive(true);
        },
        [frame](CommandUi& ui) { ui.enabled = frame->SecurityAllows(cmd::JogSettings); });
    InstallOperatingWizards(app);
    frame->Commands().UpdateAll();
}

CDlgJog* JogPadOf(CWKAV32App& app)
{
    CMainFrame* frame = app.MainFrame();
    auto* bar = frame ? qobject_cast<CJogBar*>(frame->DockingBar(CMainFrame::Docking::Jog)) : nullptr;
    return bar ? bar->Pad() : nullptr;
}

CDlgPanel* PanelOf(CWKAV32App& app)
{
    CMainFrame* frame = app.MainFrame();
    auto* bar = frame ? qobject_cast<CPanelBar*>(frame->DockingBar(CMainFrame::Docking::Panel)) : nullptr;
    return bar ? bar->Panel() : nullptr;
}

CWndIoBar* InputsBarOf(CWKAV32App& app)
{
    // Both I/O bars share one class, so the Qt object name alone tells Inputs from Outputs.
    return app.MainFrame() ? app.MainFrame()->findChild<CWndIoBar*>("59399") : nullptr;
}

CWndIoBar* OutputsBarOf(CWKAV32App& app)
{
    return app.MainFrame() ? app.MainFrame()->findChild<CWndIoBar*>("59398") : nullptr;
}
