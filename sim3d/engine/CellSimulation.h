#pragma once
// What the cell simulation (grippers, robots, machine models, welding, digital I/O, conveyors, the
// CIM cell) adds to a render window. The world, layouts, views and commands of the engine call these
// at the points where the cell's state must follow; this base does nothing, so a window without the
// cell simulation behaves as a plain 3D world. The cell simulation derives from it and is installed
// through EngineGlobals::cellSimulationFactory.
#include "sim3d/engine/Overlay.h"

#include <cstdint>
#include <string>

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;
struct ViewRecord;
struct WyObjectData;

class CellSimulation {
public:
    virtual ~CellSimulation() = default;

    // The 55 ms tick while the simulation is active; each result asks for a redraw when nonzero.
    virtual int runTimedActions(SimContext&) { return 0; }  // cell simulation (mode 4)
    virtual int conveyorStep(SimContext&) { return 0; }     // CIM simulation (mode 3)
    virtual int cimRobotStep(SimContext&) { return 0; }
    virtual bool weldingInProgress(const SimContext&) const { return false; }
    // One welding animation step with its step count and limit (ending the process when passed).
    virtual void weldingStep(SimContext&) {}

    // World reset before every load: weld list, sensor cameras, connection display, digital I/O,
    // welding state, gripper and probe words, conveyors, palettes, CIM robots and robot tasks.
    virtual void resetWorld(SimContext&) {}

    // Layout loading and saving.
    virtual void loadConveyors(SimContext&, const std::string& /*path*/) {}
    virtual void saveConveyors(SimContext&, const std::string& /*path*/) {}
    // An object with a reach was loaded: a CIM robot (mode 3) or a robot task (mode 4).
    virtual void registerRobot(SimContext&, gfx::Clump& /*object*/, int /*mode*/) {}
    // True while the machine builders build a model variant that keeps its own link word.
    virtual bool cncModelVariant() const { return false; }
    virtual void removeRobotPathPoints(SimContext&) {}
    // A robot display switch went on: the tool point's marks at once.
    virtual void updateRobotDisplay(SimContext&) {}
    // After a cell layout's objects are loaded: axes sets, digital I/O, jigs, the host's REINIT and
    // GETJOINT, welding flames and stand.
    virtual void loadCellSections(SimContext&, const std::string& /*path*/) {}
    // The CIM layout loader; without the cell simulation a CIM layout loads its objects only.
    virtual bool hasCimLoader() const { return false; }
    virtual int loadCimLayout(SimContext&, const std::string& /*path*/) { return 0; }

    // A conveyor object is removed through the conveyor table; false when it is not one of its own.
    virtual bool removeConveyor(SimContext&, gfx::Clump&) { return false; }
    virtual void conveyorExternalIdChanged(SimContext&, gfx::Clump&, int /*extId*/) {}
    // The object bound to an axes set (1 is the cell's CNC machine model), or null.
    virtual gfx::Clump* axesSetObject(SimContext&, int /*set*/) { return nullptr; }
    // "INIT" with status 2 reports the controller's inputs at once.
    virtual void reportInputs(SimContext&, int /*controller*/) {}

    // Clicks of the next-click modes that belong to the cell simulation; results as the click's.
    virtual int conveyorClick(SimContext&, ViewRecord&, int /*x*/, int /*y*/) { return 0; }
    virtual int sendRobot(SimContext&, ViewRecord&, int /*mode*/, int /*x*/, int /*y*/) { return 0; }
    virtual int sendTool(SimContext&, ViewRecord&, int /*mode*/, int /*x*/, int /*y*/) { return 0; }
    virtual bool weldSelectable(const SimContext&) const { return true; }
    virtual void selectWeld(SimContext&, gfx::Clump&) {}

    // Overlays: the connection display and the robot texts of label modes 8 and 10.
    virtual bool connectionShown(const SimContext&) const { return false; }
    virtual void drawConnections(SimContext&, ViewRecord&, Overlay&) {}
    // Mode 10: "XYZ P R" values of a robot registered in the task table; false when it is not.
    virtual bool robotToolPosition(SimContext&, gfx::Clump& /*robot*/, float (&/*values*/)[5]) { return false; }

    // Builders that register what the cell simulation drives: a sensor's probe camera (mode 4), an
    // indicator light of a digital I/O panel, a process-control gauge (result false: not drawn).
    virtual void registerSensor(SimContext&, gfx::Clump& /*sensor*/) {}
    virtual void registerIoLight(SimContext&, int /*controller*/, bool /*output*/, int /*channel*/,
                                 gfx::Clump& /*light*/) {}
    virtual bool initGauge(SimContext&, gfx::Clump&, const WyObjectData&) { return true; }

    // Dispatch methods of the CIM, welding and process-control modes (records are the caller's,
    // passed in the variant's value field); 0 without the cell simulation.
    virtual int isStationCanConnected(SimContext&, int /*robotIntId*/, const void* /*connItem*/) { return 0; }
    virtual int isObjectCanConnected(SimContext&, int /*robotIntId*/, int /*objectIntId*/) { return 0; }
    virtual int set2DConnectionShow(SimContext&, int /*centreIntId*/, int /*count*/, const void* /*items*/) { return 0; }
    virtual int remove2DConnectionShow(SimContext&) { return 0; }
    virtual int get2DConnectionShow(SimContext&, int /*centreIntId*/) { return 0; }
    virtual int createConveyorOnNextClick(SimContext&, const void* /*description*/) { return 0; }
    virtual int drawProcessCtrlItem(SimContext&, const void* /*item*/) { return 0; }
    // The five welding settings (voltage, wire diameter, wire speed, gas, reserved): read into the
    // pointers when get is nonzero, else taken from them.
    virtual int weldSetting(SimContext&, std::int16_t* /*values*/[5], int /*get*/) { return 0; }
    virtual int weldCharacteristic(SimContext&, void* /*record*/, int /*get*/) { return 0; }
};

}  // namespace sim3d
