#pragma once
// The cell simulation of one render window: its tables (robot tasks, digital I/O, axes sets) and the
// engine's hooks that keep them in step with the world: reset before every load, registering the
// machines a cell layout places, reading the layout's cell sections, the lamps of DIGITALIO panels
// and the input report that "INIT" asks for.
#include "sim3d/CellSim/AxesTables.h"
#include "sim3d/CellSim/DigitalIoTable.h"
#include "sim3d/CellSim/RobotTaskTable.h"
#include "sim3d/CellSim/SensorCameras.h"

#include "sim3d/robots/Feeders.h"
#include "sim3d/robots/Gripper.h"
#include "sim3d/robots/PeripheralAxes.h"
#include "sim3d/robots/TimedActions.h"

#include "sim3d/welding/WeldingState.h"

#include "sim3d/engine/CellSimulation.h"

#include <array>
#include <cstdint>

namespace sim3d {

struct CellState {
    RobotTaskTable tasks;
    DigitalIoTable io;
    AxesTables axes;
    // The values of the "CNCSETPOS" being executed.
    std::array<std::int32_t, 16> commandValues{};
    // The window's timed actions (machine cycles, falling parts); emptied at every world reset.
    ActionQueue actions;
    // The peripheral axes bound behind each set's joints.
    std::array<AxisBindingRow, kAxesSets> peripherals{};
    // The robots' grippers, by task entry.
    std::array<Gripper, kRobotTaskEntries> grippers{};
    WeldingState welding;
    // A gravity feeder's next part waiting to be lowered into place.
    RefillPart refill;
    // The part sensors' cameras.
    SensorCameraList sensors;
    // Set while a layout's load drops every part once: parts on a feeder are parked as its template,
    // parts over a gravity feeder's slot are stacked in it.
    bool jigPass = false;
    // A height camera that could not be made is reported once in a load.
    bool heightCameraReported = false;
};

class SimulatedCell : public CellSimulation {
public:
    CellState state;

    void resetWorld(SimContext& ctx) override;
    int runTimedActions(SimContext& ctx) override;
    void removeRobotPathPoints(SimContext& ctx) override;
    void updateRobotDisplay(SimContext& ctx) override;
    void registerRobot(SimContext& ctx, gfx::Clump& object, int mode) override;
    void loadCellSections(SimContext& ctx, const std::string& path) override;
    gfx::Clump* axesSetObject(SimContext& ctx, int set) override;
    void reportInputs(SimContext& ctx, int controller) override;
    void registerIoLight(SimContext& ctx, int controller, bool output, int channel, gfx::Clump& light) override;
    void registerSensor(SimContext& ctx, gfx::Clump& sensor) override;
    int sendTool(SimContext& ctx, ViewRecord& view, int mode, int x, int y) override;
    int sendRobot(SimContext& ctx, ViewRecord& view, int mode, int x, int y) override;
    bool weldingInProgress(const SimContext&) const override { return state.welding.active; }
    void weldingStep(SimContext& ctx) override;
    void selectWeld(SimContext& ctx, gfx::Clump& bead) override;
    int weldSetting(SimContext& ctx, std::int16_t* values[5], int get) override;
    int weldCharacteristic(SimContext& ctx, void* record, int get) override;
};

// The window's cell state; null when the window runs without this cell simulation.
CellState* CellStateOf(SimContext& ctx);

}  // namespace sim3d
