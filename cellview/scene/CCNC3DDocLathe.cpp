// CCNC3DDoc's lathe cell: the models the lathe program adds to its machine after each load.
#include "cellview/scene/CCNC3DDoc.h"

void CCNC3DDoc::BuildLatheModels()
{
    lathe_->SetMachine(MachineModelClump());
    lathe_->workpieceShown = scene_.workpieceShown;
    lathe_->UpdateChuckModel3D();
    lathe_->BuildLatheStock3D(1);
    lathe_->BuildToolPost3D();
    lathe_->UpdateTailstock3D();
    if (scene_.sceneReady) scene_.sceneReady();
}

