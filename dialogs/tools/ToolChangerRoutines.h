#pragma once
// The operator's side of the tool changer that lives with the windows:
//   - the questions the core asks through the program's operator (core/base/IOperator.h) answered with the
//     dialogs ("Waiting...", the two reference-tool dialogs, "Configure ATC"), installed with
//     InstallAtcDialogs on the program's ShellOperator;
//   - SelectStationTool, the station's tool chosen by the operator (the station buttons);
//   - ConfirmAtcUnconfigured, asked before an action that depends on knowing which tool is in the spindle.
// All run on the user-interface thread (the operator carries a question asked on the run thread there).

struct AtcDialogRequest;
struct AtcConfiguration;
struct AtcState;
struct MachineContext;
class ShellOperator;

// The tool changer's dialogs modally: the request's kind picks CDlgATCWait, CATCWizAction or CATCWizContinue.
// AtcDialogContinue or AtcDialogCancel. The operator's keyboard Stop (Ctrl+Space, from stopSource) cancels the
// dialog: a run that was stopped must not go on through it.
int ShowAtcDialog(const AtcDialogRequest& request, ShellOperator* stopSource = nullptr);
// CDlgATCCfg over the configuration; true on OK with the operator's choice written into it.
bool ShowAtcConfiguration(AtcConfiguration& configuration);
void InstallAtcDialogs(ShellOperator& op);

// CDlgATCStationTool for the station (0..3) with the tool preselected; OK stores the chosen tool in the
// station and the 3D tool models are built again. 1 on OK, 0 on Cancel.
int SelectStationTool(AtcState* state, int station, int tool);

// 1 when there is no tool changer (or turret), or its stations were confirmed, or the operator goes on
// anyway after the warning; 0 otherwise.
int ConfirmAtcUnconfigured(MachineContext* context);
