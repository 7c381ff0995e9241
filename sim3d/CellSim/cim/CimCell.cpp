/*
 * Extends the machine cell with the CIM hooks, handing each to a free function along with the
 * state it needs: the window's own CimState, or the connection display. What is common to the
 * whole engine sits in cimShared instead. InstallCimCell makes the engine build these cells and
 * routes command lines to the CIM interpreter.
 */
#include "sim3d/CellSim/cim/CimCell.h"

#include "sim3d/CellSim/cim/CimCommands.h"
#include "sim3d/CellSim/cim/CimLayoutLoader.h"
#include "sim3d/CellSim/cim/CimRobots.h"
#include "sim3d/CellSim/cim/ConveyorCreation.h"
#include "sim3d/CellSim/cim/Conveyors.h"
#include "sim3d/CellSim/cim/Palettes.h"
#include "sim3d/CellSim/cim/ProcessGauges.h"
#include "sim3d/CellSim/cim/ReachTests.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/WyObjectData.h"

#include <memory>

namespace sim3d {

// One object for the whole process, made on first use. InstallCimCell puts it back to its
// defaults, while a window's world reset does not replace it.
CimShared& cimShared()
{
    static CimShared shared;
    return shared;
}

// Null when the window's cell is not a CimCell; ExecCimCommand then falls back to the general
// commands.
CimState* CimStateOf(SimContext& ctx)
{
    auto* cell = dynamic_cast<CimCell*>(ctx.cell.get());
    return cell ? &cell->cim : nullptr;
}

int CimCell::conveyorStep(SimContext&)
{
    return StepConveyors(cim);
}

int CimCell::cimRobotStep(SimContext& ctx)
{
    return StepCimRobots(ctx, cim);
}

void CimCell::resetWorld(SimContext& ctx)
{
    SimulatedCell::resetWorld(ctx);
    connections = ConnectionDisplay();
    // The conveyors leave the scene through their table before it is cleared: the scene's objects go
    // after this, and a conveyor the table no longer holds would be reported as lost.
    for (ConveyorSlot& slot : cim.conveyors.slots)
        if (gfx::Clump* track = slot.used ? gfx::Clump::fromHandle(slot.track) : nullptr) DestroyConveyor(ctx, cim, *track);
    // The settings stay: the CIM loader reads them before the objects that use them.
    CimSettings keep = std::move(cim.settings);
    // Assigning a fresh state would wipe the settings too, which is why they are moved out before
    // and back after. The conveyors must be gone by now, since this also empties their table.
    cim = CimState();
    cim.settings = std::move(keep);
}

void CimCell::loadConveyors(SimContext& ctx, const std::string& path)
{
    LoadConveyors(ctx, cim, path);
}

void CimCell::saveConveyors(SimContext& ctx, const std::string& path)
{
    SaveConveyors(ctx, cim, path);
}

// A robot is entered in one table only: the CIM robots in CIM simulation, otherwise the base class
// decides, and it takes robots in cell simulation mode alone.
void CimCell::registerRobot(SimContext& ctx, gfx::Clump& object, int mode)
{
    if (mode == kModeCimSimulation)
        RegisterCimRobot(ctx, cim, object);
    else
        SimulatedCell::registerRobot(ctx, object, mode);
}

int CimCell::loadCimLayout(SimContext& ctx, const std::string& path)
{
    return LoadCimLayout(ctx, cim, path);
}

bool CimCell::removeConveyor(SimContext& ctx, gfx::Clump& track)
{
    return DestroyConveyor(ctx, cim, track);
}

// Brings the table's copy of the conveyor's id into step. Slots are matched by the track's handle,
// and unused slots are passed over because their handle may be stale.
void CimCell::conveyorExternalIdChanged(SimContext&, gfx::Clump& track, int extId)
{
    for (ConveyorSlot& slot : cim.conveyors.slots)
        if (slot.used && slot.track == track.handle()) slot.record.extId = extId;
}

bool CimCell::initGauge(SimContext& ctx, gfx::Clump& gauge, const WyObjectData& record)
{
    return InitAndDrawGauge(ctx, gauge, record);
}

// The untyped pointer must point to a ProcessGaugeRecord, as nothing here can check it. Null draws
// nothing and gives 0.
int CimCell::drawProcessCtrlItem(SimContext& ctx, const void* item)
{
    return item ? DrawProcessGauge(ctx, *static_cast<const ProcessGaugeRecord*>(item)) : 0;
}

int CimCell::createConveyorOnNextClick(SimContext& ctx, const void* description)
{
    return description ? CreateConveyorOnNextClick(ctx, cim, *static_cast<const HostConveyorDescription*>(description)) : 0;
}

int CimCell::conveyorClick(SimContext& ctx, ViewRecord& view, int x, int y)
{
    return BuildConveyor(ctx, cim, view, x, y);
}

int CimCell::isStationCanConnected(SimContext& ctx, int robotIntId, const void* connItem)
{
    return connItem ? CanStationConnect(ctx, robotIntId, *static_cast<const ConnectionItem*>(connItem)) : 0;
}

int CimCell::isObjectCanConnected(SimContext& ctx, int robotIntId, int objectIntId)
{
    return CanObjectConnect(ctx, robotIntId, objectIntId);
}

// The display stored here is the one that the remove, get and draw hooks work on, until resetWorld
// empties it.
int CimCell::set2DConnectionShow(SimContext& ctx, int centreIntId, int count, const void* items)
{
    return SetConnectionDisplay(ctx, connections, centreIntId, count, static_cast<const ConnectionItem*>(items));
}

int CimCell::remove2DConnectionShow(SimContext& ctx)
{
    return RemoveConnectionDisplay(ctx, connections);
}

int CimCell::get2DConnectionShow(SimContext& ctx, int centreIntId)
{
    return GetConnectionDisplay(ctx, connections, centreIntId);
}

void CimCell::drawConnections(SimContext&, ViewRecord& view, Overlay& overlay)
{
    DrawConnectionLines(connections, view, overlay);
}

// The factory affects only cells made after this call. Each call also resets the shared CIM state,
// so it belongs at start-up, before layouts are loaded.
void InstallCimCell()
{
    EngineGlobals& g = globals();
    cimShared() = CimShared();
    g.cellSimulationFactory = [] { return std::make_unique<CimCell>(); };
    g.cellCommands.cim = [](SimContext& ctx, const std::string& line) { return ExecCimCommand(ctx, line); };
    g.cellCommands.set("PROCESSCTRL", [](SimContext& ctx, const CellCommand& c) { return HandleProcessCtrlCommand(ctx, c.text); });
}

}  // namespace sim3d
