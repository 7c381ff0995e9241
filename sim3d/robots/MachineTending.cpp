#include "sim3d/robots/MachineTending.h"

#include "sim3d/robots/Gripper.h"
#include "sim3d/robots/PartDropping.h"
#include "sim3d/robots/ProbeCamera.h"
#include "sim3d/robots/RobotImpact.h"
#include "sim3d/robots/RobotJoints.h"
#include "sim3d/robots/TimedActions.h"

#include "sim3d/CellSim/AxesSets.h"
#include "sim3d/CellSim/CncModels.h"
#include "sim3d/CellSim/DigitalIo.h"
#include "sim3d/CellSim/ImpactReply.h"
#include "sim3d/CellSim/LatheBuilders.h"
#include "sim3d/CellSim/RobotTaskTable.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ObjectOperations.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/World.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"
#include "gfx/Scene.h"

#include "platform/Profile.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace sim3d {

namespace {

constexpr int kClampBody = 200;
// Where a part laid into a mill's vise is pushed to: its vertex nearest this point of the vise's frame goes there.
constexpr gfx::Vec3 kViseReference{-0.077f, 0.012f, 0.043f};
// The faces of the pneumatic vise's jaws in their own frames: jaw 201 grips with its x = 0 face, jaw 202 with
// its z = -0.008 face.
constexpr float kJaw202Face = -0.008f;

void tendingAsterisk()
{
    if (IWindowSystem* w = globals().windows) w->beep();
}

// The robot of set 1, which tends the machines; null without one (quietly).
RobotTaskEntry* tendingRobot(SimContext& ctx)
{
    return TaskEntryOfSet(ctx, 1, "");
}

bool isMillModel(CncModel m)
{
    return m == CncModel::Kavmill || m == CncModel::Zormill || m == CncModel::Quillmill || m == CncModel::Dovemill;
}

bool isLatheModel(CncModel m)
{
    return m == CncModel::Kavlathe || m == CncModel::Zorlathe;
}

// The robots whose gripper can still hold a part that the clamp takes over.
bool isGrippingRobot(const WyObjectData& r)
{
    for (const char* t : {"WY4", "WY2", "WY5", "WY5P", "TQ3", "WY9"})
        if (r.isType(t)) return true;
    return false;
}

// The robots' path points are not what a probe looks for.
class PathPointsHidden {
public:
    explicit PathPointsHidden(SimContext& ctx)
    {
        if (!ctx.scene) return;
        ctx.scene->forEachClump([this](gfx::Clump& c) {
            if (c.tag() >= kFirstPathPointTag && c.tag() <= kLastPathPointTag) hidden_.push_back({c.handle(), c.state()});
        });
        for (const auto& h : hidden_)
            if (gfx::Clump* c = gfx::Clump::fromHandle(h.first)) c->setStateAll(gfx::kClumpOff);
    }
    ~PathPointsHidden()
    {
        for (const auto& h : hidden_)
            if (gfx::Clump* c = gfx::Clump::fromHandle(h.first)) c->setStateAll(h.second);
    }
    PathPointsHidden(const PathPointsHidden&) = delete;
    PathPointsHidden& operator=(const PathPointsHidden&) = delete;

private:
    std::vector<std::pair<std::uint32_t, int>> hidden_;
};

// The object whose record the clump carries (itself or its root's); null for anything else.
gfx::Clump* objectOfHit(gfx::Clump* hit)
{
    if (!hit) return nullptr;
    if (recordOf(hit)) return hit;
    gfx::Clump* root = hit->root();
    return recordOf(root) ? root : nullptr;
}

// What the clamp's probe sees between its jaws: a grippable part, or null.
gfx::Clump* partBetweenJaws(SimContext& ctx, gfx::Clump& machine, int jawA, int vertexA, int jawB, int vertexB)
{
    gfx::Clump* a = machine.findTagged(jawA);
    gfx::Clump* b = machine.findTagged(jawB);
    if (!a || !b || vertexA > a->vertexCount() || vertexB > b->vertexCount()) return nullptr;
    const gfx::Vec3 from = a->toWorld(a->vertex(vertexA)), to = b->toWorld(b->vertex(vertexB));
    constexpr float kBack = 0.049f;
    const PathPointsHidden hidden(ctx);
    const gfx::PickResult hit = ProbeTowards(ctx, from, to, kBack, kBack + VectorDistance(from, to));
    gfx::Clump* object = objectOfHit(hit.clump);
    const WyObjectData* r = recordOf(object);
    return r && IsGrippableType(r->typeName) ? object : nullptr;
}

// The robot that still holds the part lets go of it: the part keeps its place in the world, loose.
gfx::ClumpPtr takeFromRobot(SimContext& ctx, gfx::Clump& part)
{
    gfx::Clump* robot = part.root();
    const WyObjectData* r = recordOf(robot);
    if (robot == &part || !r || !isGrippingRobot(*r)) return nullptr;
    if (RobotTaskEntry* e = FindRobotTask(ctx, robot))
        if (Gripper* g = GripperOf(ctx, *e); g && g->held == part.handle()) g->held = 0;
    part.setJoint(part.localToWorld());
    return part.detach();
}

// The part becomes a child of the holder, keeping its place in the world.
gfx::Clump* attachKeepingPlace(gfx::Clump& holder, gfx::ClumpPtr part)
{
    if (!part) return nullptr;
    gfx::Matrix placed = part->joint();
    if (auto inverse = holder.localToWorld().inverse()) placed.combine(*inverse, gfx::Combine::Postcat);
    part->setJoint(placed);
    return holder.addChild(std::move(part));
}

float tendingAngle360(float a)
{
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360 : a;
}

// A part in a mill's vise: squared to a quarter turn of the vise and pushed into its reference corner, the
// jaws closed on its sides.
void seatInVise(gfx::Clump& vise, gfx::Clump& part, gfx::Clump& jawA, gfx::Clump& jawB)
{
    const float relative = tendingAngle360(GetClumpWorldAngle(part) - GetClumpWorldAngle(vise));
    if ((relative > 45 && relative < 135) || (relative > 225 && relative < 295))
        part.transformJoint(gfx::Matrix::rotation({0, 1, 0}, 90), gfx::Combine::Precat);
    gfx::Vec3 nearest = kViseReference;
    float best = std::numeric_limits<float>::max();
    for (int v = 1; v <= part.vertexCount(); ++v) {
        const gfx::Vec3 p = part.joint().transformPoint(part.vertex(v));
        const float d = VectorDistance(p, kViseReference);
        if (d < best) best = d, nearest = p;
    }
    part.transformJoint(gfx::Matrix::translation(kViseReference - nearest), gfx::Combine::Postcat);
    gfx::Box box;
    for (int v = 1; v <= part.vertexCount(); ++v) box.add(part.joint().transformPoint(part.vertex(v)));
    if (box.empty()) return;
    jawA.setJoint(gfx::Matrix::translation({box.min.x, 0, 0}));
    jawB.setJoint(gfx::Matrix::translation({0, 0, box.max.z - kJaw202Face}));
}

void openClampJaws(gfx::Clump& machine, bool lathe)
{
    if (lathe) {
        PoseChuckJaws(machine, 0.03f);
        return;
    }
    machine.findTagged(201)->setJoint(gfx::Matrix::translation({-0.125f, 0, 0}));
    machine.findTagged(202)->setJoint(gfx::Matrix::translation({0, 0, 0.08f}));
}

}  // namespace

void QueueMachineStep(SimContext& ctx, gfx::Clump& machine, std::int64_t due, ActionKind kind, gfx::Clump* part,
                      gfx::Vec3 v, int code)
{
    TimedAction a;
    a.kind = std::int16_t(kind);
    a.object = machine.handle();
    a.part = part ? part->handle() : 0;
    a.vector = v;
    a.code = std::int16_t(code);
    a.due = due;
    AddTimedAction(ctx, a);
}

namespace {

void queueStep(SimContext& ctx, gfx::Clump& machine, std::int64_t due, ActionKind kind, gfx::Clump* part, gfx::Vec3 v,
               int code = 0)
{
    QueueMachineStep(ctx, machine, due, kind, part, v, code);
}

bool machineInputOn(SimContext& ctx, const WyObjectData& machine)
{
    CellState* cell = CellStateOf(ctx);
    const int slot = machine.uniformScale;
    if (!cell || slot < 0 || slot >= kChannelSlots) return false;
    return cell->io.inputs[1][std::size_t(slot)].state == kChannelOn;
}

// The machine model of the object; none for other objects.
std::optional<CncModel> tendedModel(const gfx::Clump& machine)
{
    const WyObjectData* r = recordOf(&machine);
    return r ? CncModelOfType(r->typeText()) : std::nullopt;
}

}  // namespace

bool MachineCycleMayStart(SimContext& ctx, const gfx::Clump& machine, int value)
{
    const WyObjectData* r = recordOf(&machine);
    return value == 1 && r && !machineInputOn(ctx, *r);
}

namespace {

bool cycleMayStart(SimContext& ctx, const gfx::Clump& machine, int value)
{
    return MachineCycleMayStart(ctx, machine, value);
}

struct MillStrokes {
    int table, second, spindle;
    float f, g, h;
};

MillStrokes millStrokes(CncModel m)
{
    switch (m) {
    case CncModel::Kavmill: return {14, 13, 7, 0.032f, 0.014f, 0};
    case CncModel::Quillmill: return {2, 3, 4, 0.034f, 0.014f, 0};
    case CncModel::Dovemill: return {2, 3, 4, 0.032f, 0.022f, 0.01f};
    default: return {2, 3, 4, 0.02f, 0.014f, 0};
    }
}

struct LatheStrokes {
    int carriage, cross, spindle;
    float a, b;
};

LatheStrokes latheStrokes(CncModel m)
{
    return m == CncModel::Kavlathe ? LatheStrokes{3, 2, 4, 0.036f, 0.04f} : LatheStrokes{2, 3, 4, 0.024f, 0.028f};
}

// True when the robot of set 1 still grips the part clamped in the machine: its gripper not fully open and its
// tool point inside the part's box.
bool robotGripsClampedPart(SimContext& ctx, gfx::Clump& machine)
{
    const WyObjectData* record = recordOf(&machine);
    if (!record || record->link == 0) return false;
    // Until the clamp first closes the word holds the model's own handle, which may be any object's id.
    gfx::Clump* part = FindObjectByIntId(ctx, record->link);
    if (part && part->root() != &machine) return false;
    RobotTaskEntry* e = tendingRobot(ctx);
    Gripper* g = e ? GripperOf(ctx, *e) : nullptr;
    gfx::Vec3 tip;
    if (!part || !g || g->opening >= g->maxOpening || !GetRobotTipPosition(ctx, tip)) return false;
    const gfx::Box b = part->worldBounds();
    return !b.empty() && tip.x >= b.min.x && tip.x <= b.max.x && tip.y >= b.min.y && tip.y <= b.max.y &&
           tip.z >= b.min.z && tip.z <= b.max.z;
}

gfx::Vec3 feederPoint(const gfx::Clump& feeder, float height)
{
    return feeder.toWorld({0, height, 0});
}

// The part placed at the point of the world (its turn kept as none: a plain translation in its parent's frame).
void placeBlankAt(gfx::Clump& part, gfx::Vec3 world)
{
    gfx::Vec3 local = world;
    if (const gfx::Clump* parent = part.parent())
        if (auto inverse = parent->localToWorld().inverse()) local = inverse->transformPoint(world);
    part.setJoint(gfx::Matrix::translation(local));
}

}  // namespace

int MachineCycleTime(SimContext& ctx, const gfx::Clump& machine)
{
    const WyObjectData* r = recordOf(&machine);
    if (!r) return 1;
    const std::optional<CncModel> model = CncModelOfType(r->typeText());
    const bool turning = (model && isLatheModel(*model)) || r->isType("BXFL");
    const int seconds = plat::Profile(ctx.layoutPath).GetInt(std::string(r->nameText()), "CycleTime", turning ? 0 : 20);
    // The table shakes once a second, out and back.
    return seconds % 2 == 0 ? seconds + 1 : seconds;
}

bool RefuseCycleWhileGripped(SimContext& ctx, gfx::Clump& machine)
{
    if (!robotGripsClampedPart(ctx, machine)) return false;
    SendLineMsg(&ctx, formatText(AppText("ImpactWith"), {recordOf(&machine)->nameText()}));
    if (ctx.initSendStatus == 1) SendCellMessage(&ctx, ImpactReplyText(ctx, 1, kReplyImpact));
    return true;
}

bool ToolTravelMeetsRobot(SimContext& ctx, gfx::Clump& first, gfx::Vec3 firstTravel, gfx::Clump& second,
                          gfx::Vec3 secondTravel)
{
    RobotTaskEntry* robot = tendingRobot(ctx);
    if (!robot) return false;
    first.transformJoint(gfx::Matrix::translation(firstTravel), gfx::Combine::Postcat);
    second.transformJoint(gfx::Matrix::translation(secondTravel), gfx::Combine::Postcat);
    const int impact = CheckRobotImpact(ctx, *robot, 1, false, kReplyImpactSetJoint);
    first.transformJoint(gfx::Matrix::translation(-firstTravel), gfx::Combine::Postcat);
    second.transformJoint(gfx::Matrix::translation(-secondTravel), gfx::Combine::Postcat);
    return impact != 0;
}

gfx::Clump* TakePartIntoClamp(SimContext& ctx, gfx::Clump& machine, gfx::Clump& body, int jawA, int vertexA, int jawB,
                              int vertexB)
{
    WyObjectData* record = recordOf(&machine);
    gfx::Clump* part = partBetweenJaws(ctx, machine, jawA, vertexA, jawB, vertexB);
    record->link = part ? recordOf(part)->intId : 0;
    if (!part) return nullptr;
    if (gfx::ClumpPtr loose = takeFromRobot(ctx, *part)) return attachKeepingPlace(body, std::move(loose));
    if (part->root() == &machine) return part;
    part->setJoint(part->localToWorld());
    return attachKeepingPlace(body, part->detach());
}

int CloseMachineClamp(SimContext& ctx, gfx::Clump& machine, int value)
{
    WyObjectData* record = recordOf(&machine);
    const std::optional<CncModel> model = tendedModel(machine);
    if (!model || (!isMillModel(*model) && !isLatheModel(*model))) return 0;
    const bool lathe = isLatheModel(*model);
    gfx::Clump* body = machine.findTagged(kClampBody);
    for (int tag : {201, 202, lathe ? 203 : 201})
        if (!machine.findTagged(tag)) return 0;
    if (!body) return 0;
    if (value == 0) {
        record->link = 0;
        openClampJaws(machine, lathe);
        tendingAsterisk();
        return 1;
    }
    // Nothing to hold leaves the word at 0: from the load it held the model's own handle, which is no part's id.
    gfx::Clump* part = lathe ? TakePartIntoClamp(ctx, machine, *body, 201, 23, 202, 23)
                             : TakePartIntoClamp(ctx, machine, *body, 201, 57, 202, 13);
    if (!part && record->link == 0) {
        // Nothing to hold: the jaws close all the way.
        if (lathe) {
            PoseChuckJaws(machine, 0);
        } else {
            machine.findTagged(201)->setJoint(gfx::Matrix::translation({-0.02f, 0, 0}));
            machine.findTagged(202)->setJoint(gfx::Matrix());
        }
        tendingAsterisk();
        return 1;
    }
    if (!part) return 0;
    if (lathe) {
        const float top = ClumpWorldExtent(*part, 3, nullptr, nullptr);
        const float bottom = ClumpWorldExtent(*part, 4, nullptr, nullptr);
        PoseChuckJaws(machine, (top - bottom) / 4);
    } else {
        seatInVise(*body, *part, *machine.findTagged(201), *machine.findTagged(202));
    }
    RedrawAllViews(ctx);
    tendingAsterisk();
    return 1;
}

int StartMillCycle(SimContext& ctx, gfx::Clump& machine, int value)
{
    const std::optional<CncModel> model = tendedModel(machine);
    if (!model || !isMillModel(*model) || !cycleMayStart(ctx, machine, value)) return 0;
    const MillStrokes s = millStrokes(*model);
    gfx::Clump* o = machine.findTagged(s.table);
    gfx::Clump* t = machine.findTagged(s.second);
    gfx::Clump* u = machine.findTagged(s.spindle);
    gfx::Clump* body = machine.findTagged(kClampBody);
    if (!o || !t || !u || !body) return 0;
    if (RefuseCycleWhileGripped(ctx, machine)) return 0;
    const int seconds = MachineCycleTime(ctx, machine);
    const std::int64_t T = tickCountMs();
    queueStep(ctx, machine, T, ActionKind::DigitalInput, nullptr, {}, 1);
    for (int i = 0; i < 8; ++i) {
        queueStep(ctx, machine, T + 100 * i, ActionKind::Move, o, {s.f, 0, 0});
        queueStep(ctx, machine, T + 100 * i, ActionKind::Move, t, {0, 0, -s.h});
        queueStep(ctx, machine, T + 800 + 100 * i, ActionKind::Move, u, {0, -s.g, 0});
    }
    for (int i = 0; i < seconds; ++i)
        queueStep(ctx, machine, T + 1600 + 1000 * i, ActionKind::Move, o, {i % 2 == 0 ? 0.01f : -0.01f, 0, 0});
    const std::int64_t E = T + 1600 + 1000 * std::int64_t(seconds);
    // An odd count of shakes ends 0.01 out: the table comes back with the last, so cycle after cycle it keeps
    // its place.
    if (seconds % 2 == 1) queueStep(ctx, machine, E, ActionKind::Move, o, {-0.01f, 0, 0});
    queueStep(ctx, machine, E, ActionKind::FinishPart, body, {});
    for (int i = 0; i < 8; ++i) {
        queueStep(ctx, machine, E + 100 * i, ActionKind::Move, u, {0, s.g, 0});
        queueStep(ctx, machine, E + 800 + 100 * i, ActionKind::Move, o, {-s.f, 0, 0});
        queueStep(ctx, machine, E + 800 + 100 * i, ActionKind::Move, t, {0, 0, s.h});
    }
    queueStep(ctx, machine, E + 1200, ActionKind::DigitalInput, nullptr, {}, 0);
    tendingAsterisk();
    return 1;
}

int MoveLatheDoor(SimContext&, gfx::Clump& machine, int value)
{
    const std::optional<CncModel> model = tendedModel(machine);
    if (model == CncModel::Kavlathe) {
        for (int tag : {60, 61, 62, 63})
            if (!machine.findTagged(tag)) return 0;
        PoseKavlatheDoor(machine, value);
        return 1;
    }
    if (model == CncModel::Zorlathe && machine.findTagged(18)) {
        PoseZorlatheShield(machine, value);
        return 1;
    }
    return 0;
}

int StartLatheCycle(SimContext& ctx, gfx::Clump& machine, int value)
{
    const std::optional<CncModel> model = tendedModel(machine);
    if (!model || !isLatheModel(*model) || !cycleMayStart(ctx, machine, value)) return 0;
    const WyObjectData* record = recordOf(&machine);
    const LatheStrokes s = latheStrokes(*model);
    gfx::Clump* carriage = machine.findTagged(s.carriage);
    gfx::Clump* cross = machine.findTagged(s.cross);
    gfx::Clump* spindle = machine.findTagged(s.spindle);
    if (!carriage || !cross || !spindle) return 0;
    // The carriage run to its far end must not meet the robot.
    if (ToolTravelMeetsRobot(ctx, *carriage, {-0.144f, 0, 0}, *cross, {0, -0.08f, 0})) return 0;
    const bool doorWithCycle = plat::Profile(ctx.layoutPath).GetInt(std::string(record->nameText()), "RobotControllerDoor", 1) == 0;
    const std::int64_t T = tickCountMs();
    queueStep(ctx, machine, T, ActionKind::DigitalInput, nullptr, {}, 1);
    // A lathe whose door is no output of the robot's moves it itself: through its first pose to its second.
    if (doorWithCycle) MoveLatheDoor(ctx, machine, 1);
    for (int i = 0; i < 4; ++i) queueStep(ctx, machine, T + 100 * i, ActionKind::Move, carriage, {-s.a, 0, 0});
    for (int i = 0; i < 2; ++i) queueStep(ctx, machine, T + 400 + 100 * i, ActionKind::Move, cross, {0, -s.b, 0});
    const int seconds = MachineCycleTime(ctx, machine);
    for (int j = 0; j < 2 * seconds; ++j) {
        const std::int64_t D = T + 800 + 500 * std::int64_t(j);
        for (int k = -2; k <= 2; ++k) queueStep(ctx, machine, D + 100 * k, ActionKind::TurnAboutX, spindle, {15, 0, 0});
    }
    const std::int64_t F = T + 600 + 1000 * std::int64_t(seconds);
    queueStep(ctx, machine, F, ActionKind::FinishPart, spindle, {});
    for (int i = 0; i < 2; ++i) queueStep(ctx, machine, F + 100 * i, ActionKind::Move, cross, {0, s.b, 0});
    for (int i = 0; i < 4; ++i) queueStep(ctx, machine, F + 200 + 100 * i, ActionKind::Move, carriage, {s.a, 0, 0});
    queueStep(ctx, machine, F + 600, ActionKind::DigitalInput, nullptr, {}, 0);
    if (doorWithCycle) MoveLatheDoor(ctx, machine, 0);
    tendingAsterisk();
    return 1;
}

int PoseDoorLinkage(gfx::Clump& machine, bool open)
{
    gfx::Clump* door = machine.findTagged(31);
    std::array<gfx::Clump*, 8> links{};
    for (int i = 0; i < 8; ++i)
        if (!(links[std::size_t(i)] = machine.findTagged(71 + i))) return 0;
    if (!door) return 0;
    if (open) {
        door->setJoint(gfx::Matrix::rotation({1, 0, 0}, -40));
        door->transformJoint(gfx::Matrix::translation({0, 0.345f, -0.12f}), gfx::Combine::Precat);
        for (gfx::Clump* l : links) l->setJoint(gfx::Matrix());
        return 1;
    }
    door->setJoint(gfx::Matrix());
    constexpr std::array<float, 4> kClosed{94, 68, -73.4f, -6};
    for (int i = 0; i < 8; ++i) links[std::size_t(i)]->setJoint(gfx::Matrix::rotation({1, 0, 0}, kClosed[std::size_t(i % 4)]));
    return 1;
}

int FeedPart(SimContext& ctx, gfx::Clump& feeder, int value)
{
    WyObjectData* record = recordOf(&feeder);
    RobotTaskEntry* robot = tendingRobot(ctx);
    if (value != 1 || !record || !robot) return 0;
    gfx::Clump* blank = FindObjectByIntId(ctx, record->color);
    if (!blank || blank == &feeder) return 0;
    if (record->link <= 0) {
        SendLineMsg(&ctx, formatText(AppText("NotPartsInFeeder") + " %s", {record->nameText()}));
        return 0;
    }
    const int lastId = 100 * record->extId + record->link;
    if (gfx::Clump* last = FindObjectByIntId(ctx, lastId); last && last->parent() == &feeder) {
        SendLineMsg(&ctx, AppText("CannotPlacePart"));
        return 0;
    }
    // The robot's gripper or what it holds where the next part would stand keeps the feeder from putting it out.
    placeBlankAt(*blank, feederPoint(feeder, 0.032f));
    const int impact = CheckRobotImpact(ctx, *robot, 1, true, kReplyNone);
    placeBlankAt(*blank, feederPoint(feeder, 100));
    if (impact) {
        SendLineMsg(&ctx, AppText("CannotPlacePart"));
        return 0;
    }
    SendLineMsg(&ctx, "       ");
    record->link -= 1;
    SetDigitalInput(ctx, 1, record->uniformScale, 1);
    WyObjectData copy = *recordOf(blank);
    copy.intId = 100 * record->extId + record->link;
    // External ids are unique: a copy of a blank that has one would be refused, and the feeder would never feed.
    copy.extId = 0;
    const gfx::Vec3 at = feederPoint(feeder, 0.032f);
    if (!CreateObjectAtLocation(ctx, copy, at.x, at.y, at.z, 1)) return 0;
    // It stands on the feeder: taken along when the feeder moves, and known as the feeder's last part.
    if (gfx::Clump* made = FindObjectByIntId(ctx, copy.intId); made && made->parent() != &feeder) {
        made->setJoint(made->localToWorld());
        attachKeepingPlace(feeder, made->detach());
    }
    tendingAsterisk();
    return 1;
}

}  // namespace sim3d
