#include "dialogs/commands/LatheToolCommands.h"

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "dialogs/tools/CDlgLatheTools.h"
#include "dialogs/tools/CDlgSelTool.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/LatheTools.h"
#include "lathe/Turret.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandIds.h"
#include "shell/displays/CMachineInfoView.h"

namespace {

MachineContext* LatheContextOf(CWKAV32App& app)
{
    return app.Control() ? app.Control()->Context() : nullptr;
}

}  // namespace

void InstallLatheToolCommands(CWKAV32App& app)
{
    CMainFrame* frame = app.MainFrame();
    CTToolLibrary* library = GetLatheToolLibrary();
    if (!frame) return;
    if (library && library->HasLibrary()) {
        // The library's editor is this dialog, over the machine the application runs.
        library->Server()->SetEditor([&app](int, void* owner, double position0, double position1, bool inch) {
            return RunLatheToolEditor(*GetLatheToolLibrary()->Server(), LatheContextOf(app), static_cast<QWidget*>(owner),
                                      position0, position1, inch);
        });
    }
    CommandTarget& target = frame->FrameTarget();
    const auto idle = [frame](int id) { return [frame, id](CommandUi& ui) { ui.enabled = frame->IdleRule(id); }; };
    target.On(cmd::ToolLibrary,
              [&app, frame] {
                  MachineContext* context = LatheContextOf(app);
                  if (!LatheToolLibraryCommand(context, frame) || !context) return;
                  // Machine Info's TRC or TSC follows an edit of the tool in use.
                  if (CMachineInfoView* info = frame->MachineInfo()) info->OnTool(context->currentTool.load());
              },
              idle(cmd::ToolLibrary));
    target.On(cmd::SelectTool, [&app, frame] { LatheSelectToolCommand(LatheContextOf(app), frame); },
              idle(cmd::SelectTool));
}

int LatheToolLibraryCommand(MachineContext* context, QWidget* owner)
{
    return EditLatheToolLibrary(context, owner).cancelled ? 0 : 1;
}

int LatheSelectToolCommand(MachineContext* context, QWidget* parent)
{
    CTToolLibrary* library = GetLatheToolLibrary();
    if (!context || !library || !library->HasLibrary()) return 0;
    CDlgSelTool dialog(*library, context->currentTool.load(), context->units.load() == 1, parent);
    const int answer = dialog.exec();
    const int tool = dialog.Tool();
    if (answer == CDlgSelTool::kSelectTool) {
        if (IsTurretEnabled() && context->turret) {
            // The turret decides which tool is at the cutting position: the operator configures its stations.
            if (tool == context->currentTool.load()) return 1;
            if (::Operator().MessageBox({kUseConfigureTurret, {}, MsgButtons::YesNo, MsgIcon::Question, 1}) != AnswerYes)
                return 0;
            return RunConfigureTurretDialog();
        }
        return SelectLatheToolForUse(context, tool) ? 1 : 0;
    }
    if (answer == CDlgSelTool::kInsertTool) {
        RunLineList(context, {"M06 T" + std::to_string(tool)}, false);
        return 1;
    }
    return 0;
}
