/*
 * Takes a machine context from empty to ready to run, and back again. InitMachineContext looks up
 * a registered driver, has the machine description read, then lets the other layers join through
 * the extension points, in an order where later steps use what earlier ones stored.
 * ShutdownMachineContext halts the machine, saves the settings and has the parts freed. The tool
 * queries go through the same extension points and give a default while a point is null. Drivers
 * and extension points are shared by the whole process, so they must be registered before set-up
 * starts.
 */
#include "core/context/MachineContextSetup.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>
#include <sstream>

#include "core/base/SupportRoutines.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineSettingsReader.h"
#include "core/context/PositionServer.h"

namespace {

// Covers the slots of the table, not the drivers: those are held by pointer and must stay alive
// while registered.
std::mutex g_driversLock;
std::array<const ControllerDriver*, 2> g_drivers{};

ContextExtensions g_extensions;

constexpr int kLengthRegisters = 200;

// Options of the program's command line as kept at start-up.
bool HasStoredOption(const char* name) {
    const std::vector<std::string> arguments = GetArgs();
    return FindCommandOption(arguments, name, nullptr);
}

// The settings every context needs, with their defaults, until a configuration reader takes over the
// whole description.
void ReadBaseDescription(MachineContext* c) {
    const char* s = "Settings";
    c->description = ReadSettingString(c, s, "Desc", "");
    c->spindleSection = ReadSettingString(c, s, "SpindleType", "Spindle");
    // Clamped before the cast, so a negative or huge stored count cannot wrap in the uint8_t. The
    // axis loop below and the axis letters rely on this range.
    c->axisCount = static_cast<uint8_t>(std::clamp(ReadSettingInt(c, s, "NumAxes", 3), 1, MaxAxes()));
    c->capabilities = static_cast<uint32_t>(ReadSettingInt(c, s, "Capabilities", 3));
    // Bits outside kSavedFlagsMask are dropped, so a stored value cannot switch them on at set-up.
    const uint32_t saved = static_cast<uint32_t>(ReadSettingInt(c, s, "Flags", kDefaultFlags));
    c->flags.store(saved & kSavedFlagsMask);
    c->extraFlags.store(static_cast<uint32_t>(ReadSettingInt(c, s, "ExtraFlags", 0)));
    c->flags2.store(static_cast<uint32_t>(ReadSettingInt(c, s, "Flags2", 0)));
    c->units.store(ReadSettingInt(c, s, "Units", 0) ? 1 : 0);
    c->ioCapabilities = static_cast<uint8_t>(ReadSettingInt(c, s, "IOCapabilities", 255));
    c->linearFeed = ReadSettingDouble(c, s, "LinearFeed", 10);
    c->rapidFeed = ReadSettingDouble(c, s, "RapidFeed", 80);
    c->maxFeed = ReadSettingDouble(c, s, "MaxFeed", 50);
    c->minFeed = ReadSettingDouble(c, s, "MinFeed", 0.1);
    c->minDist = ReadSettingDouble(c, s, "MinDist", 0.0001);
    c->motionCapacity = ReadSettingInt(c, s, "MaxMovesBuffered", 1);
    c->spindleSpeed = ReadSettingDouble(c, s, "Speed", 0);
    c->maxSpindleSpeed = ReadSettingDouble(c, s, "MaxSpindleSpeed", 5400);
    c->minSpindleSpeed = ReadSettingDouble(c, s, "MinSpindleSpeed", 0);
    c->defaultRunFeed = ReadSettingDouble(c, s, "DefaultRunFeed", 10);
    c->degreesPerUnit = ReadSettingDouble(c, s, "DPI", 50);
    c->cycleDelayMs = ReadSettingInt(c, s, "CycleDelay", 0);
    c->spinUpTimeMs = ReadSettingInt(c, s, "SpinUpTime", 0);
    c->maxArcRadiiDif = ReadSettingDouble(c, s, "MaxArcRadiiDif", 0.002);
    c->m6Retract = {ReadSettingDouble(c, s, "M6RetractDist", 6), ReadSettingDouble(c, s, "M6RetractFeed", 20)};
    c->backlashFeed = ReadSettingDouble(c, s, "BacklashFeed", 10);
    // Zero stands for "not given": a missing key and a stored 0 both end as -1.
    const double lFactor = ReadSettingDouble(c, s, "DefaultLFactor", 0);
    c->defaultLFactor = lFactor == 0 ? -1 : lFactor;
    c->refDelayMs = ReadSettingInt(c, s, "RefptDelay", 3000);
    c->refPointTol = ReadSettingDouble(c, s, "RefPtTol", 0.001);

    // The two arrays run in parallel, and their order fixes the meaning of the homingValues slots;
    // change all three together.
    const char* homingKeys[] = {"FeedIn1", "FeedOut1", "FeedIn2", "FeedOut2", "RetractDist1", "Retract2"};
    const double homingDefaults[] = {25, 20, 0.5, 20, 0.035, 0.05};
    for (int i = 0; i < 6; ++i) c->homingValues[i] = ReadSettingDouble(c, "Homing", homingKeys[i], homingDefaults[i]);

    for (int i = 0; i < c->axisCount; ++i) {
        char section[16];
        std::snprintf(section, sizeof section, "Axis%d", i);
        AxisRecord& axis = c->axes[i];
        const char letter = DefaultAxisLetter(i);
        const std::string id = ReadSettingString(c, section, "ID", std::string(1, letter));
        // The key may be present but empty, which would leave no first character to take.
        axis.letter = static_cast<uint8_t>(id.empty() ? letter : id[0]);
        axis.position.store(ReadSettingDouble(c, section, "Pos", 0));
        axis.stroke = ReadSettingDouble(c, section, "Stroke", 6);
        axis.homeNegDir = ReadSettingInt(c, section, "HomeNegDir", i == 0 ? 1 : 0);
        // The default travel lies on the side away from home. With a stroke of 6, homing negative
        // gives 0 to 6 and homing positive gives -6 to 0.
        axis.softLimitNeg = ReadSettingDouble(c, section, "SoftLimNeg", axis.homeNegDir ? 0 : -axis.stroke);
        axis.softLimitPos = ReadSettingDouble(c, section, "SoftLimPos", axis.homeNegDir ? axis.stroke : 0);
    }

    c->coordSystemCount = std::max(0, ReadSettingInt(c, "CoordSys", "NumCoordSys", 6));
    // One row more than the count, because the systems are numbered from 1. Six systems make seven
    // rows, and row 0 stays all zero.
    c->coordSystems.assign(static_cast<size_t>(c->coordSystemCount) + 1, Vector4{});
    for (int row = 1; row <= c->coordSystemCount; ++row) {
        char key[16];
        std::snprintf(key, sizeof key, "CS%d", row);
        std::istringstream text(ReadSettingString(c, "CoordSys", key, ""));
        for (double& v : c->coordSystems[row]) {
            // Parsing stops at the first thing that is not a number and the rest of the row stays
            // 0: "1.5,2" gives 1.5, 2, 0, 0. Commas or blanks may separate the values.
            if (!(text >> v)) break;
            if (text.peek() == ',') text.get();
        }
    }
    // The upper bound keeps the stored number a valid row of the table sized above; 0 selects the
    // zero row.
    c->currentCoordSystem.store(std::clamp(ReadSettingInt(c, "CoordSys", "Current", 0), 0, c->coordSystemCount));
    c->lengthOffsets.assign(kLengthRegisters, 0.0);
}

}  // namespace

// Types other than 0 and 1 are ignored without notice. A second registration for a type replaces
// the first.
void RegisterController(int type, const ControllerDriver* driver) {
    if (type < 0 || type >= static_cast<int>(g_drivers.size())) return;
    std::lock_guard<std::mutex> guard(g_driversLock);
    g_drivers[type] = driver;
}

// Null means either a type out of range or an empty slot. The pointer is used after the lock is
// released.
const ControllerDriver* FindController(int type) {
    if (type < 0 || type >= static_cast<int>(g_drivers.size())) return nullptr;
    std::lock_guard<std::mutex> guard(g_driversLock);
    return g_drivers[type];
}

ContextExtensions& GetContextExtensions() { return g_extensions; }

// Returns 0 at the first required step that fails and leaves the earlier steps in place. The
// results of the tool changer and extension module calls are not looked at, so those cannot stop
// set-up.
int InitMachineContext(MachineContext* context, int type) {
    ContextExtensions& ext = g_extensions;
    context->Reset();
    SetMachineContext(context);

    const ControllerDriver* driver = FindController(type);
    if (!driver || !driver->setUp) return 0;
    context->controllerType = driver->typeByte;
    if (!driver->setUp(context)) return 0;

    if (ext.readMachineDescription) {
        // A reader replaces ReadBaseDescription altogether, so the axes, coordinate systems and
        // length registers are then its job to fill.
        if (!ext.readMachineDescription(context)) return 0;
    } else {
        ReadBaseDescription(context);
    }

    // Must follow the description, which stores the whole flag word and would overwrite this bit.
    if (HasStoredOption("DS")) SetMachineFlags(context, kFlagNoSpindle, 1);

    if (driver->secondSetUp && !driver->secondSetUp(context)) return 0;

    context->defaultTexts = {"Output", "Input", "ON", "OFF"};

    // Both limits have a floor of 5, whatever the settings hold. They are read before
    // createInterpreter so that it can rely on them.
    context->maxSubs = std::max(5, ReadSettingInt(context, "FlowCtl", "MaxSubs", 20));
    context->maxSubDepth = std::max(5, ReadSettingInt(context, "FlowCtl", "MaxSubDepth", 20));
    context->softLimitTol = ReadSettingDouble(context, "Settings", "SoftLimitTol", 0.001);

    if (ext.createInterpreter && !ext.createInterpreter(context)) return 0;

    // A negative value means no register is active, which sends GetToolLengthOffset to the tool
    // library.
    context->activeLengthRegister.store(-1);
    // Builds a zero-terminated string of the axis letters: three axes X, Y and Z give "XYZ"
    // followed by two zeros.
    for (int i = 0; i < 4; ++i) {
        context->axisLetters[i] = i < context->axisCount ? static_cast<char>(context->axes[i].letter) : 0;
    }
    context->axisLetters[4] = 0;

    // The description may have loaded these bits from the saved flags; they are cleared so that
    // every set-up starts with them off.
    SetMachineFlags(context, kFlagSingleStep | kFlagOptionalSkip | kFlagOptionalStop, 0);

    context->scaleFactors = {1, 1, 1, 1};
    if (ext.createMotionPool && !ext.createMotionPool(context)) return 0;
    if (ext.readToolChangerOptions) ext.readToolChangerOptions(context);

    context->feedOverride.store(1.0);
    const int atcPort = std::clamp(ReadSettingInt(context, "Settings", "ATCPort", 0), 0, 3);
    if (ext.setUpToolChanger) ext.setUpToolChanger(context, atcPort);

    context->spindleReadyNs.store(0);
    context->positionServer = std::make_unique<PositionServer>();
    if (ext.createProgramText && !ext.createProgramText(context)) return 0;

    context->positionsChanged.store(1);
    EnableFeedOverride(context, 1);
    SetSpindleSpeed(context, context->spindleSpeed);
    if (ext.loadExtensionModules) ext.loadExtensionModules(context);
    {
        // The inner block releases the I/O lock before the settings are stored.
        std::lock_guard<std::mutex> guard(context->ioLock);
        context->outputs.valid.SetBit(kJogOutput, true);
    }

    return StoreMachineSettings(context, 0);
}

// The order matters: the machine is halted before anything is taken away, modules are unloaded and
// settings written while the pools still exist, and the interpreter goes last. The result is that
// of the driver's shutdown hook, or 1 when there is none; a failed settings write does not change
// it.
int ShutdownMachineContext(MachineContext* context) {
    ContextExtensions& ext = g_extensions;
    HaltMachine(context);
    if (ext.unloadExtensionModules) ext.unloadExtensionModules(context);
    StoreMachineSettings(context, 1);
    context->positionServer.reset();
    if (ext.freeProgramText) ext.freeProgramText(context);
    if (ext.freeMotionPool) ext.freeMotionPool(context);
    if (ext.freeBlockPool) ext.freeBlockPool(context);
    const int result = context->hooks && context->hooks->shutdown ? context->hooks->shutdown(context) : 1;
    context->inputTexts = IoTexts{};
    context->outputTexts = IoTexts{};
    if (ext.freeInterpreter) ext.freeInterpreter(context);
    return result;
}

// --- tools ---------------------------------------------------------------------------------------

int IsToolDefined(int n) {
    auto f = g_extensions.isToolDefined;
    return f ? f(n) : 0;
}

// Tool 0 gets the fixed value 4096 without asking the library. The library counts stations from 1
// and callers get them from 0, so its 3 becomes 2, and its 0 becomes -1, the same as having no
// library.
int GetToolStation(int n) {
    if (n == 0) return 4096;
    auto f = g_extensions.toolStation;
    return f ? f(n) - 1 : -1;
}

// While a program runs, the active length register decides and n is not used. The low byte is the
// register number and bit 0x100 negates the value: 0x105 gives minus register 5. Register 0 is
// always a zero offset. With no active register, or a number past the table, the library's height
// for tool n is used.
double GetToolLengthOffset(int n) {
    MachineContext* context = GetMachineContext();
    if (context && (context->flags.load() & kFlagRunning)) {
        const int32_t reg = context->activeLengthRegister.load();
        const int index = reg & 0xFF;
        if (reg >= 0 && static_cast<size_t>(index) < context->lengthOffsets.size()) {
            const double value = index == 0 ? 0.0 : context->lengthOffsets[index];
            return (reg & 0x100) ? -value : value;
        }
    }
    auto f = g_extensions.toolHeight;
    return f ? f(n) : 0.0;
}

double GetToolDiameter(int n) {
    auto f = g_extensions.toolDiameter;
    return f ? f(n) : 0.0;
}

double GetToolDiameterOffset(int n) {
    auto f = g_extensions.toolDiameterOffset;
    return f ? f(n) : 0.0;
}

int GetToolType(int n) {
    auto f = g_extensions.toolType;
    return f ? f(n) : 0;
}

// Tools are numbered from 0, so a count of 100 gives 99 as the highest number.
int GetMaxToolNumber() {
    auto f = g_extensions.toolCount;
    return f ? f() - 1 : 0;
}

// The caller must supply room for four values. They are zeroed first, so the extension point need
// write only the axes it uses; without one, the length offset goes on the third axis.
void GetToolOffsetVector(int n, double* out) {
    for (int i = 0; i < 4; ++i) out[i] = 0.0;
    if (auto f = g_extensions.toolOffsetVector) {
        f(n, out);
        return;
    }
    out[2] = GetToolLengthOffset(n);
}

// Walks the string instead of indexing it, so an axis past its end cannot read beyond the
// terminator and falls back to 'X' + axis. With "XZ", axis 1 gives Z; with no string it gives Y.
char DefaultAxisLetter(int axis) {
    if (const char* letters = g_extensions.axisLetters)
        for (int i = 0; letters[i]; ++i)
            if (i == axis) return letters[i];
    return static_cast<char>('X' + axis);
}
