#pragma once
// The set-up dialogs join the control programs' main window: RegisterSetupDialogs (in main(), before the
// application starts) makes InitInstance install, on every main window, the commands that open them with their
// enable rules, and the tool changer's dialogs as the answers of the program's operator.
//
//   Set/Check &Home (Ctrl+H)   CDlgRefPt: set home (the reference-point wizard), move home ("G27", homed only),
//                              use the current reference point (after string 2264)
//   Set &Position              CDlgSetPosition, after ConfirmAtcUnconfigured
//   &Zero Position             string 2501 (unless the preference suppresses it), ConfirmAtcUnconfigured, zero
//   &Go To Position (F8)       CDlgGoto, always enabled
//   &Backlash                  CDlgSetBacklash, after string 2107 when homed
//   Setup &Library (Ctrl+T)    ToolLibraryCommand, then the 3D tool model is built again
//   &Select Tool               SelectToolCommand
//                              (the lathes: their own library's, dialogs/commands/LatheToolCommands.h)
// and the tool changer's commands (dialogs/commands/ToolChangerCommands.h). Every command but Go To Position follows the
// idle rule: no program runs or verifies, the command-security table allows it and no wizard is open.

class CWKAV32App;

void RegisterSetupDialogs();
void InstallSetupDialogs(CWKAV32App& app);

// Starts the reference-point wizard (the operating dialogs install it). Without one, "Set &Home" runs the
// machine's reference return ("G28"), which homes it.
void SetReferenceWizard(void (*start)(CWKAV32App& app));
