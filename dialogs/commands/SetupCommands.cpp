/*
 * Connects homing, positioning, backlash and tool library commands to the main window, and hands
 * the tool changer's dialogs to the program's operator. Registration queues this installer ahead
 * of the one for the operating bars. The handlers share a shape: fetch the context, ask what must
 * be confirmed, then open the dialog or act. Set Home depends on a replaceable wizard starter kept
 * in one atomic pointer, which the operating wizards set later.
 */
#include "dialogs/commands/SetupCommands.h"

#include <atomic>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/machine/CToolLibrary.h"
#include "core/toolchanger/ToolChangerOperator.h"
#include "dialogs/commands/LatheToolCommands.h"
#include "dialogs/commands/OperatingCommands.h"
#include "dialogs/commands/ToolChangerCommands.h"
#include "dialogs/commands/ToolLibraryCommands.h"
#include "dialogs/setup/CDlgGoto.h"
#include "dialogs/setup/CDlgRefPt.h"
#include "dialogs/setup/CDlgSetBacklash.h"
#include "dialogs/setup/CDlgSetValue.h"
#include "dialogs/tools/ToolChangerRoutines.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/FrameExtensions.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/base/ShellStrings.h"

namespace {

// While this is null, Set Home runs the machine's reference return instead of a wizard.
std::atomic<void (*)(CWKAV32App&)> g_referenceWizard{nullptr};

MachineContext* ContextOf(CWKAV32App& app)
{
    return app.Control() ? app.Control()->Context() : nullptr;
}

int AskYesNo(std::uint32_t text, MsgIcon icon = MsgIcon::Question)
{
    return ::Operator().MessageBox({StdStr(text), {}, MsgButtons::YesNo, icon, 1});
}

void SetCheckHome(CWKAV32App& app, CMainFrame* frame)
{
    MachineContext* context = ContextOf(app);
    if (!context) return;
    // The dialog is told whether the machine is homed at the moment it opens.
    CDlgRefPt dialog((context->flags.load() & kFlagHomed) != 0, frame);
    if (dialog.exec() != QDialog::Accepted) return;
    switch (dialog.Action()) {
    case CDlgRefPt::kSetHome:
        if (auto start = g_referenceWizard.load()) {
            // The flags go up before the wizard starts, so whatever asks for them, such as the
            // reference wizard query, sees it as open from its first step. The plain reference
            // return below raises neither.
            app.SetAppFlags(kAppWizardOpen | kAppRefWizardOpen);
            start(app);
        } else {
            RunReferenceCommand(context, 1, 0);
        }
        break;
    case CDlgRefPt::kMoveHome: RunReferenceCommand(context, 0, 0); break;
    case CDlgRefPt::kUseCurrent:
        // This choice moves nothing: it declares the present reference point valid, so the
        // operator has to confirm it first.
        if (AskYesNo(2264, MsgIcon::Warning) == AnswerYes) SetHomed(context, 1);
        break;
    default: break;
    }
}

void ZeroPosition(CWKAV32App& app)
{
    MachineContext* context = ContextOf(app);
    if (!context) return;
    // When the lowest bit of flags2 is set the question is skipped, but the tool changer's
    // confirmation below is still asked. A refusal of either leaves the position untouched.
    if (!(context->flags2.load() & 0x1) && AskYesNo(2501) != AnswerYes) return;
    if (!ConfirmAtcUnconfigured(context)) return;
    // The beep says it is done: only when it is.
    if (app.Control()->ZeroAllAxes())
        ::Operator().Beep();
    else
        ::Operator().MessageBox({"The machine's position could not be read: the position was not set to zero.", {},
                                 MsgButtons::Ok, MsgIcon::Error, 0});
}

}  // namespace

void SetReferenceWizard(void (*start)(CWKAV32App& app))
{
    g_referenceWizard.store(start);
}

void RegisterSetupDialogs()
{
    RegisterFrameExtension(InstallSetupDialogs);
    RegisterOperatingBars();
}

void InstallSetupDialogs(CWKAV32App& app)
{
    CMainFrame* frame = app.MainFrame();
    if (!frame) return;
    // The tool changer's dialogs need the shell's operator to answer through; without one the menu
    // commands are still installed.
    if (ShellOperator* op = app.Operator()) InstallAtcDialogs(*op);
    CommandTarget& target = frame->FrameTarget();
    const auto idle = [frame](int id) { return [frame, id](CommandUi& ui) { ui.enabled = frame->IdleRule(id); }; };

    target.On(cmd::SetCheckHome, [&app, frame] { SetCheckHome(app, frame); }, idle(cmd::SetCheckHome));
    target.On(cmd::SetPosition,
              [&app, frame] {
                  MachineContext* context = ContextOf(app);
                  if (context && ConfirmAtcUnconfigured(context)) CDlgSetPosition::RunDialog(context, frame);
              },
              idle(cmd::SetPosition));
    target.On(cmd::ZeroPosition, [&app] { ZeroPosition(app); }, idle(cmd::ZeroPosition));
    // The empty rule leaves the command's state as it comes, so this dialog does not wait for the
    // idle rule. The null argument means that no target position is handed over.
    target.On(cmd::GoToPosition, [&app, frame] { CDlgGoto::RunDialog(ContextOf(app), nullptr, frame); },
              [](CommandUi&) {});
    target.On(cmd::Backlash,
              [&app, frame] {
                  MachineContext* context = ContextOf(app);
                  if (!context) return;
                  // Only a homed machine gets the question; otherwise the dialog opens directly.
                  if ((context->flags.load() & kFlagHomed) && AskYesNo(2107) != AnswerYes) return;
                  CDlgSetBacklash::RunDialog(context, frame);
              },
              idle(cmd::Backlash));
    if (!app.Build().lathe) {
        target.On(cmd::ToolLibrary,
                  [&app, frame] {
                      if (!app.ToolLibrary()) return;
                      MachineContext* context = ContextOf(app);
                      // The 3D tool model is rebuilt only when the library command reports a
                      // nonzero result.
                      if (ToolLibraryCommand(context, *app.ToolLibrary(), app.ProgramIniPath(), frame))
                          BuildToolModel(context);
                  },
                  idle(cmd::ToolLibrary));
        target.On(cmd::SelectTool,
                  [&app, frame] {
                      if (app.ToolLibrary()) SelectToolCommand(ContextOf(app), *app.ToolLibrary(), frame);
                  },
                  idle(cmd::SelectTool));
    } else {
        // Lathe programs hand their dialogs to the lathe command table instead, so the two mill
        // commands above are not bound for them.
        InstallLatheToolCommands(app);
    }
    InstallToolChangerCommands(app);
    frame->Commands().UpdateAll();
}
