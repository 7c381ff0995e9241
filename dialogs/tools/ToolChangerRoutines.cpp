/*
 * Opens the tool changer's modal dialogs and turns their outcomes into the codes and data its
 * callers work with. InstallAtcDialogs registers the first two functions with the operator as
 * callbacks; the station choice and the warning stand on their own. A configuration or a station's
 * tool is written only after its dialog was accepted, so Cancel leaves both as they were.
 */
#include "dialogs/tools/ToolChangerRoutines.h"

#include <QApplication>
#include <memory>

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/machine/CToolLibrary.h"
#include "core/toolchanger/AtcState.h"
#include "core/toolchanger/ToolChanger.h"
#include "core/toolchanger/ToolChangerOperator.h"
#include "dialogs/tools/CATCWizAction.h"
#include "dialogs/tools/CDlgATCCfg.h"
#include "dialogs/tools/CDlgATCStationTool.h"
#include "dialogs/tools/CDlgATCWait.h"
#include "lathe/Turret.h"
#include "lathe/TurretState.h"
#include "shell/app/ShellOperator.h"

namespace {

// An open modal dialog comes first, so a new dialog stacks above it instead of behind. With no
// active window the result is null and the dialog has no parent.
QWidget* DialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

}  // namespace

int ShowAtcDialog(const AtcDialogRequest& request, ShellOperator* stopSource)
{
    std::unique_ptr<QDialog> dialog;
    // This holds the exec result that means "go on". The waiting dialog ends with a code of its
    // own, the other two with Accepted; every other result counts as Cancel.
    int go = QDialog::Accepted;
    switch (request.kind) {
    case AtcDialogKind::Wait:
        dialog = std::make_unique<CDlgATCWait>(QString::fromStdString(request.text), request.poll, DialogParent());
        go = CDlgATCWait::kConditionCame;
        break;
    case AtcDialogKind::ReferenceAction: dialog = std::make_unique<CATCWizAction>(request, DialogParent()); break;
    case AtcDialogKind::ReferenceContinue: dialog = std::make_unique<CATCWizContinue>(request, DialogParent()); break;
    }
    // A kind outside the three cases makes no dialog and is answered as Cancel.
    if (!dialog) return AtcDialogCancel;
    // The dialog is the receiver, so the connection ends when it is destroyed on return.
    if (stopSource) QObject::connect(stopSource, &ShellOperator::stopRequested, dialog.get(), &QDialog::reject);
    return dialog->exec() == go ? AtcDialogContinue : AtcDialogCancel;
}

bool ShowAtcConfiguration(AtcConfiguration& configuration)
{
    CDlgATCCfg dialog(GetActiveToolLibrary(), configuration, DialogParent());
    if (dialog.exec() != QDialog::Accepted) return false;
    configuration = dialog.Configuration();
    return true;
}

void InstallAtcDialogs(ShellOperator& op)
{
    // The callback holds the operator by reference, so the operator must live as long as the
    // callback can be called.
    op.SetAtcDialogs([&op](const AtcDialogRequest& request) { return ShowAtcDialog(request, &op); },
                     ShowAtcConfiguration);
}

int SelectStationTool(AtcState* state, int station, int tool)
{
    // The station indexes an array below, so it is checked first; a bad one returns 0, just like
    // Cancel.
    if (!state || !IsAtcStation(station)) return 0;
    CDlgATCStationTool dialog(GetActiveToolLibrary(), station, tool, DialogParent());
    if (dialog.exec() != QDialog::Accepted) return 0;
    // The tool is stored before the rebuild, which then runs with the new choice in place.
    state->stationTool[static_cast<std::size_t>(station)].store(dialog.Tool());
    BuildToolModel(GetMachineContext());
    return 1;
}

int ConfirmAtcUnconfigured(MachineContext* context)
{
    if (!context) return 1;
    const char* changer = nullptr;
    // A lathe asks only with its turret enabled, as a mill only with its tool changer active.
    if (context->turret) {
        if (!IsTurretEnabled() || context->turret->verified.load()) return 1;
        changer = "Turret";
    } else {
        if (!context->toolChanger || !IsAtcActive() || context->toolChanger->verified.load()) return 1;
        changer = "ATC";
    }
    MessageBoxRequest ask{std::string("Warning: You haven't configured the ") + changer +
                              " yet.\nThe result of this action depends on knowing which tool is selected.\nDo you "
                              "want to perform this action anyway?",
                          {}, MsgButtons::YesNo, MsgIcon::Warning, 1};
    // Only Yes goes on; any other answer stops the action.
    return ::Operator().MessageBox(ask) == AnswerYes ? 1 : 0;
}
