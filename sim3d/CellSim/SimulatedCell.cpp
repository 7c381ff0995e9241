/*
 * Implements the engine's cell hooks for one window. Nearly each hook only passes the context on
 * to a free function of the simulation, so a change of behaviour usually belongs there and not
 * here. Code that holds only a context gets at the tables through CellStateOf. A world reset
 * empties the tables first, loadCellSections then reads the layout's sections, and runTimedActions
 * serves the ticks after that.
 */
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/CellSim/AxesSets.h"
#include "sim3d/CellSim/DigitalIo.h"

#include "sim3d/robots/MachineToolTarget.h"
#include "sim3d/robots/PartLoadPass.h"
#include "sim3d/robots/RobotJoints.h"
#include "sim3d/robots/RobotTarget.h"

#include "sim3d/welding/WeldJigs.h"
#include "sim3d/welding/WeldingCell.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"

namespace sim3d {

// The cast also succeeds for classes derived from SimulatedCell, such as CimCell. A context
// without a cell gives null as well, so callers have to test the result.
CellState* CellStateOf(SimContext& ctx)
{
    auto* cell = dynamic_cast<SimulatedCell*>(ctx.cell.get());
    return cell ? &cell->state : nullptr;
}

void SimulatedCell::resetWorld(SimContext& ctx)
{
    ResetDigitalIo(ctx);
    state.tasks = RobotTaskTable();
    state.actions.clear();
    state.peripherals = {};
    state.grippers = {};
    state.commandValues = {};
    ResetWeldingState(state.welding);
    state.refill = {};
    FreeSensorCameras(ctx);
}

void SimulatedCell::removeRobotPathPoints(SimContext& ctx)
{
    ClearRobotPathPoints(ctx);
}

void SimulatedCell::updateRobotDisplay(SimContext& ctx)
{
    UpdateRobotDisplay(ctx);
}

// The timed actions run first, so the sensors look at the world as this tick leaves it. A sensor
// that looked makes the result 1 even when no action ran.
int SimulatedCell::runTimedActions(SimContext& ctx)
{
    const int ran = RunTimedActions(ctx);
    // The sensors look on every tick, whether or not an action was due.
    return RunSensorTests(ctx) ? 1 : ran;
}

void SimulatedCell::registerRobot(SimContext&, gfx::Clump& object, int mode)
{
    if (mode != kModeCellSimulation) return;
    if (const WyObjectData* record = recordOf(&object)) RegisterRobotTask(state.tasks, object, *record);
}

// The readers get only the context; the path argument is not used. Old path points go before
// anything is read.
void SimulatedCell::loadCellSections(SimContext& ctx, const std::string&)
{
    ClearRobotPathPoints(ctx);
    ReadAxesFromINI(ctx);
    ReadDigitalIo(ctx);
    DropPartsAtLoad(ctx);
    SendReinitToHost(ctx);
    BuildWeldFlameAndStand(ctx);
}

gfx::Clump* SimulatedCell::axesSetObject(SimContext&, int set)
{
    // isAxesSet has to pass before the set number is used as an array index.
    return isAxesSet(set) ? gfx::Clump::fromHandle(state.axes.objects[std::size_t(set)]) : nullptr;
}

void SimulatedCell::reportInputs(SimContext& ctx, int controller)
{
    ReportDigitalInputs(ctx, controller);
}

void SimulatedCell::registerIoLight(SimContext&, int controller, bool output, int channel, gfx::Clump& light)
{
    // Controllers count from 1, so row 0 is refused, while channels count from 0. Only the lamp's
    // handle is kept, not a pointer.
    if (controller < 1 || controller >= kControllerRows || channel < 0 || channel >= kChannelSlots) return;
    DigitalRow& row = output ? state.io.outputs[std::size_t(controller)] : state.io.inputs[std::size_t(controller)];
    row[std::size_t(channel)].indicator = light.handle();
}

void SimulatedCell::registerSensor(SimContext& ctx, gfx::Clump& sensor)
{
    AddSensorCamera(ctx, sensor);
}

int SimulatedCell::sendRobot(SimContext& ctx, ViewRecord& view, int mode, int x, int y)
{
    return SendRobotToPickedObject(ctx, view, mode, x, y, 1);
}

int SimulatedCell::sendTool(SimContext& ctx, ViewRecord& view, int mode, int x, int y)
{
    return SendToolToPickedPoint(ctx, view, mode, x, y, 1);
}

void SimulatedCell::weldingStep(SimContext& ctx)
{
    StepWeldingAnimation(ctx);
}

void SimulatedCell::selectWeld(SimContext& ctx, gfx::Clump& bead)
{
    SelectWeldBead(ctx, bead);
}

int SimulatedCell::weldSetting(SimContext& ctx, std::int16_t* values[5], int get)
{
    return ExchangeWeldSettings(ctx, values, get);
}

int SimulatedCell::weldCharacteristic(SimContext& ctx, void* record, int get)
{
    return ExchangeWeldCharacteristic(ctx, record, get);
}

}  // namespace sim3d
