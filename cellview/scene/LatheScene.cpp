/*
 * Places and moves the chuck, stock, tailstock and turret by looking up tagged parts under the
 * machine object and setting their joints from the INI, read afresh by each builder. The stock
 * hangs under the chuck (tag 200), so the chuck model has to be settled before the stock is built.
 * The machine's record is the shared state: building the stock notes the ring stock in it, and
 * showing the current station notes the cutting tool, which the origin measurement later reads
 * back. Saving the workpiece borrows the stock from the scene and puts it back.
 */
#include "cellview/scene/LatheScene.h"

#include "cellview/scene/CellScene.h"

#include "core/context/MachineContext.h"
#include "lathe/CTToolLibrary.h"
#include "lathe/LatheTools.h"
#include "lathe/Turret.h"
#include "lathe/TurretState.h"
#include "platform/Profile.h"
#include "sim3d/engine/WyObjectData.h"
#include "verify/StockSettings.h"

#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include <cmath>
#include <mutex>

namespace {

constexpr gfx::Vec3 kSpindleAxis{1, 0, 0};
constexpr double kMetresPerInch = 25.4 / 1000;

// The stock's modelling: lighting, the colour, sampling, the solids laid along the spindle axis.
void BeginStockClump(gfx::Modeller& m, gfx::Real diffuse, gfx::Color color)
{
    // The quarter turn comes before the solids are added: they are modelled along y, and -90
    // degrees about z lays +y on +x, the spindle axis.
    m.beginClump();
    m.setSurface(0.6f, diffuse, 0.1f + diffuse / 2);
    m.setColor(color.r, color.g, color.b);
    m.setGeometrySampling(4);
    m.setLightSampling(2);
    m.rotate({0, 0, 1}, -90);
}

// A closed cylinder of the length along the axis.
void StockCylinder(gfx::Modeller& m, gfx::Real length, gfx::Real radius)
{
    m.cylinder(length, radius, radius, 32);
    m.disc(length, radius, 32);
    m.disc(0, -radius, 32);
}

// The ring is modelled with a radius of 0.05 (diameter 0.1) and brought to size by its joint: a
// diameter of 0.0254 gives a scale of 0.254 and a radius of 0.0127. The x scale stays 1, so `at`
// and `thickness` remain true metres. StockShape reads the radius back from this scale, so the
// 0.05 and the factor 10 must change together with it.
gfx::ClumpPtr StockRing(gfx::Real at, gfx::Real thickness, gfx::Color color, gfx::Real diameter, int tag)
{
    gfx::Modeller m;
    BeginStockClump(m, 0.2f, color);
    m.translate({0, at, 0});
    m.cylinder(thickness, 0.05f, 0.05f, 32);
    m.setSurface(0.75f, 0.2f, 0.1f);
    m.disc(thickness, 0.0498f, 32);
    m.disc(0, -0.0498f, 32);
    gfx::ClumpPtr ring = m.endClump();
    if (!ring) return nullptr;
    ring->setJoint(gfx::Matrix::scaling({1, 10 * diameter, 10 * diameter}));
    ring->setTag(tag);
    return ring;
}

}  // namespace

LatheScene::LatheScene(std::filesystem::path programIni, int edition, MachineContext* context, bool kavlathe)
    : programIni_(std::move(programIni)), edition_(edition), context_(context), kav_(kavlathe)
{
}

sim3d::WyObjectData* LatheScene::Record() const { return sim3d::recordOf(Machine()); }

// Null without a machine, and also when the search ends at the machine object itself, so
// DestroyTagged cannot take the whole machine away.
gfx::Clump* LatheScene::Find(int tag) const
{
    gfx::Clump* machine = Machine();
    gfx::Clump* part = machine ? machine->findTagged(tag) : nullptr;
    return part == machine ? nullptr : part;
}

bool LatheScene::TurretEnabled() const { return IsTurretEnabled() != 0; }

// Searches again after each removal, so several parts with the same tag all go.
void LatheScene::DestroyTagged(int tag)
{
    while (gfx::Clump* part = Find(tag)) gfx::Clump::destroy(part);
}

void LatheScene::Redraw()
{
    // Nothing is drawn from here while the running flag is set; without a context there is no such
    // flag and the scene is drawn.
    if (render && !(context_ && (context_->flags.load() & kFlagRunning))) render();
}

int LatheScene::UpdateChuckModel3D()
{
    gfx::Clump* body = Find(4);
    if (!body) return 0;
    const plat::Profile settings(programIni_);
    const int type = settings.GetInt("Graphic", "ChuckType", -1);
    const int holder = settings.GetInt("Graphic", "StockHolder", 0);
    const char* shape = nullptr;
    float offset = 0.023f;
    if (kav_) {
        // Any chuck type but the manual one keeps the machine's own chuck.
        if (type != 0) {
            SwitchOffOpenedShield(settings);
            return Find(200) ? 1 : 0;
        }
        if (holder == 0) {
            shape = "KvlManualChuck.rwx";
            offset = 0.06f;
        } else if (holder == 1) {
            shape = "Kvl5cCollet.rwx";
            offset = 0.027f;
        } else {
            return 0;
        }
    } else if (type == 1) {
        shape = "ZorlatheAirChuck.rwx";
    } else if (type == 0 && (holder == 0 || holder == 1)) {
        shape = holder == 0 ? "ZorlatheCompactChuck.rwx" : "ZorlatheFullChuck.rwx";
    } else {
        return 0;
    }
    // The chuck is only ever replaced, not added: a cell without a part 200 is left as it is.
    if (!Find(200)) return 0;
    // The new model is read before the old one goes: a shape that cannot be read leaves the chuck there.
    gfx::ClumpPtr model = gfx::readShape(shape);
    if (!model) return 0;
    DestroyTagged(200);
    if (kav_) {
        for (int tag : {34, 35, 36}) DestroyTagged(tag);
        // Only the body's own state is changed, not its whole hierarchy, because the collet is
        // added below as a child of this body.
        if (holder == 1) body->setState(gfx::kClumpOff);
    }
    // The new model takes over tag 200, by which the next call and BuildLatheStock3D find it. A
    // stock hung under the old chuck does not move over, so the stock has to be built again
    // afterwards.
    model->setTag(200);
    gfx::Clump* placed = body->addChild(std::move(model));
    placed->setJoint(gfx::Matrix::translation({offset, 0, 0}));
    if (kav_) SwitchOffOpenedShield(settings);
    return 1;
}

void LatheScene::SwitchOffOpenedShield(const plat::Profile& settings)
{
    // A shield opened by hand has no opener: its cylinder, linkage and door are not there.
    if (settings.GetInt("Graphic", "ShieldType", -1) != 0) return;
    // Reached only for an explicit ShieldType of 0; a missing setting reads as -1 and leaves these
    // parts alone.
    for (int tag : {45, 46, 47, 48, 49, 50, 51, 53, 54, 60, 61})
        if (gfx::Clump* part = Find(tag)) part->setStateAll(gfx::kClumpOff);
}

void LatheScene::UpdateTailstock3D()
{
    const plat::Profile settings(programIni_);
    const double base = settings.GetDouble("Graphic", "TailStockBase", 0);
    const double quill = settings.GetDouble("Graphic", "TailStockSpindle", 0);
    const bool shown = !kav_ || TurretEnabled();
    gfx::Clump* basePart = Find(TailstockBaseTag());
    if (basePart) basePart->setStateAll(shown ? gfx::kClumpOn : gfx::kClumpOff);
    if (kav_)
        if (gfx::Clump* guard = Find(55)) guard->setStateAll(shown ? gfx::kClumpOn : gfx::kClumpOff);
    if (!shown) return;
    // Joints are set outright, not added to, so repeated calls do not creep: a TailStockBase of 50
    // always means 0.05 m towards smaller x from the modelled position.
    if (basePart) basePart->setJoint(gfx::Matrix::translation({float(-base / 1000), 0, 0}));
    if (gfx::Clump* q = Find(TailstockQuillTag())) q->setJoint(gfx::Matrix::translation({float(-quill / 1000), 0, 0}));
}

// `mm` counts from the modelled position, not from the last one: 10 given twice leaves the part at
// 10. The INI is not written, so UpdateTailstock3D puts the part back to the stored value.
void LatheScene::MoveTailstockPart(bool base, double mm)
{
    if (gfx::Clump* part = Find(base ? TailstockBaseTag() : TailstockQuillTag()))
        part->setJoint(gfx::Matrix::translation({float(-mm / 1000), 0, 0}));
    if (render) render();
}

bool LatheScene::PartWorldX(int tag, double& x) const
{
    gfx::Clump* part = Find(tag);
    if (part) x = part->worldOrigin().x;
    return part != nullptr;
}

bool LatheScene::PartNoseX(int tag, double& x) const
{
    gfx::Clump* part = Find(tag);
    const gfx::Box box = part ? part->worldBounds() : gfx::Box{};
    if (!part || box.empty()) return false;
    x = box.min.x;
    return true;
}

void LatheScene::BuildLatheStock3D(int resetFlag)
{
    if (edition_ == 0) return;
    // Opens the reset that the call with false closes; each way out below this line has to make
    // that closing call.
    CellScene::RunVerifyReset(true, resetFlag);
    sim3d::WyObjectData* record = Record();
    if (!record) {
        CellScene::RunVerifyReset(false, 0);
        return;
    }
    const plat::Profile settings(programIni_);
    const Verify3DSettings verify3D = ReadVerify3DSettings(settings, StockMachine::Lathe);
    PairXZ dim;
    const int colour = GetVerifyStockDim(settings, dim);
    // The colour holds red in its lowest byte, then green, then blue: 0x0000FF is pure red.
    const float length = float(dim.z), diameter = float(dim.x);
    const gfx::Color color{float(colour & 0xff) / 255, float((colour >> 8) & 0xff) / 255,
                           float((colour >> 16) & 0xff) / 255};
    const int type = settings.GetInt("Graphic", "ChuckType", 0);
    const int holder = settings.GetInt("Graphic", "StockHolder", 0);
    gfx::Clump* chuck = Find(200);
    // `r0` is the stock's offset along the spindle from the chuck's origin. It depends on which
    // holder is fitted, and only the Kavlathe's collet goes without the three jaws.
    float r0 = 0;
    bool placed = chuck != nullptr && (type == 0 || type == 1);
    bool needsJaws = true;
    if (kav_) {
        r0 = 0.02f;
        if (type == 0 && holder == 1) {
            r0 = -0.015f;
            needsJaws = false;
        }
    } else {
        r0 = type == 1 || holder == 1 ? 0.052f : 0.027f;
    }
    if (placed && needsJaws) {
        gfx::Clump* a = Find(201);
        gfx::Clump* b = Find(202);
        gfx::Clump* c = Find(203);
        // One missing jaw is enough to build no new stock; a stock already in the chuck then
        // stays, since it is removed only further down.
        placed = a && b && c;
        if (placed) {
            const int output = settings.GetInt("Graphic", "ChuckACC", 1);
            bool open = false;
            if (type != 0 && context_) {
                std::lock_guard<std::mutex> io(context_->ioLock);
                open = context_->outputs.state.TestBit(output);
            }
            // Closed jaws stand 2 mm inside the stock's surface: a 0.0254 m diameter gives 0.0127
            // - 0.002 = 0.0107. Below, that distance is laid out in three directions 120 degrees
            // apart, -1/2 and 0.866 being the cosine and sine parts.
            const float j = open ? 0.03f : diameter / 2 - 0.002f;
            a->setJoint(gfx::Matrix::translation({0, j, 0}));
            b->setJoint(gfx::Matrix::translation({0, -j / 2, -0.866f * j}));
            c->setJoint(gfx::Matrix::translation({0, -j / 2, 0.866f * j}));
        }
    }
    if (placed) {
        DestroyTagged(400);
        gfx::Modeller m;
        BeginStockClump(m, 0.3f, color);
        gfx::ClumpPtr stock;
        if (verify3D.cut) {
            // A solid stub of 15 mm carries the rings as its children; they start at 0.015, where
            // it ends.
            StockCylinder(m, 0.015f, diameter / 2);
            stock = m.endClump();
            const double s = verify3D.polygonSize * kMetresPerInch;
            // A ring thinner than a micrometre would make millions: such a setting gives the plain stock's one ring.
            const double ratio = s > 1e-6 ? length / s : 1;
            const int whole = int(std::min(std::trunc(ratio), 100000.0));
            // What whole rings do not fill becomes one thinner ring, unless it is 0.1 mm or less.
            // A 0.0508 m bar with a size of 0.03 inch (0.000762 m) gives 66 whole rings and a last
            // one of about 0.000508 m, tagged 467. At the cap of 100000 the remaining length
            // likewise goes into one ring.
            const double rest = (ratio - whole) * s;
            for (int i = 0; stock && i < whole; ++i)
                stock->addChild(StockRing(float(0.015 + i * s), float(s), color, diameter, 401 + i));
            if (stock && rest > 0.0001)
                stock->addChild(StockRing(float(0.015 + whole * s), float(rest), color, diameter, 401 + whole));
            // The record holds the number of full-thickness rings and the stock's handle; the
            // plain bar sets both to 0, so no handle of a destroyed ring stock stays behind.
            record->solidText = whole;
            record->linkedObject = stock ? std::int32_t(stock->handle()) : 0;
        } else {
            // The same 15 mm is added here, so the plain bar reaches as far as stub and rings
            // together.
            StockCylinder(m, length + 0.015f, diameter / 2);
            stock = m.endClump();
            record->solidText = 0;
            record->linkedObject = 0;
        }
        if (stock) {
            stock->setTag(400);
            gfx::Clump* s = chuck->addChild(std::move(stock));
            s->setJoint(gfx::Matrix::translation({r0, 0, 0}));
        }
    }
    ShowWorkpiece(workpieceShown ? workpieceShown() : true);
    resetPartEnabled = verify3D.cut;
    CellScene::RunVerifyReset(false, 0);
}

void LatheScene::ShowWorkpiece(bool show)
{
    if (gfx::Clump* stock = Find(400)) stock->setStateAll(show ? gfx::kClumpOn : gfx::kClumpOff);
    if (render) render();
}

int LatheScene::ShowTurretStation3D(int step)
{
    gfx::Clump* turret = Find(100);
    sim3d::WyObjectData* record = Record();
    if (!turret || !record) return 0;
    // Cleared first, so that after a step of 5 degrees no tool counts as cutting and
    // ToolToOriginShift returns false until a call with -1 names one again.
    record->reserved[0] = 0;
    record->uniformScale = 0;
    if (step == -1) {
        const TurretState* state = context_ ? context_->turret : nullptr;
        const int c = state && IsTurretStation(state->currentStation.load()) ? state->currentStation.load() : 0;
        // Set outright from the station, which also undoes earlier 5-degree steps: station 3
        // stands at 135 degrees and its tool is part 114. An invalid station, or no turret state,
        // counts as 0.
        turret->setJoint(gfx::Matrix::rotation(kSpindleAxis, float(c) * 45));
        gfx::Clump* tool = Find(111 + c);
        record->reserved[0] = tool ? std::int32_t(tool->handle()) : 0;
        const int t = state ? state->stationTools[std::size_t(c)].load() : 0;
        const CTToolLibrary* library = GetLatheToolLibrary();
        record->uniformScale = library && t > 0 ? library->GetTool(t).GetShapeIndex() : 0;
    } else {
        // Combined with the present joint, so steps add up: two calls with 0 turn the turret by 10
        // degrees.
        turret->transformJoint(gfx::Matrix::rotation(kSpindleAxis, step == 0 ? 5.0f : -5.0f), gfx::Combine::Postcat);
    }
    Redraw();
    return 1;
}

bool LatheScene::ToolToOriginShift(PairXZ stockOrigin, double shift[2]) const
{
    gfx::Clump* stock = Find(400);
    const sim3d::WyObjectData* record = Record();
    gfx::Clump* tool = record && record->reserved[0] ? gfx::Clump::fromHandle(std::uint32_t(record->reserved[0])) : nullptr;
    if (!stock || !tool || tool->vertexCount() == 0) return false;
    gfx::Vec3 origin = stock->worldOrigin();
    // The reference point lies 15.1 mm out from the stock's origin, 0.1 mm past the start of the
    // rings.
    origin.x += 0.0151f;
    const gfx::Matrix ltw = tool->localToWorld();
    gfx::Vec3 lowest{0, 100, 0};
    // Vertices are numbered from 1. They are compared in world coordinates, so the turret's
    // present angle decides which one is lowest.
    for (int k = 1; k <= tool->vertexCount(); ++k) {
        const gfx::Vec3 v = ltw.transformPoint(tool->vertex(k));
        if (v.y < lowest.y) lowest = v;
    }
    const double d0 = origin.x - lowest.x;
    const double d1 = (origin.y - lowest.y) / 0.87;
    // Metres become inches, then the Z origin is subtracted and the X origin added: a `d0` of
    // 0.0254 with an origin Z of 0.5 gives 1 - 0.5 = 0.5.
    shift[0] = d0 * 1000 / 25.4 - stockOrigin.z;
    shift[1] = d1 * 1000 / 25.4 + stockOrigin.x;
    return true;
}

bool LatheScene::SaveWorkpiece(const std::filesystem::path& file)
{
    gfx::Clump* stock = Find(400);
    gfx::Clump* parent = stock ? stock->parent() : nullptr;
    if (!parent) return false;
    const gfx::Matrix world = stock->localToWorld();
    const bool rings = stock->childCount() > 0;
    // From here `owned` alone holds the stock; returning before addChild would destroy it. That is
    // why a failed write is only remembered in `written` and reported at the end.
    gfx::ClumpPtr owned = stock->detach();
    owned->setJoint(world);
    const gfx::Box box = owned->bounds();
    if (!box.empty()) {
        // The stock is raised by half its height plus 0.1 mm, so its underside clears y = 0.
        const float h = (box.max.y - box.min.y) / 2 + 0.0001f;
        const float t = rings ? -box.max.x : -box.max.x / 2;
        owned->setJoint(gfx::Matrix::translation({t, h, 0}));
    }
    const bool written = gfx::writeShape(file.string(), *owned);
    gfx::Matrix joint = world;
    // World placement times the parent's inverse gives the joint that puts the stock back exactly
    // where it stood.
    if (auto inverse = parent->localToWorld().inverse()) joint.combine(*inverse, gfx::Combine::Postcat);
    owned->setJoint(joint);
    parent->addChild(std::move(owned));
    return written;
}
