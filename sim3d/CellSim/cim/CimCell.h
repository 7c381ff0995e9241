#pragma once
// The cell simulation with its CIM cell: the machine cell's behaviour, and the CIM hooks of the
// engine (conveyors in layouts, CIM robots, the CIM loader, the tick's conveyor and robot steps, the
// process-control gauges).
#include "sim3d/CellSim/SimulatedCell.h"
#include "sim3d/CellSim/cim/CimState.h"
#include "sim3d/CellSim/cim/ConnectionDisplay.h"

namespace sim3d {

class CimCell : public SimulatedCell {
public:
    CimState cim;
    ConnectionDisplay connections;

    int conveyorStep(SimContext& ctx) override;
    int cimRobotStep(SimContext& ctx) override;
    void resetWorld(SimContext& ctx) override;
    void loadConveyors(SimContext& ctx, const std::string& path) override;
    void saveConveyors(SimContext& ctx, const std::string& path) override;
    void registerRobot(SimContext& ctx, gfx::Clump& object, int mode) override;
    bool hasCimLoader() const override { return true; }
    int loadCimLayout(SimContext& ctx, const std::string& path) override;
    bool removeConveyor(SimContext& ctx, gfx::Clump& track) override;
    void conveyorExternalIdChanged(SimContext& ctx, gfx::Clump& track, int extId) override;
    bool initGauge(SimContext& ctx, gfx::Clump& gauge, const WyObjectData& record) override;
    int drawProcessCtrlItem(SimContext& ctx, const void* item) override;
    int createConveyorOnNextClick(SimContext& ctx, const void* description) override;
    int conveyorClick(SimContext& ctx, ViewRecord& view, int x, int y) override;
    int isStationCanConnected(SimContext& ctx, int robotIntId, const void* connItem) override;
    int isObjectCanConnected(SimContext& ctx, int robotIntId, int objectIntId) override;
    int set2DConnectionShow(SimContext& ctx, int centreIntId, int count, const void* items) override;
    int remove2DConnectionShow(SimContext& ctx) override;
    int get2DConnectionShow(SimContext& ctx, int centreIntId) override;
    bool connectionShown(const SimContext&) const override { return connections.shown; }
    void drawConnections(SimContext& ctx, ViewRecord& view, Overlay& overlay) override;
};

// Puts the CIM cell into the engine: the cell factory makes CimCells, the CIM interpreter and the
// "PROCESSCTRL" command are registered. Called after InstallCellSimulation's own set-up.
void InstallCimCell();

}  // namespace sim3d
