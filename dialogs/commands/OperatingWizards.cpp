#include "dialogs/commands/OperatingWizards.h"

#include "core/controllers/StepperController.h"
#include "dialogs/commands/SetupCommands.h"
#include "dialogs/wizards/CWizardRefPt.h"
#include "dialogs/wizards/CWizardTool.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandIds.h"

void InstallOperatingWizards(CWKAV32App& app)
{
    CMainFrame* frame = app.MainFrame();
    if (!frame) return;
    // The other programs set their home by the reference return.
    const ProgramId program = app.Build().id;
    SetReferenceWizard(program == ProgramId::Zormill || program == ProgramId::Zorlathe ? StartReferenceWizard : nullptr);
    // A stepper machine jogs no faster than its first homing feed while the operator finds the reference point.
    SetReferenceWizardQuery([]() -> int {
        const CWKAV32App* current = CWKAV32App::Instance();
        return current && (current->AppFlags() & kAppRefWizardOpen) ? 1 : 0;
    });
    if (!app.ToolLibrary()) return;
    frame->FrameTarget().On(cmd::ToolWizard, [&app] { StartToolWizard(app); },
                            [frame](CommandUi& ui) { ui.enabled = frame->IdleRule(cmd::ToolWizard); });
}
