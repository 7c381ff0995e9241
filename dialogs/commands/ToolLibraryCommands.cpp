/*
 * Opens the two tool dialogs and carries their answers into the library, the tool file and the
 * machine context. Both commands act on the context's current tool and call ApplyActiveOffsets
 * once it may have changed, so the offsets follow the tool. While a tool changer is active, a
 * selection does not set the current tool directly but leads to Configure ATC.
 */
#include "dialogs/commands/ToolLibraryCommands.h"

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/machine/CToolLibrary.h"
#include "core/run/RunControl.h"
#include "core/toolchanger/ToolChanger.h"
#include "core/toolchanger/ToolChangerOperator.h"
#include "dialogs/tools/CDlgSelTool.h"
#include "dialogs/tools/CDlgTools.h"

namespace {

// The context is tested before its tool changer, so a null context simply counts as no active
// changer.
bool ToolChangerActive(MachineContext* context)
{
    return context && context->toolChanger && IsAtcActive();
}

}  // namespace

int ToolLibraryCommand(MachineContext* context, CToolLibrary& library, const std::filesystem::path& toolFile,
                       QWidget* parent)
{
    CDlgTools dialog(context, library, parent);
    if (dialog.exec() != QDialog::Accepted) return 0;
    library = dialog.Library();
    library.UpdateShaftHeight();
    // A failed save does not undo the OK: the library in memory keeps the changes, the steps below
    // still run and the result is still 1.
    if (!SaveToolLibrary(&library, toolFile))
        ::Operator().MessageBox({"The tool library could not be written to " + toolFile.string() +
                                     ".\nYour changes are kept until the program ends; check the folder's permissions.",
                                 {}, MsgButtons::Ok, MsgIcon::Error, 0});
    if (!context) return 1;
    // Read before the checks, so the comparison at the end notices a change made by the reset to 0
    // as well as one made while the stations are validated.
    const int before = context->currentTool.load();
    if (!IsToolDefined(before)) context->currentTool.store(0);
    if (ToolChangerActive(context)) ValidateAtcStations(context);
    // Comes after both checks because either may have replaced the current tool.
    ApplyActiveOffsets(context);
    if (context->currentTool.load() != before)
        ::Operator().MessageBox(
            {"The current tool has changed.  This is either because you have made the tool UNDEFINED,\nor, if using "
             "an ATC, you have changed the tool's station.\n\nYou should use the 'Select Tool' or 'Configure ATC' "
             "command to indicate which tool is now current.",
             {}, MsgButtons::Ok, MsgIcon::Warning, 0});
    return 1;
}

int SelectToolCommand(MachineContext* context, const CToolLibrary& library, QWidget* parent)
{
    if (!context) return 0;
    CDlgSelTool dialog(library, context->currentTool.load(), context->units.load() == 1, parent);
    const int answer = dialog.exec();
    const int tool = dialog.Tool();
    if (answer == CDlgSelTool::kSelectTool) {
        if (ToolChangerActive(context)) {
            // Choosing the tool that is already current needs no dialog and counts as acted on.
            if (tool == context->currentTool.load()) return 1;
            MessageBoxRequest ask{"You must use the Configure ATC dialog box to select another tool.\n\nWould you like "
                                  "to open the Configure ATC dialog box now?",
                                  {}, MsgButtons::YesNo, MsgIcon::Question, 1};
            if (::Operator().MessageBox(ask) != AnswerYes) return 0;
            return RunConfigureAtcDialog();
        }
        context->currentTool.store(tool);
        ApplyActiveOffsets(context);
        BuildToolModel(context);
        return 1;
    }
    if (answer == CDlgSelTool::kInsertTool) {
        // Only hands over the line, for example "M06 T5" for tool 5; the current tool is not
        // stored here.
        RunLineList(context, {"M06 T" + std::to_string(tool)}, false);
        return 1;
    }
    return 0;
}
