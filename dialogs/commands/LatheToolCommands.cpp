/*
 * Puts the lathe tool library's dialogs behind the main window's commands. Installation gives the
 * library's server an editor callback and the lathe command table a tool chooser, so both dialogs
 * are reached through those hooks and no menu handler is added here. The chooser only reports a
 * button and a tool number; acting on them is left to ApplyLatheToolChoice.
 */
#include "dialogs/commands/LatheToolCommands.h"

#include "dialogs/commands/LatheCommands.h"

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

MachineContext* LibraryContextOf(CWKAV32App& app)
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
            // The control's context is looked up each time the editor opens, not when it is
            // installed. The application is captured by reference, so it must outlive this
            // callback.
            return RunLatheToolEditor(*GetLatheToolLibrary()->Server(), LibraryContextOf(app), static_cast<QWidget*>(owner),
                                      position0, position1, inch);
        });
    }
    // The menu entries themselves are the lathe command table's (LatheCommands): this library offers its dialog
    // as the table's tool chooser.
    SetLatheToolChooser(ChooseLatheTool);
}

int LatheToolLibraryCommand(MachineContext* context, QWidget* owner)
{
    return EditLatheToolLibrary(context, owner).cancelled ? 0 : 1;
}

LatheToolChoice ChooseLatheTool(MachineContext* context, QWidget* parent)
{
    LatheToolChoice choice;
    CTToolLibrary* library = GetLatheToolLibrary();
    if (!context || !library || !library->HasLibrary()) return choice;
    CDlgSelTool dialog(*library, context->currentTool.load(), context->units.load() == 1, parent);
    const int answer = dialog.exec();
    // The tool is read whatever the answer was. An answer that matches neither button leaves
    // Cancel in place, so callers must look at the button before they use the tool.
    choice.tool = dialog.Tool();
    if (answer == CDlgSelTool::kSelectTool) choice.button = LatheToolChoice::Select;
    if (answer == CDlgSelTool::kInsertTool) choice.button = LatheToolChoice::Insert;
    return choice;
}

int LatheSelectToolCommand(MachineContext* context, QWidget* parent)
{
    return ApplyLatheToolChoice(context, ChooseLatheTool(context, parent));
}
