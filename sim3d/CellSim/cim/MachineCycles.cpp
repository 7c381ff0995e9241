#include "sim3d/CellSim/cim/MachineCycles.h"

#include "sim3d/CellSim/cim/CimPlanners.h"
#include "sim3d/CellSim/cim/CimRobots.h"
#include "sim3d/CellSim/cim/PickAndPlace.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ObjectTypeTable.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Texture.h"

#include <initializer_list>
#include <string_view>

namespace sim3d {

namespace {

// One pose change of a machine part.
enum class PoseOp { At, TurnX, TurnY, MoveAfter, MoveBefore, On, Off, AtScaledY, AtScaledZ };
struct Pose {
    int tag;
    PoseOp op;
    gfx::Vec3 v{};
    float value = 0;
};
using Poses = std::initializer_list<Pose>;

constexpr gfx::Vec3 kZero{};

bool applyPoses(gfx::Clump& machine, Poses poses)
{
    for (const Pose& p : poses) {
        gfx::Clump* part = machine.findTagged(p.tag);
        if (!part || part == &machine) return false;
        switch (p.op) {
        case PoseOp::At:
            part->setJoint(gfx::Matrix::translation(p.v));
            break;
        case PoseOp::TurnX:
            part->setJoint(gfx::Matrix::rotation({1, 0, 0}, p.value));
            break;
        case PoseOp::TurnY:
            part->setJoint(gfx::Matrix::rotation({0, 1, 0}, p.value));
            break;
        case PoseOp::MoveAfter:
            part->transformJoint(gfx::Matrix::translation(p.v), gfx::Combine::Postcat);
            break;
        case PoseOp::MoveBefore:
            part->transformJoint(gfx::Matrix::translation(p.v), gfx::Combine::Precat);
            break;
        case PoseOp::On:
            part->setState(gfx::kClumpOn);
            break;
        case PoseOp::Off:
            part->setState(gfx::kClumpOff);
            break;
        case PoseOp::AtScaledY:
        case PoseOp::AtScaledZ: {
            gfx::Matrix m = gfx::Matrix::translation(p.v);
            m.scale(p.op == PoseOp::AtScaledY ? gfx::Vec3{1, p.value, 1} : gfx::Vec3{1, 1, p.value}, gfx::Combine::Precat);
            part->setJoint(m);
            break;
        }
        }
    }
    return true;
}

// Door flags: one per machine type, shared by every machine of that type and every window.
int* doorFlag(std::string_view type)
{
    CimShared& s = cimShared();
    if (type == "KAVMILL") return &s.doors[0];
    if (type == "DOVEMILL") return &s.doors[1];
    if (type == "ZORMILL") return &s.doors[2];
    if (type == "PELROUTER") return &s.doors[3];
    return nullptr;
}

// Parts lying directly in the machine are put back at its work place.
void attachPartsToMachine(gfx::Clump& machine, std::string_view type, bool start)
{
    const WyObjectData* mr = recordOf(&machine);
    const ObjectType* row = mr ? objectTypeRow(ObjectTypeIndex(std::string(type))) : nullptr;
    if (!row) return;
    gfx::Vec3 a = row->servicePoint;
    if (start) {
        if (type == "PCMILL") a.z -= 0.5f;
        if (type == "KAVMILL" || type == "ZORMILL") a.x = 0;
        if (type == "DOVEMILL") {
            a.x += 0.25f;
            a.z -= 0.08f;
        }
        if (type == "BXFM") {
            a.x -= 0.24f;
            a.z += 0.2f;
        }
    }
    std::vector<gfx::Clump*> parts;
    machine.forEach([&](gfx::Clump& c) {
        const WyObjectData* r = recordOf(&c);
        const WyObjectData* pr = recordOf(c.parent());
        if (&c != &machine && r && r->isType("PART") && !(pr && pr->isType("PART"))) parts.push_back(&c);
    });
    gfx::Clump* top = machine.root();
    const gfx::Matrix toWorld = machine.localToWorld();
    const auto toMachine = top->localToWorld().inverse();
    const double angle = JointYAngle(machine);
    for (gfx::Clump* part : parts) {
        gfx::Vec3 w = toWorld.transformPoint(a);
        gfx::Matrix m = gfx::Matrix::translation(w);
        m.rotate({0, 1, 0}, float(angle), gfx::Combine::Precat);
        if (toMachine) m = m * *toMachine;
        gfx::ClumpPtr owned = part->detach();
        if (!owned) continue;
        owned->setJoint(m);
        top->addChild(std::move(owned));
    }
}

int processStationCycle(SimContext& ctx, CimState& cim, int k, bool start)
{
    gfx::Clump* station = FindObjectByExtId(ctx, k - 200);
    if (!station || !FindCimRobot(cim, station)) return 0;
    gfx::Clump* part = nullptr;
    gfx::Clump* tmpl = nullptr;
    station->forEach([&](gfx::Clump& c) {
        const WyObjectData* r = recordOf(&c);
        if (!r || &c == station) return;
        if (r->isType("PART")) part = &c;
        if (r->isType("TEMPLATE")) tmpl = &c;
    });
    if (!part || !tmpl || part->root() != station || tmpl->root() != station) return 0;
    const int s = k - 200;
    const int partId = recordOf(part)->extId, tmplId = recordOf(tmpl)->extId;
    if (start) {
        PickOrPlace(ctx, cim, s, partId, s, 1, true);
        PickOrPlace(ctx, cim, s, partId, s, 2, false);
    } else {
        PickOrPlace(ctx, cim, s, partId, tmplId, 1, true);
        PickOrPlace(ctx, cim, s, partId, tmplId, 1, false);
    }
    return 1;
}

}  // namespace

int SetMachineStatus(SimContext& ctx, gfx::Clump& part, const std::string& baseName, int state)
{
    const std::string file = format("%s%d.BMP", baseName.c_str(), state);
    gfx::TexturePtr tex = gfx::Texture::load(file);
    if (!tex) {
        SendLineMsg(&ctx, "SetMachineStatus Error: Cannot read " + file);
        return 0;
    }
    if (int face = part.polygonTagged(1)) part.editPolygon(face).texture = tex;
    return 1;
}

int StartMachine(SimContext& ctx, CimState& cim, int id, bool start)
{
    gfx::Clump* m = FindObjectByExtId(ctx, id);
    if (!m && id > 200) m = FindObjectByExtId(ctx, id - 200);
    if (!m) {
        SendLineMsg(&ctx, format("Cannot start machine. Object %d not found.", id));
        return 0;
    }
    return MachineCycle(ctx, cim, *m, start);
}

int EndMachineQuietly(SimContext& ctx, CimState& cim, gfx::Clump& machine)
{
    return MachineCycle(ctx, cim, machine, false);
}

int MachineCycle(SimContext& ctx, CimState& cim, gfx::Clump& machine, bool start)
{
    gfx::Clump* m = &machine;
    const WyObjectData* r = recordOf(m);
    if (!r) return 0;
    const std::string type(r->typeText());
    const ObjectType* row = objectTypeRow(ObjectTypeIndex(type));
    const std::string bitmap = row ? row->bitmap1 : std::string();
    const int state = start ? 1 : 0;
    auto status = [&](int tag) {
        gfx::Clump* p = tag ? m->findTagged(tag) : m;
        return p ? SetMachineStatus(ctx, *p, bitmap, state) : 0;
    };
    if (type == "MILL_S" || type == "MILL_M" || type == "MILL_L" || type == "LATH_S" || type == "LATH_M" ||
        type == "LATH_L")
        return status(0);
    if (type == "PROCST") return processStationCycle(ctx, cim, r->extId + 200, start);
    if (type == "LENGRV") {
        status(11);
        return start ? applyPoses(*m, {{4, PoseOp::TurnX, kZero, 0}, {1, PoseOp::At, {0, 0, 0.255f}}, {2, PoseOp::At, {-0.34f, 0, 0}}})
                     : applyPoses(*m, {{4, PoseOp::TurnX, kZero, -90}, {1, PoseOp::At, kZero}, {2, PoseOp::At, kZero}});
    }
    if (type == "LSM" || type == "READER" || type == "VISION")
        return applyPoses(*m, {{type == "LSM" ? 1 : 10, start ? PoseOp::On : PoseOp::Off}});
    if (type == "HYDRAST") return applyPoses(*m, {{210, PoseOp::At, start ? gfx::Vec3{0, -0.09f, 0} : kZero}});
    if (type == "SCREWD") return applyPoses(*m, {{3, PoseOp::At, start ? gfx::Vec3{0, -0.25f, 0} : kZero}});
    if (type == "PNEUJIG")
        return start ? applyPoses(*m, {{201, PoseOp::At, {-0.045f, 0, 0}}, {202, PoseOp::At, {0, 0, 0.045f}}})
                     : applyPoses(*m, {{201, PoseOp::At, {-0.125f, 0, 0}}, {202, PoseOp::At, {0, 0, 0.08f}}});
    if (type == "CMM")
        return start ? applyPoses(*m, {{1, PoseOp::At, {-0.835f, 0, 0}}, {2, PoseOp::At, {0, 0, -0.465f}},
                                       {3, PoseOp::At, {0, -0.393f, 0}}, {4, PoseOp::At, kZero}})
                     : applyPoses(*m, {{1, PoseOp::At, kZero}, {2, PoseOp::At, kZero}, {3, PoseOp::At, kZero}, {4, PoseOp::At, kZero}});
    if (type == "CALPST") {
        const gfx::Vec3 v = start ? gfx::Vec3{0.064f, 0, 0} : kZero;
        return applyPoses(*m, {{10, PoseOp::At, v}, {12, PoseOp::At, v}, {16, PoseOp::At, v}, {17, PoseOp::At, v}});
    }
    const gfx::Vec3 jawsOpen[3] = {{0, 0.03f, 0}, {0, -0.015f, -0.02598f}, {0, -0.015f, 0.02598f}};
    if (type == "KAVLATHE")
        return start ? applyPoses(*m, {{60, PoseOp::TurnX, kZero, -11.4f}, {61, PoseOp::At, {0, 0.15f, 0}},
                                       {62, PoseOp::TurnX, kZero, 0}, {63, PoseOp::TurnX, kZero, 0}, {201, PoseOp::At, kZero},
                                       {202, PoseOp::At, kZero}, {203, PoseOp::At, kZero}, {3, PoseOp::At, {-0.144f, 0, 0}},
                                       {2, PoseOp::At, {0, -0.08f, 0}}})
                     : applyPoses(*m, {{60, PoseOp::TurnX, kZero, -8.1f}, {61, PoseOp::At, {0, 0.0283f, 0}},
                                       {62, PoseOp::TurnX, kZero, -60}, {63, PoseOp::TurnX, kZero, 60},
                                       {201, PoseOp::At, jawsOpen[0]}, {202, PoseOp::At, jawsOpen[1]},
                                       {203, PoseOp::At, jawsOpen[2]}, {3, PoseOp::At, kZero}, {2, PoseOp::At, kZero}});
    if (type == "ZORLATHE") {
        if (start)
            return applyPoses(*m, {{18, PoseOp::At, kZero}, {201, PoseOp::At, kZero}, {202, PoseOp::At, kZero},
                                   {203, PoseOp::At, kZero}, {2, PoseOp::At, {-0.07f, 0, 0}}, {3, PoseOp::At, {0, -0.045f, 0}}});
        if (!applyPoses(*m, {{18, PoseOp::TurnX, kZero, -220}, {18, PoseOp::MoveAfter, {0, 0.233f, -0.2795f}},
                             {201, PoseOp::At, jawsOpen[0]}, {202, PoseOp::At, jawsOpen[1]}, {203, PoseOp::At, jawsOpen[2]},
                             {2, PoseOp::At, kZero}, {3, PoseOp::At, kZero}}))
            return 0;
        return 1;
    }
    if (type == "PCMILL") {
        const bool ok = start ? applyPoses(*m, {{17, PoseOp::On}, {12, PoseOp::At, {0, 0, -0.5f}}, {20, PoseOp::At, {0, -0.1f, 0}}})
                              : applyPoses(*m, {{12, PoseOp::At, kZero}, {20, PoseOp::At, kZero}, {17, PoseOp::Off}});
        if (ok) attachPartsToMachine(*m, type, start);
        return ok ? 1 : 0;
    }
    if (type == "PCTURN")
        return start ? applyPoses(*m, {{53, PoseOp::On}, {30, PoseOp::At, {0, -0.14f, 0}}, {10, PoseOp::At, {-0.1f, 0, 0}},
                                       {21, PoseOp::At, kZero}, {20, PoseOp::At, kZero}, {22, PoseOp::At, kZero}})
                     : applyPoses(*m, {{53, PoseOp::Off}, {30, PoseOp::At, {0.08f, 0, 0}}, {10, PoseOp::At, kZero},
                                       {21, PoseOp::At, {0, -0.02598f, 0.015f}}, {20, PoseOp::At, {0, 0.02598f, 0.015f}},
                                       {22, PoseOp::At, {0, 0, -0.03f}}});
    if (type == "BXFM" || type == "BXFL") {
        bool ok;
        if (type == "BXFM")
            ok = applyPoses(*m, {{15, PoseOp::At, start ? gfx::Vec3{0, 0, -0.2f} : kZero}, {5, PoseOp::At, start ? gfx::Vec3{0.25f, 0, 0} : kZero},
                                 {6, PoseOp::At, start ? gfx::Vec3{0, 0, 0.025f} : kZero}, {7, PoseOp::At, start ? gfx::Vec3{0, 0, -0.025f} : kZero},
                                 {3, PoseOp::At, start ? gfx::Vec3{-0.24f, 0, 0} : kZero}, {1, PoseOp::At, start ? gfx::Vec3{0, 0, 0.2f} : kZero},
                                 {8, PoseOp::At, start ? gfx::Vec3{0, -0.16f, 0} : kZero}});
        else
            ok = applyPoses(*m, {{12, PoseOp::At, start ? gfx::Vec3{0.275f, 0, 0} : kZero}, {13, PoseOp::At, start ? gfx::Vec3{0, 0, -0.01f} : kZero},
                                 {11, PoseOp::At, start ? gfx::Vec3{0, 0, 0.01f} : kZero}, {8, PoseOp::At, start ? gfx::Vec3{0, 0.01f, 0} : kZero},
                                 {10, PoseOp::At, start ? gfx::Vec3{0, -0.01f, 0} : kZero}, {3, PoseOp::At, start ? gfx::Vec3{0.24f, 0, 0} : kZero},
                                 {4, PoseOp::At, start ? gfx::Vec3{0, -0.07f, 0} : kZero}});
        if (!ok) return 0;
        status(9);
        attachPartsToMachine(*m, type, start);
        return 1;
    }
    // Machines with a door: the door moves only when the type's shared flag allows it.
    int* door = doorFlag(type);
    if (door) {
        bool ok = true;
        if (start && *door == 0) {
            *door = 1;
            if (type == "KAVMILL") ok = applyPoses(*m, {{7, PoseOp::At, {0, -0.14f, 0}}, {14, PoseOp::MoveAfter, {0.24f, 0, 0}}});
            if (type == "ZORMILL") ok = applyPoses(*m, {{4, PoseOp::At, {0, -0.14f, 0}}, {2, PoseOp::MoveAfter, {0.16f, 0, 0}}});
            if (type == "PELROUTER")
                ok = applyPoses(*m, {{2, PoseOp::At, {0, -0.08f, 0}}, {1, PoseOp::MoveAfter, {0, 0, 0.286f}}, {18, PoseOp::TurnY, kZero, 0}});
            if (type == "DOVEMILL")
                ok = applyPoses(*m, {{4, PoseOp::At, {0, -0.16f, 0}}, {2, PoseOp::MoveAfter, {0.25f, 0, 0}}, {3, PoseOp::MoveAfter, {0, 0, -0.08f}}});
        } else if (!start && *door == 1) {
            *door = 0;
            if (type == "KAVMILL") ok = applyPoses(*m, {{7, PoseOp::At, kZero}, {14, PoseOp::MoveBefore, {-0.24f, 0, 0}}});
            if (type == "ZORMILL") ok = applyPoses(*m, {{4, PoseOp::At, kZero}, {2, PoseOp::MoveBefore, {-0.16f, 0, 0}}});
            if (type == "PELROUTER")
                ok = applyPoses(*m, {{2, PoseOp::At, kZero}, {1, PoseOp::MoveBefore, {0, 0, -0.286f}}, {18, PoseOp::TurnY, kZero, -180}});
            if (type == "DOVEMILL")
                ok = applyPoses(*m, {{4, PoseOp::At, kZero}, {2, PoseOp::MoveBefore, {-0.25f, 0, 0}}, {3, PoseOp::MoveAfter, {0, 0, 0.08f}}});
        }
        if (!ok) return 0;
        attachPartsToMachine(*m, type, start);
        return 1;
    }
    return 0;
}

int StartCimProcess(SimContext& ctx, CimState& cim, int device, int robot, int target, bool start)
{
    gfx::Clump* d = FindObjectByExtId(ctx, device);
    gfx::Clump* r = FindObjectByExtId(ctx, robot);
    gfx::Clump* t = FindObjectByExtId(ctx, target);
    if (!d || !r || !t) {
        SendLineMsg(&ctx, "Cannot start machine!");
        return 0;
    }
    const WyObjectData* dr = recordOf(d);
    if (!dr || !(dr->isType("GLUE") || dr->isType("CALP"))) return 0;
    return GlueProcess(ctx, cim, *d, *r, *t, start);
}

int GlueProcess(SimContext& ctx, CimState& cim, gfx::Clump& device, gfx::Clump& robot, gfx::Clump& target, bool start)
{
    CimRobotEntry* e = FindCimRobot(cim, &robot);
    const int code = e ? EntryKindCode(*e) : 0;
    if (e && code != 9 && code != 10 && code != 14) return 0;
    if (!e) {
        SendLineMsg(&ctx, "Fatal Error: Cannot find robot on task list.");
        return 0;
    }
    WyObjectData* dr = recordOf(&device);
    WyObjectData* rr = recordOf(&robot);
    if (!dr || !rr) return 0;
    const DeviceKind* kind = EntryKind(*e);
    const float tool = kind ? kind->toolOffset : 0;
    const gfx::Vec3 grip = code == 14 ? gfx::Vec3{0, -(tool + 0.01f), 0} : gfx::Vec3{-(tool + 0.01f), 0, 0};
    gfx::Vec3 Q = device.worldOrigin();
    if (dr->solidText >= 1 && dr->solidText <= device.vertexCount()) Q = device.toWorld(device.vertex(dr->solidText));
    Q.y += 0.01f;
    const gfx::Vec3 Qa{Q.x, Q.y + 0.1f, Q.z};
    gfx::Vec3 W = target.worldOrigin();
    W.y += 0.11f;
    const gfx::Vec3 Wa{W.x, W.y + 0.1f, W.z};
    const std::int64_t t0 = tickCountMs();
    const std::int64_t s = e->stepTime;
    const std::string name(dr->nameText());
    if (start) {
        if (!e->gripperFree) {
            SendLineMsg(&ctx, format("Cannot start process. The glue process of %s is already started.", name.c_str()));
            return 0;
        }
        e->gripperFree = 0;
        rr->linkedObject = std::int32_t(device.handle());
        dr->reserved[0] = std::int32_t(robot.handle());
        dr->reserved[1] = std::int32_t(target.handle());
        PlanCimRobotMove(ctx, cim, *e, Qa, 90, t0);
        PlanCimRobotMove(ctx, cim, *e, Q, 90, t0 + s / 5);
        AddGripperNode(*e, kNodeTakeTool, 90, grip, device.handle(), e->joints[4], 0);
        PlanCimRobotMove(ctx, cim, *e, Qa, 90, t0 + 2 * s / 5);
        PlanCimRobotMove(ctx, cim, *e, Wa, 90, t0 + 3 * s / 5);
        PlanCimRobotMove(ctx, cim, *e, W, 90, t0 + 4 * s / 5);
    } else {
        if (e->gripperFree) {
            SendLineMsg(&ctx, format("Cannot end process. The glue process of %s is already ended.", name.c_str()));
            return 0;
        }
        e->gripperFree = 1;
        rr->linkedObject = 0;
        dr->reserved[0] = dr->reserved[1] = 0;
        PlanCimRobotMove(ctx, cim, *e, Wa, 90, t0);
        PlanCimRobotMove(ctx, cim, *e, Qa, 90, t0 + s / 4);
        PlanCimRobotMove(ctx, cim, *e, Q, 90, t0 + s / 2);
        AddGripperNode(*e, kNodePutTool, 0, {}, e->joints[4], device.handle(), 0);
        PlanCimRobotMove(ctx, cim, *e, Qa, 90, t0 + 3 * s / 4);
    }
    return 1;
}

void RunToolNode(SimContext& ctx, CimRobotEntry& e, const MovementNode& n)
{
    const int code = EntryKindCode(e);
    if (code != 9 && code != 10 && code != 14) return;
    gfx::Clump* robot = gfx::Clump::fromHandle(e.robot);
    if (!robot) return;
    if (n.type == kNodeTakeTool) {
        gfx::Clump* device = gfx::Clump::fromHandle(n.object);
        gfx::Clump* gripper = gfx::Clump::fromHandle(n.holder);
        WyObjectData* dr = recordOf(device);
        // The device's tool: the clump its record links, else its first child.
        gfx::Clump* tool = dr ? gfx::Clump::fromHandle(std::uint32_t(dr->linkedObject)) : nullptr;
        if (!tool && device) tool = device->firstChild();
        if (!dr || !gripper || !tool) return;
        dr->linkedObject = std::int32_t(tool->handle());
        float amount = 2;
        gfx::Matrix m = gfx::Matrix::translation(n.offset);
        if (dr->isType("GLUE")) {
            amount = 3;
            if (code != 14) m.rotate({0, 0, 1}, -n.angle, gfx::Combine::Precat);
        } else if (dr->isType("CALP")) {
            amount = 2.5f;
            m = gfx::Matrix::translation(n.offset - gfx::Vec3{0.0315f, 0, 0.005f});
            m.rotate({0, 1, 0}, -90, gfx::Combine::Precat);
            if (code != 14) m.rotate({0, 0, 1}, -n.angle, gfx::Combine::Precat);
        } else {
            const auto inv = gripper->localToWorld().inverse();
            if (inv) m = tool->localToWorld() * *inv;
        }
        gfx::ClumpPtr owned = tool->detach();
        if (!owned) return;
        owned->setJoint(m);
        gripper->addChild(std::move(owned));
        AnimateGripperFingers(ctx, *robot, e.row, amount);
    } else {
        gfx::Clump* gripper = gfx::Clump::fromHandle(n.object);
        gfx::Clump* device = gfx::Clump::fromHandle(n.holder);
        const WyObjectData* dr = recordOf(device);
        gfx::Clump* tool = dr ? gfx::Clump::fromHandle(std::uint32_t(dr->linkedObject)) : nullptr;
        // Only a tool that hangs in the gripper is put back.
        if (!dr || !tool || !gripper || tool->parent() != gripper) return;
        float amount = -2;
        gfx::Matrix m;
        if (dr->isType("GLUE")) {
            amount = -3;
            m = gfx::Matrix::translation(n.offset + gfx::Vec3{0.087f, 0.16f, 0});
        } else if (dr->isType("CALP")) {
            amount = -2.5f;
            m = gfx::Matrix::translation(n.offset + gfx::Vec3{-0.005f, 0.125f, 0.099f});
        } else {
            const auto inv = device->localToWorld().inverse();
            if (inv) m = tool->localToWorld() * *inv;
        }
        gfx::ClumpPtr owned = tool->detach();
        if (!owned) return;
        owned->setJoint(m);
        device->addChild(std::move(owned));
        AnimateGripperFingers(ctx, *robot, e.row, amount);
    }
}

int FollowWeldSeam(SimContext&, CimState&, CimRobotEntry&)
{
    // Welding stations are not part of the CIM cells this control drives yet.
    return 0;
}

}  // namespace sim3d
