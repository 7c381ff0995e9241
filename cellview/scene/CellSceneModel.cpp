/*
 * Lets callers query and change the cell's parts by tag, with the scene work passed through OnUi
 * to the user-interface thread. Each call finds its parts anew under the current machine model, so
 * no clump pointer is held across a reload of the cell. The work writes into the caller's locals
 * by reference, so it must be over when OnUi returns. Where a part is missing, queries give false
 * and changes do nothing.
 */
#include "cellview/scene/CellSceneModel.h"

#include "cellview/scene/CellScene.h"
#include "cellview/scene/CellTags.h"
#include "cellview/scene/UiThreadCall.h"

#include "core/context/MachineContext.h"
#include "core/machine/CToolLibrary.h"
#include "core/toolchanger/AtcState.h"
#include "core/toolchanger/ToolChanger.h"
#include "sim3d/engine/WyObjectData.h"

namespace {

// Searches the live scene, so call it only from work given to OnUi.
gfx::Clump* Part(int tag)
{
    gfx::Clump* machine = MachineModelClump();
    return machine ? machine->findTagged(tag) : nullptr;
}

bool HasFaces(const gfx::Clump& c) { return c.polygonCount() > 0; }

CellPoint PointOf(gfx::Vec3 v) { return {v.x, v.y, v.z}; }

CellPoint SizeOf(const gfx::Box& box)
{
    // An empty box gives zero sizes, not the difference of meaningless corners.
    return box.empty() ? CellPoint{} : CellPoint{box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z};
}

// The type of the tool a station's mount carries, from the tool library (0 when unknown).
int StationToolType(int mountTag)
{
    // Stations count from 0 at kFirstMount; a tag outside the mounts gives type 0.
    const int station = mountTag - celltag::kFirstMount;
    MachineContext* context = GetMachineContext();
    const CToolLibrary* library = GetActiveToolLibrary();
    if (!context || !library || station < 0 || station >= kAtcStations) return 0;
    // With an active changer each station has its own tool; otherwise the current tool stands for
    // whichever station was asked.
    const int tool = context->toolChanger && IsAtcActive() ? context->toolChanger->stationTool[std::size_t(station)].load()
                                          : context->currentTool.load();
    return tool >= 0 && tool < library->ToolCount() ? library->GetTool(tool).type : 0;
}

}  // namespace

CellSceneModel::CellSceneModel(UiThreadCall& ui) : ui_(ui) {}

bool CellSceneModel::OnUi(const std::function<void()>& work) { return ui_.Run(work); }

// Takes the first direct child with faces, and the part itself only when no child has any.
gfx::Clump* CellSceneModel::CuttingPart(gfx::Clump* part)
{
    if (!part) return nullptr;
    for (int i = 0; i < part->childCount(); ++i)
        if (HasFaces(*part->child(i))) return part->child(i);
    // A station's tool mount cuts only with the tool hung from it: the faces of its own (the Kavmill's yellow
    // anchor) only mark its place.
    const bool mount = part->tag() >= celltag::kFirstMount && part->tag() < celltag::kFirstMount + kAtcStations;
    return !mount && HasFaces(*part) ? part : nullptr;
}

bool CellSceneModel::HasChildPart(int tag)
{
    bool has = false;
    OnUi([&] {
        if (gfx::Clump* part = Part(tag))
            for (int i = 0; i < part->childCount() && !has; ++i) has = HasFaces(*part->child(i));
    });
    return has;
}

// Only the direct parent counts: a part hung deeper below parentTag gives false.
bool CellSceneModel::HoldsPart(int parentTag, int childTag)
{
    bool holds = false;
    OnUi([&] {
        gfx::Clump* child = Part(childTag);
        holds = child && child->parent() && child->parent()->tag() == parentTag;
    });
    return holds;
}

bool CellSceneModel::VertexWorld(int tag, int vertex, CellPoint& out)
{
    bool found = false;
    OnUi([&] {
        gfx::Clump* part = Part(tag);
        // Vertices count from 1; when the number is out of range `out` keeps its old value.
        if (!part || vertex < 1 || vertex > part->vertexCount()) return;
        out = PointOf(part->toWorld(part->vertex(vertex)));
        found = true;
    });
    return found;
}

bool CellSceneModel::ShowsMachineModel()
{
    bool shows = false;
    OnUi([&] { shows = sim3d::recordOf(MachineModelClump()) != nullptr; });
    return shows;
}

bool CellSceneModel::HasPart(int tag)
{
    bool has = false;
    OnUi([&] { has = Part(tag) != nullptr; });
    return has;
}

// Replaces the whole joint, so any turn the part had is lost and repeated calls do not add up.
void CellSceneModel::SetJointTranslation(int tag, CellPoint offset)
{
    OnUi([&] {
        if (gfx::Clump* part = Part(tag))
            part->setJoint(gfx::Matrix::translation({gfx::Real(offset.x), gfx::Real(offset.y), gfx::Real(offset.z)}));
    });
}

void CellSceneModel::ReattachPart(int tag, int parentTag, int markTag)
{
    OnUi([&] {
        gfx::Clump* part = Part(tag);
        gfx::Clump* parent = Part(parentTag);
        gfx::Clump* mark = Part(markTag);
        // A part cannot hang from itself, and with any of the three missing it stays where it is.
        if (part && parent && mark && part != parent) MoveToMarker(*part, *parent, *mark);
    });
}

// Measures the part CuttingPart picks, not the mount. The two sizes differ once the part is
// turned, since the world box follows the world's axes.
bool CellSceneModel::PartSize(int tag, CellPoint& own, CellPoint& world)
{
    bool found = false;
    OnUi([&] {
        gfx::Clump* part = CuttingPart(Part(tag));
        if (!part) return;
        own = SizeOf(part->bounds());
        world = SizeOf(part->worldBounds());
        found = true;
    });
    return found;
}

void CellSceneModel::SetCuttingData(const ToolCuttingData& data)
{
    OnUi([&] {
        sim3d::WyObjectData* record = sim3d::recordOf(MachineModelClump());
        if (!record) return;
        // With shapeTag 0, or a mount with no tool hung from it, the sizes are still written but
        // the type and handle become 0. The handle is that of the clump found now, so call this
        // again after the tool on the mount changes.
        gfx::Clump* tool = data.shapeTag ? CuttingPart(Part(data.shapeTag)) : nullptr;
        record->size1 = float(data.lengthFactor);
        record->size2 = float(data.radius);
        record->size3 = float(data.angle);
        record->uniformScale = tool ? StationToolType(data.shapeTag) : 0;
        record->reserved[0] = tool ? std::int32_t(tool->handle()) : 0;
    });
}

// Unlike the scene calls, this and Render run their callback on the caller's own thread; a
// callback that touches the scene has to reach the user-interface thread itself.
void CellSceneModel::SetRendering(bool on)
{
    if (setRendering) setRendering(on);
}

void CellSceneModel::Render()
{
    if (render) render();
}
