/*
 * Fills the hooks through which the lathe engine, the turret and the verification settings reach
 * the 3D cell. Work on tool models and the turret passes through OnLathe, which moves to the
 * user-interface thread and looks for the scene there; with no cell window or no lathe scene the
 * hook does nothing.
 */
#include "cellview/window/LatheCellSeams.h"

#include "cellview/window/CCNC3DFrame.h"
#include "cellview/window/CellWindow.h"

#include "cellview/scene/CCNC3DDoc.h"

#include "core/engine/BlockHandlers.h"
#include "core/toolchanger/ToolChangerOperator.h"
#include "lathe/LatheTools.h"
#include "lathe/Turret.h"
#include "shell/app/CWKAV32App.h"
#include "verify/turning/ui/CTurnVerifyView.h"

namespace {

void OnLathe(const std::function<void(LatheScene&)>& work)
{
    // The work is captured by reference, which holds only because the call waits until it has run.
    // The window is looked up inside, on the thread that owns it.
    RunOnCellUiThread([&work] {
        CCNC3DFrame* frame = CellWindowFrame();
        if (LatheScene* lathe = frame ? frame->Doc().Lathe() : nullptr) work(*lathe);
    });
}

void RebuildTools() { OnLathe([](LatheScene& lathe) { lathe.UpdateToolModels3D(); }); }

}  // namespace

bool IsLatheCell(const CWKAV32App& app)
{
    const ProgramId id = app.Build().id;
    return id == ProgramId::Zorlathe || id == ProgramId::Kavlathe;
}

void InstallLatheCellSeams()
{
    SetLatheToolModelsBuilder([](MachineContext*) { RebuildTools(); });
    SetBuildToolModel([](MachineContext*) { RebuildTools(); });
    SetPlaceToolModels([](MachineContext*) { RebuildTools(); });
    Seams().rebuildToolModel = [](MachineContext*, int) { RebuildTools(); };
    SetTurretStationSeam([](MachineContext*, int step) {
        OnLathe([step](LatheScene& lathe) { lathe.ShowTurretStation3D(step); });
    });
    // The turning verification's settings accepted: the cell's stock is built again from its size and colour.
    CTurnVerifyView::SetStockRebuild([] {
        if (CCNC3DFrame* frame = CellWindowFrame()) frame->Doc().ResetPart();
    });
}
