#pragma once
// The Tools menu's commands of the lathe programs, over their tool library (lathe/LatheTools.h):
//   LatheToolLibraryCommand  "Setup &Library...": the library's editor (CDlgLatheTools) with the position of the
//                            tool's tip as the program sees it; afterwards the current tool and the turret's
//                            stations are checked against the library, the offsets applied and the 3D tool
//                            models built again. 1 unless the editor was cancelled.
//   LatheSelectToolCommand   "&Select Tool...": CDlgSelTool over the lathe library. Without a turret the chosen
//                            tool becomes the current one (offsets, 3D tool); with the turret only the current
//                            tool is accepted, another leads to "Configure Turret". "&Insert Tool" runs
//                            "M06 T%d". 1 when acted on.
//   ChooseLatheTool          the Select Tool dialog alone: the button pressed and the tool chosen.
// InstallLatheToolCommands makes the dialogs the library's editor and the lathe command table's tool chooser
// (the commands themselves and their idle rule are that table's, in LatheCommands).

class CWKAV32App;
struct LatheToolChoice;
class QWidget;
struct MachineContext;

void InstallLatheToolCommands(CWKAV32App& app);
int LatheToolLibraryCommand(MachineContext* context, QWidget* owner);
int LatheSelectToolCommand(MachineContext* context, QWidget* parent);
LatheToolChoice ChooseLatheTool(MachineContext* context, QWidget* parent);

inline constexpr const char* kUseConfigureTurret =
    "You must use the Configure ATC dialog box to select another tool.\n\nWould you like to open the Configure ATC "
    "dialog box now?";
