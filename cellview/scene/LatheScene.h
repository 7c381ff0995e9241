#pragma once
// LatheScene: the lathe program's own models in the 3D control's scene, built under the machine model object after
// each load of the cell ("ZORLATHE1" or "KAVLATHE1"): the chuck or stock holder on the turning chuck body (4), the
// stock in it (400: a plain cylinder, or rings 401... that the control turns), the tailstock's base and quill, the
// turret on its mount or the manual tool post on the cross slide, and the tool models of the stations (111 + n,
// prisms of the tools' outlines, with holder blocks 121 + n). The machine object's record tells the control's
// turning stage which tool cuts and which stock is the ring stock.
//
// The cell is in metres; x along the spindle (the lathe's Z), y the cross slide (the lathe's X); inch settings
// times 0.0254, millimetres divided by 1000. A builder whose part is missing stops quietly with result 0.
// Runs on the user-interface thread (the scene is the 3D control's).
#include "cellview/scene/LatheCellFile.h"
#include "cellview/scene/LatheStockDepth.h"

#include "gfx/Clump.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

struct MachineContext;

namespace plat {
class Profile;
}

namespace sim3d {
struct WyObjectData;
}

class LatheScene {
public:
    LatheScene(std::filesystem::path programIni, int edition, MachineContext* context, bool kavlathe);

    void SetMachine(gfx::Clump* machine) { machine_ = machine ? machine->handle() : 0; }
    gfx::Clump* Machine() const { return gfx::Clump::fromHandle(machine_); }
    bool IsKavlathe() const { return kav_; }

    std::function<void()> render;           // "RENDER"; null: nothing
    std::function<bool()> workpieceShown;   // the frame's workpiece flag; null: shown
    bool resetPartEnabled = false;          // the frame's "Reset Part": with the ring stock

    int UpdateChuckModel3D();
    void UpdateTailstock3D();
    void BuildLatheStock3D(int resetFlag);
    int BuildToolPost3D();
    int UpdateToolModels3D();
    // The tool model of tool t (-1: a tool-post position without a tool) at station or position p, or null.
    gfx::Clump* BuildStationToolModel3D(int p, int t);
    // -1: the turret turned to the current station; 0 and other steps: 5 degrees one way or the other.
    int ShowTurretStation3D(int step);
    void ShowWorkpiece(bool show);

    // Send Tool to Origin: how far the current tool's lowest point is from the stock's end face on its axis,
    // in inches along the two machine axes (Z, X), with the verification's stock origin added. False without a
    // stock or a tool model.
    bool ToolToOriginShift(PairXZ stockOrigin, double shift[2]) const;
    // Save Workpiece: the stock written as a shape file standing on its origin; it stays in the scene. False
    // when there is no stock or the file cannot be written.
    bool SaveWorkpiece(const std::filesystem::path& file);

    // The tags of this lathe's tailstock base and quill.
    int TailstockBaseTag() const { return kav_ ? 70 : 61; }
    int TailstockQuillTag() const { return kav_ ? 76 : 65; }
    // Moves the tailstock's base or quill by `mm` towards the chuck and redraws.
    void MoveTailstockPart(bool base, double mm);
    // The world x of a machine-model part's origin; false when the model has no such part.
    bool PartWorldX(int tag, double& x) const;
    // The smallest world x of a part's own vertices (its end towards the chuck); false without the part.
    bool PartNoseX(int tag, double& x) const;

    // The stock as the control's turning stage sees it (the shown rings, or the shown plain bar) and the outline of
    // the tool that cuts (the first face of the record's tool model, world coordinates); false without either.
    bool StockShape(LatheStockShape& shape) const;
    std::vector<gfx::Vec3> ToolOutline() const;
    // Whether the move of `dz` and `dx` (metres along the lathe's Z and X) that brought the tool where the cell now
    // shows it took it further into the stock (LatheStockDepth.h); true when there is no stock or tool to tell.
    bool MoveGoesIntoStock(double dz, double dx) const;
    // The same for the move of the position command now delivered to the cell from the one before it; true when
    // there was none before it since the cell was loaded.
    bool DeliveredMoveGoesIntoStock() const;

private:
    sim3d::WyObjectData* Record() const;
    gfx::Clump* Find(int tag) const;
    bool TurretEnabled() const;
    void DestroyTagged(int tag);
    void SwitchOffOpenedShield(const plat::Profile& settings);
    void Redraw();

    std::filesystem::path programIni_;
    int edition_;
    MachineContext* context_;
    bool kav_;
    std::uint32_t machine_ = 0;
};
