// How the machine context is set up and shut down: the controller factory and the named extension
// points through which the layers that join the context (configuration reader, interpreter, pools,
// tool library, tool changer, program text, extension modules, displays) take part.
//
// A null extension point is skipped (or gives the documented default), so the context runs with only
// the layers that are linked in; each layer fills its points when it registers.
#pragma once

#include <cstdint>

struct MachineContext;
struct AxisVector;
struct InterpreterState;

// A controller the context can be set up with. setUp fills context->hooks (and its own card record);
// secondSetUp runs once the machine description is read (code table, I/O map, capacities, threads).
struct ControllerDriver {
    const char* name = "";
    uint8_t typeByte = 0;  // 1 stepper card, 3 test controller
    int (*setUp)(MachineContext*) = nullptr;
    int (*secondSetUp)(MachineContext*) = nullptr;
};

inline constexpr int kControllerTest = 0;     // simulation
inline constexpr int kControllerStepper = 1;  // the motion card

// Registers the driver used by InitMachineContext for a type (0 test, 1 stepper). Null unregisters.
void RegisterController(int type, const ControllerDriver* driver);
const ControllerDriver* FindController(int type);

struct ContextExtensions {
    // Configuration reader: the machine description and the settings written back.
    int (*readMachineDescription)(MachineContext*) = nullptr;
    int (*writeMachineSettings)(MachineContext*) = nullptr;
    // Interpreter: created after the description, freed last; takes the machine position.
    int (*createInterpreter)(MachineContext*) = nullptr;
    void (*freeInterpreter)(MachineContext*) = nullptr;
    int (*setInterpreterPosition)(MachineContext*, const AxisVector&) = nullptr;
    // Motion node pool and block pool.
    int (*createMotionPool)(MachineContext*) = nullptr;
    void (*freeMotionPool)(MachineContext*) = nullptr;
    void (*freeBlockPool)(MachineContext*) = nullptr;
    // Tool changer: its options, then its set-up on the "ATCPort" (0..3); its run check.
    int (*readToolChangerOptions)(MachineContext*) = nullptr;
    int (*setUpToolChanger)(MachineContext*, int port) = nullptr;
    void (*suppressToolChangerCheck)(MachineContext*, int on) = nullptr;
    int (*checkToolChanger)(MachineContext*) = nullptr;
    // Program text of the run (and the spare one of line lists).
    int (*createProgramText)(MachineContext*) = nullptr;
    void (*freeProgramText)(MachineContext*) = nullptr;
    int (*attachDocument)(MachineContext*, void* document) = nullptr;
    // Extension modules.
    int (*loadExtensionModules)(MachineContext*) = nullptr;
    void (*unloadExtensionModules)(MachineContext*) = nullptr;
    // Run control: a list of NC lines run through the engine ("G28", "G27", ...).
    int (*runLineList)(MachineContext*, const char* lines) = nullptr;
    // Information displays told of a units change.
    void (*unitsChanged)(MachineContext*, int metric) = nullptr;
    // Application state: shutting down (connection checks fail at once).
    int (*isShuttingDown)() = nullptr;
    // Tool data until the tool library answers for itself.
    int (*isToolDefined)(int n) = nullptr;
    int (*toolStation)(int n) = nullptr;
    double (*toolHeight)(int n) = nullptr;
    double (*toolDiameter)(int n) = nullptr;
    double (*toolDiameterOffset)(int n) = nullptr;
    int (*toolType)(int n) = nullptr;
    int (*toolCount)() = nullptr;
    int (*stationTool)(int station) = nullptr;
    void (*setStationTool)(int station, int tool) = nullptr;
    // A tool's offset vector, one value per axis (null: the mills' length offset on Z, GetToolLengthOffset).
    void (*toolOffsetVector)(int n, double* out) = nullptr;
    // The interpreter's tool tables, length offset and its mode at a run start (null: the mills' reset, which
    // fills them from the tool data above, on Z).
    void (*resetToolTables)(InterpreterState* state, MachineContext* context) = nullptr;
    // Program build: 4 axes on the mills and the router, 2 on the lathes; stations kept by CControl; the axis
    // letters where "Axis%d"/"ID" names none, and the homing order where "Homing"/"Order" gives none.
    int maxAxes = 4;
    int toolStations = 4;
    const char* axisLetters = nullptr;   // null: 'X' + axis
    const char* homingOrder = "2 0 1 3";
};

// The one set of extension points of the process.
ContextExtensions& GetContextExtensions();
