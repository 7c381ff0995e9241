/*
 * Builds the cell's fixture, workpiece and spacer as clumps under the machine object, from the
 * program INI, which each builder reads afresh. BuildViseModels comes first: it puts a clump
 * tagged kVise on the table, and SetupVerifyScene then hangs the workpiece and spacer from that
 * clump, in its coordinates. Parts are looked up by tag when needed, so a rebuild first destroys
 * or reuses what carries the same tags. The machine's record is kept in step with the workpiece: a
 * vertex count and a handle for the cuttable mesh, zeros for a plain block.
 */
#include "cellview/scene/CellScene.h"

#include "cellview/scene/CellDefaults.h"
#include "cellview/scene/CellTags.h"
#include "cellview/scene/SceneColor.h"
#include "cellview/scene/SceneParts.h"
#include "cellview/scene/StockMesh.h"
#include "verify/StockSettings.h"

#include "core/context/MachineContext.h"
#include "platform/Trace.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include <atomic>
#include <cmath>
#include <string>

using namespace celltag;

namespace {

constexpr gfx::Vec3 kUp{0, 1, 0};
std::atomic<std::uint32_t> g_machineModel{0};


// A new clump of one vertex at its origin with a shape embedded, or only the vertex without a shape name.
gfx::ClumpPtr ModelHolder(const char* shape)
{
    // A shape that cannot be read gives null, not a bare holder, and BuildViseModels then returns
    // 0.
    gfx::ClumpPtr read;
    if (shape && !(read = gfx::readShape(shape))) return nullptr;
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    if (read) m.embed(std::move(read));
    return m.endClump();
}

// The joint: a translation, then a turn about the clump's own origin.
void Place(gfx::Clump& clump, gfx::Vec3 at, float degrees)
{
    clump.setJoint(gfx::Matrix::translation(at));
    // Precat puts the turn before the translation, so `at` itself is not turned.
    clump.transformJoint(gfx::Matrix::rotation(kUp, degrees), gfx::Combine::Precat);
}

// Searches anew after each destroyed part, since several may carry the tag. If the search answers
// `under` itself the loop stops, or the table would be destroyed along with its fixture.
void DestroyTagged(gfx::Clump* under, int tag)
{
    if (!under) return;
    while (gfx::Clump* old = under->findTagged(tag)) {
        if (old == under) return;
        gfx::Clump::destroy(old);
    }
}

// Adds to the part's joint, where setJoint would replace it, so the place the shape gave the part
// stays the base. A missing part is passed over.
void PreTranslate(gfx::Clump* clump, int tag, gfx::Vec3 by)
{
    if (gfx::Clump* part = clump->findTagged(tag)) part->transformJoint(gfx::Matrix::translation(by), gfx::Combine::Precat);
}

// Exact comparisons with no wrapping: 360 or -90 is neither a right angle nor straight.
bool IsRightAngle(float angle) { return angle == 90 || angle == 270; }
bool IsStraight(float angle) { return angle == 0 || angle == 180; }

}  // namespace

void SetMachineModelClump(std::uint32_t handle) { g_machineModel.store(handle); }
std::uint32_t MachineModelClumpHandle() { return g_machineModel.load(); }
gfx::Clump* MachineModelClump() { return gfx::Clump::fromHandle(g_machineModel.load()); }

void MoveToMarker(gfx::Clump& part, gfx::Clump& newParent, const gfx::Clump& marker)
{
    // Read before the part is detached, because the marker's world position could depend on where
    // the part hangs. Vertices count from 1; a marker without any gives its origin.
    const gfx::Vec3 seat = marker.toWorld(marker.vertexCount() > 0 ? marker.vertex(1) : gfx::Vec3{});
    gfx::Matrix joint = gfx::Matrix::translation(seat);
    // The inverse of the parent's world matrix cancels the parent's place and turn, so the part
    // lands on the seat along the world's axes and loses its former heading.
    if (auto inverse = newParent.localToWorld().inverse()) joint.combine(*inverse, gfx::Combine::Postcat);
    gfx::ClumpPtr owned = part.detach();
    if (!owned) return;
    owned->setJoint(joint);
    newParent.addChild(std::move(owned));
}

void SetHeading(gfx::Clump& part, float degrees)
{
    // setJoint wipes the place together with the old turn, so the place is saved first and put
    // back behind the new rotation.
    const gfx::Vec3 place = part.joint().origin();
    part.setJoint(gfx::Matrix::rotation(kUp, degrees));
    part.transformJoint(gfx::Matrix::translation(place), gfx::Combine::Postcat);
}

CellScene::CellScene(std::filesystem::path programIni, int edition, MachineContext* context)
    : programIni_(std::move(programIni)), edition_(edition), context_(context)
{
}

sim3d::WyObjectData* CellScene::Record() const { return sim3d::recordOf(Machine()); }

gfx::Clump* CellScene::Find(int tag) const
{
    gfx::Clump* machine = Machine();
    return machine ? machine->findTagged(tag) : nullptr;
}

void CellScene::RunVerifyReset(bool start, int flag)
{
    plat::trace(start ? "the verify-reset program is not installed: not started (flag " + std::to_string(flag) + ")"
                      : std::string("the verify-reset program is not installed: nothing to stop"));
}

// Clears the old fixture before it reads the new one, so a return of 0 after that point leaves the
// table bare. SetupVerifyScene has to follow, since the workpiece hangs from the object made here.
int CellScene::BuildViseModels()
{
    const plat::Profile settings(programIni_);
    const int type = settings.GetInt("Graphic", "ViseType", 0);
    gfx::Clump* table = Find(kTable);
    if (!table) return 0;
    // The clamps' part position has the new machine's place as its default; a vise's offsets count from 0.
    const bool clamps = type == 0;
    // Millimetres to metres: the default 35.186 becomes 0.035186.
    float x = float(settings.GetDouble("Graphic", "ViseX", clamps ? celldefault::kClampPartX : 0) * 0.001);
    const float yOffset = float(settings.GetDouble("Graphic", "ViseY", clamps ? celldefault::kClampPartY : 0) * 0.001);
    float angle = float(settings.GetDouble("Graphic", "ViseAngle", 0));
    ProfileVector stock, spacer;
    ReadStockSettings(settings, stock, spacer, true);
    // A rebuild replaces whatever fixture was there.
    DestroyTagged(table, kVise);
    // All kinds of fixture are cleared, not just the current one, as ViseType may have changed
    // since the last build. The tag formulas must match those in BuildClampModels and
    // BuildManualViseClamps.
    for (int k = 1; k <= 4; ++k) DestroyTagged(table, kFirstClamp + 10 * (k - 1));
    for (int n : {1, 2, 5, 6}) DestroyTagged(table, kFirstViseClamp + n - 1);

    float jaw = 0, zOffset = 0;
    gfx::ClumpPtr vise;
    switch (type) {
    case 0: {
        // The clamps stand on the table themselves; this empty holder only gives the workpiece a
        // parent at the part's centre.
        vise = ModelHolder(nullptr);
        const double a = angle * kSceneRadiansPerDegree;
        // ViseX is the part's left end but the holder stands at its centre, so half the turned
        // stock's extent along x is added. A stock 0.1 by 0.05 adds 0.05 at 0 degrees and 0.025 at
        // 90.
        x += float(std::fabs(std::cos(a) * stock[0] / 2) + std::fabs(std::sin(a) * stock[1] / 2));
        BuildClampModels(table);
        break;
    }
    case 1:
        vise = ModelHolder("SmallManualVise.rwx");
        if (IsStraight(angle)) {
            jaw = 0.025f;
            zOffset = 0.0165f;
        } else if (IsRightAngle(angle)) {
            jaw = 0.0515f;
        } else {
            // Any other heading, say 45, is shown straight. Setting the angle to 0 here also makes
            // the clamps below take the straight spacing.
            jaw = 0.0365f;
            zOffset = 0.0165f;
            angle = 0;
        }
        BuildManualViseClamps(table, x, angle);
        break;
    case 2:
        vise = ModelHolder("PneuVise.rwx");
        jaw = 0.139f;
        if (vise) {
            // These jaws get fixed places; SetupVerifyScene moves the jaws of types 1 and 3 to the
            // stock's size instead.
            if (gfx::Clump* a = vise->findTagged(kJawA)) a->setJoint(gfx::Matrix::translation({-0.125f, 0, 0}));
            if (gfx::Clump* b = vise->findTagged(kJawB)) b->setJoint(gfx::Matrix::translation({0, 0, 0.08f}));
        }
        break;
    case 3: vise = ModelHolder("PneuViseSingle.rwx"); break;
    default: break;
    }
    if (!vise) return 0;
    vise->setTag(kVise);
    gfx::Clump* placed = table->addChild(std::move(vise));
    // ViseY counts towards -z, hence the minus. With the default clamp settings and a stock 0.1
    // long at 0 degrees, x is 0.085186 - 0.277086 = -0.1919 and z is -(0.0003224 + 0.0238776) =
    // -0.0242.
    Place(*placed, {x - 0.277086f + jaw, 0.124264f, zOffset - (yOffset + 0.0238776f)}, angle);
    return 1;
}

void CellScene::BuildManualViseClamps(gfx::Clump* table, float viseX, float angle)
{
    if (!table) return;
    const plat::Profile settings(programIni_);
    float d = 0;
    // d widens the gap between the two ends: near and far clamps stand 0.01 + d apart, so 0.06
    // when straight and 0.113 at a right angle.
    if (IsStraight(angle))
        d = 0.05f;
    else if (IsRightAngle(angle))
        d = 0.103f;
    else
        return;
    struct Key {
        int number;
        int fallback;
    };
    // Clamps 1 and 5 are at the near end, 2 and 6 at the far end and turned to face them. With no
    // setting, 5 and 6 are shown and 1 and 2 are not.
    for (const Key key : {Key{1, 0}, Key{2, 0}, Key{5, 1}, Key{6, 1}}) {
        if (settings.GetInt("Graphic", "Clamp" + std::to_string(key.number), key.fallback) == 0) continue;
        gfx::ClumpPtr clamp = gfx::readShape("SmallManualViseClamp.rwx");
        if (!clamp) continue;
        clamp->setTag(kFirstViseClamp + key.number - 1);
        const bool near = key.number == 1 || key.number == 5;
        const float x = near ? viseX - 0.005f : viseX + 0.005f + d;
        const float z = key.number <= 2 ? -0.0188942f : 0.0188942f;
        gfx::Clump* placed = table->addChild(std::move(clamp));
        Place(*placed, {x - 0.2770862f, 0.124264f, z - 0.0238776f}, near ? 0.0f : 180.0f);
    }
}

void CellScene::BuildClampModels(gfx::Clump* table)
{
    if (!table) return;
    const plat::Profile settings(programIni_);
    ProfileVector stock, spacer;
    ReadStockSettings(settings, stock, spacer, true);
    for (int k = 1; k <= 4; ++k) {
        const std::string name = "Clamp" + std::to_string(k);
        if (settings.GetInt("Graphic", name + "Show", 0) == 0) continue;
        const float angle = float(settings.GetDouble("Graphic", name + "Angle", 0));
        float shift = float(settings.GetDouble("Graphic", name + "Shift", 0));
        const float pos = float(settings.GetDouble("Graphic", name + "Pos", 0));
        const bool closed = settings.GetInt("Graphic", name + "IsClosed", 1) != 0;
        // The bar rises onto the stock when the clamp is closed and the stock's top is within its reach.
        float lift = float(spacer[2] + stock[2]) - 0.006f;
        // A stock 0.0254 high without spacer gives a lift of 0.0194, within reach. One 0.04 high
        // gives 0.034, too much, so the bar stays down as for an open clamp.
        if (lift > 0.026f || lift < 0.006f || !closed) lift = 0;
        // Shift is in metres, unlike Pos, which is in millimetres; a value outside 0 to 0.014
        // counts as none.
        if (shift < 0 || shift > 0.014f) shift = 0;

        gfx::ClumpPtr shape = gfx::readShape("SmallClamp.rwx");
        if (!shape) return;
        shape->setTag(kFirstClamp + 10 * (k - 1));
        gfx::Clump* clamp = table->addChild(std::move(shape));
        gfx::Modeller m;
        m.beginClump();
        m.setSurface(0.6f, 0.3f, 0.2f);
        m.setColor(0.4f, 0.4f, 0.4f);
        // The stud grows with the lift so that it still reaches the raised bar.
        m.cylinder(lift + 0.018f, 0.0024f, 0.0024f, 16);
        gfx::ClumpPtr stud = m.endClump();
        if (!stud) return;
        stud->setTag(kClampStud);
        clamp->addChild(std::move(stud));
        // Bars and toe rise together, while the step only slides with the toe. These moves are in
        // the clamp's own axes, so Place below turns them with the clamp.
        PreTranslate(clamp, kClampBarA, {0, lift, 0});
        PreTranslate(clamp, kClampBarB, {0, lift, 0});
        PreTranslate(clamp, kClampToe, {-shift, lift, 0});
        PreTranslate(clamp, kClampStep, {-shift, 0, 0});
        const float z = k <= 2 ? -0.0188942f : 0.0188942f;
        const float heading = k == 1 || k == 3 ? angle : angle + 180;
        Place(*clamp, {pos * 0.001f - 0.277f, 0.124f, z - 0.024f}, heading);
        // The nut stays square to the table.
        if (gfx::Clump* nut = clamp->findTagged(kClampNut)) SetHeading(*nut, -heading);
    }
}

// Once the verify reset is started, each way out also stops it. Without a usable fixture no stock
// is placed, but the redraw and sceneReady still follow.
void CellScene::SetupVerifyScene(int resetFlag)
{
    if (edition_ == 0) return;
    RunVerifyReset(true, resetFlag);
    sim3d::WyObjectData* record = Record();
    if (!record) {
        RunVerifyReset(false, 0);
        return;
    }
    const plat::Profile settings(programIni_);
    ProfileVector stock, spacer;
    const int color = ReadStockSettings(settings, stock, spacer, true);
    const float l = float(stock[0]), w = float(stock[1]), h = float(stock[2]), sh = float(spacer[2]);
    const int type = settings.GetInt("Graphic", "ViseType", 0);
    const float partOffset = float(settings.GetDouble("Graphic", "PartOffset", 0) * 0.001);
    // Only the spacer goes here; the old workpiece is left for PlaceWorkpiece, which may keep its
    // mesh.
    if (gfx::Clump* old = Find(kSpacer)) gfx::Clump::destroy(old);
    gfx::Clump* vise = Find(kVise);
    gfx::Vec3 offset;
    bool placed = vise != nullptr;
    if (placed) {
        gfx::Clump* jawA = vise->findTagged(kJawA);
        gfx::Clump* jawB = vise->findTagged(kJawB);
        switch (type) {
        // The offset is the stock's middle in the fixture's axes, leaving out the spacer, which
        // PlaceWorkpiece adds. Here h / 2 stands the stock on the holder's origin.
        case 0: offset = {0, h / 2, 0}; break;
        case 1:
            // Subtracting the half width keeps one face at z -0.0295 for any stock width; the jaws
            // then move by the full width.
            offset = {partOffset, h / 2 + 0.0287f, w / 2 - 0.0295f};
            if (jawA && jawB) {
                jawA->setJoint(gfx::Matrix::translation({-w, 0, 0}));
                jawB->setJoint(gfx::Matrix::translation({-w, 0, 0}));
            } else {
                placed = false;
            }
            break;
        case 2:
            // The left end stays at x -0.077 and the +z face at 0.043, whatever the stock's size.
            offset = {l / 2 - 0.077f, h / 2 + 0.012f, 0.043f - w / 2};
            placed = jawA && jawB;
            break;
        case 3:
            offset = {l / 2 + 0.03f, h / 2, w / 2 - 0.0225f};
            // The jaw moves only by what the stock exceeds 0.02 in length and width, so a smaller
            // stock leaves it at zero.
            if (jawA) jawA->setJoint(gfx::Matrix::translation({std::max(l, 0.02f) - 0.02f, 0, std::max(w, 0.02f) - 0.02f}));
            break;
        // The clamping kit's clamps and jaw stand on the table round the stock: the stock stands on the table too,
        // as on the clamps, where the verification and the samples have it (centred on the kit's origin it would
        // lie half sunk in the table).
        case 4: offset = {0, h / 2, 0}; break;
        default: placed = false; break;
        }
    }
    if (placed) PlaceWorkpiece(*vise, {l, h, w}, sh, offset, color);
    ShowWorkpiece(workpieceShown ? workpieceShown() : true);
    if (sceneReady) sceneReady();
    RunVerifyReset(false, 0);
}

void CellScene::PlaceWorkpiece(gfx::Clump& fixture, gfx::Vec3 size, float spacerHeight, gfx::Vec3 offset, int color)
{
    sim3d::WyObjectData* record = Record();
    if (!record) return;
    const plat::Profile settings(programIni_);
    const float l = size.x, h = size.y, w = size.z, sh = spacerHeight;
    gfx::Clump* vise = &fixture;
    gfx::Clump* old = Find(kWorkpiece);
    float shift = 0;
    gfx::Clump* workpiece = nullptr;
    gfx::ClumpPtr made;
    const Verify3DSettings verify3D = ReadVerify3DSettings(settings, StockMachine::Mill);
    if (verify3D.cut) {
        // The polygon size is in inches, the mesh in metres.
        const float cell = float(verify3D.polygonSize * 0.0254);
        StockMesh mesh = BuildStockMesh(l, h, w, cell, color, old);
        record->solidText = mesh.vertexCount;
        workpiece = mesh.clump;
        made = std::move(mesh.made);
        // Without a `made` the mesh is the old workpiece used again. It is detached only when it
        // hangs from another fixture, so that it can be added to this one below.
        if (!made && workpiece->parent() != vise) made = workpiece->detach();
        // The mesh is placed by its underside, the plain block by its middle. With h 0.02, spacer
        // 0.01 and offset.y 0.01, the mesh goes to y 0.01 and the block to 0.02: both rest on the
        // spacer's top.
        shift = -h / 2;
    } else {
        if (old) gfx::Clump::destroy(old);
        ForgetStockMeshCache();
        made = sceneparts::LitBlock({l, h, w}, SceneColor(color));
        workpiece = made.get();
        record->solidText = 0;
    }
    if (workpiece) {
        workpiece->setTag(kWorkpiece);
        if (made) vise->addChild(std::move(made));
        workpiece->setJoint(gfx::Matrix::translation({offset.x, offset.y + sh + shift, offset.z}));
        // The record names a stock only when it is the mesh; for a block the link is cleared, so
        // no handle of a destroyed workpiece remains.
        record->linkedObject = record->solidText ? std::int32_t(workpiece->handle()) : 0;
    }
    if (gfx::ClumpPtr spacerBlock = sceneparts::LitBlock({l, sh, w}, {0.85f, 0.85f, 0.7f})) {
        spacerBlock->setTag(kSpacer);
        gfx::Clump* s = vise->addChild(std::move(spacerBlock));
        s->setJoint(gfx::Matrix::translation({offset.x, offset.y + sh / 2 - h / 2, offset.z}));
    }
}

void CellScene::ShowWorkpiece(bool show)
{
    if (gfx::Clump* workpiece = Find(kWorkpiece)) workpiece->setStateAll(show ? gfx::kClumpOn : gfx::kClumpOff);
    if (render) render();
}

double CellScene::RemovedStockVolume() const
{
    const sim3d::WyObjectData* record = Record();
    gfx::Clump* workpiece = Find(kWorkpiece);
    // solidText is the mesh's vertex count, so 0 means a plain block.
    if (!record || !workpiece || record->solidText == 0) return 0;
    return StockMeshRemovedVolume(*workpiece) / (0.0254 * 0.0254 * 0.0254);
}

// Both arguments are also results. 50 percent gives 15 - 135 = -120 degrees; 100 gives 60 and
// comes back as 0 with flag 1. Without a knob neither is changed.
void CellScene::TurnSpeedKnob(int& percentage, int& flag)
{
    gfx::Clump* knob = Find(kSpeedKnob);
    if (!knob) return;
    float degrees = 60;
    if (percentage == 0 || percentage == 100) {
        percentage = 0;
        flag = 1;
    } else {
        degrees = float(15 - int(std::trunc(percentage * 270.0 / 100.0)));
        flag = 0;
    }
    SetHeading(*knob, degrees);
    // No redraw is asked for here while kFlagRunning is set; without a context there always is.
    if (render && !(context_ && (context_->flags.load() & kFlagRunning))) render();
}
