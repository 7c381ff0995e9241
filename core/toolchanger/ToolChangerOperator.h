#pragma once
// The tool changer's questions to the operator: the homed check, "Configure ATC", the station table checked
// against the tool library, the reference tool inserted or removed by hand, and the waits for air pressure
// or a stopped spindle. The dialogs go through the operator (core/base/IOperator.h): the shell shows them, tests
// script them.
//
// PromptReferenceToolChange is asked from the run thread (the reference-tool step of a tool change); it
// waits for the operator's answer and touches only the stop code, the drives and the board. The others run
// on the user-interface thread.

struct AtcState;
struct MachineContext;

// 1 when the machine is homed; else the box "The Machine must be homed first." and 0.
int RequireMachineHomed(MachineContext* context);
// "Configure ATC" on the machine's tool changer: 1 on OK (station tools, spindle station, current tool and
// verified stored), 0 on Cancel (nothing changes). With an empty spindle no station counts as in use.
int RunConfigureAtcDialog();
// stationTool[station] = tool, and the main window is told (1235).
void SetStationTool(AtcState* state, int station, int tool);
// The two reference-tool dialogs around the drawbar (clamped for insert, released for remove): 1 when the
// operator went through both; otherwise stop code 2 and 0.
int PromptReferenceToolChange(MachineContext* context, int insert);
// Clears station entries the tool library no longer allows there; 1 when everything matched.
int ValidateAtcStations(MachineContext* context);
// "Waiting..." until the air pressure is OK (mode 0) or the spindle stopped (mode 1): 1 when it came,
// 0 when the operator stopped waiting.
int WaitForAtcCondition(AtcState* state, const char* text, int mode);
// Runs "M6T<tool>" (UnloadSpindleTool: "M6T0") as a one-line program; the result of the run.
int RunToolChangeLine(AtcState* state, int tool);
int UnloadSpindleTool(AtcState* state);

// The 3D cell's tool models, through the cell scene's own routines: placed for the stations and the spindle
// (after "Configure ATC"), or built again from the tool library and the current tool (after the library or a
// station's tool changed). None installed: nothing happens.
void SetPlaceToolModels(void (*place)(MachineContext* context));
void SetBuildToolModel(void (*build)(MachineContext* context));
void PlaceToolModels(MachineContext* context);
void BuildToolModel(MachineContext* context);
