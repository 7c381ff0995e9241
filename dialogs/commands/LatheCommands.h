#pragma once
// The lathes' commands of the main window (Zorlathe and Kavlathe), over the shared ones:
//   Tools     "Setup &Library..." (the lathe tool library's editor, then the current tool and the turret's
//             stations checked against it), "&Select Tool..." (with the turret only the current tool, the others
//             through Configure Turret; "&Insert Tool" runs "M06 T%d"), and the turret: "&Configure Turret...",
//             "Operate &Turret...", "Station &1" to "Station &8" (the station's tool inserted) and its bar
//   Setup     "S&etup Tool Turret..." (the program restarts when the turret is switched), the lathe's coordinate
//             systems (Z and X), its spindle (the Kavlathe's gear range under the stepper controller), "&ACC..."
//             and "&Tailstock..." (offered once the lathe's cell brings their dialogs)
//   update    Soft Limits, Save and Restore Settings and Select Tool only while idle; the drawbar, Set Axis To Zero
//             and the tool wizard never (a lathe has none)
// and message 1235: the turret bar's station buttons show their tools' pictures.
//
//   RegisterLatheCommands();   // in main(), after the shared dialogs' registrations

#include <functional>

class CMainFrame;
class CWKAV32App;
class QWidget;
struct MachineContext;

void RegisterLatheCommands();
void InstallLatheCommands(CWKAV32App& app);

// What the operator chose in the lathe's "Select Tool For Use" dialog.
struct LatheToolChoice {
    enum Button { Cancel, Select, Insert };
    Button button = Cancel;
    int tool = 0;
};
// The dialog behind "&Select Tool..." (the lathe tool library's own); until one is set the command is not offered.
using LatheToolChooser = std::function<LatheToolChoice(MachineContext* context, QWidget* parent)>;
void SetLatheToolChooser(LatheToolChooser chooser);

// The station command of station 0..7: a station without a tool asks for it first; a tool that is not the current
// one is inserted ("M6T%d") once the operator agrees; the current one's station does nothing. 1 when the change
// started.
int LatheStationCommand(MachineContext* context, int station);
// The choice of "Select Tool For Use" carried out: Select makes the tool current (with the turret only the current
// tool; another one offers Configure Turret), Insert runs "M06 T%d". 1 when acted on.
int ApplyLatheToolChoice(MachineContext* context, const LatheToolChoice& choice);
// "Setup &Library...": the editor, the checks after it, the station pictures and the 3D tool models. 1 unless
// the editor was cancelled.
int LatheLibraryCommand(MachineContext* context, QWidget* parent);
// The turret bar's station buttons from the stations' tools (message 1235).
void RefreshTurretBar(CMainFrame& frame);
