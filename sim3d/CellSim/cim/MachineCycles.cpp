/*
 * Switches the machines of a cell between working and idle, and moves tools between their devices
 * and arm robots. StartMachine and EndMachineQuietly lead to MachineCycle, which branches on the
 * type text in the machine's record and mostly hands a pose table to applyMachinePoses. Some
 * branches also change a status picture or re-seat loose parts, and four types consult door flags
 * kept in the shared state. StartCimProcess takes another path: GlueProcess plans timed robot
 * moves around a tool node, and RunToolNode moves the tool when that node runs. A take stores the
 * tool's handle in the device's record, where the later put finds it.
 */
#include "sim3d/CellSim/cim/MachineCycles.h"

#include "sim3d/CellSim/cim/CimPlanners.h"
#include "sim3d/CellSim/cim/CimRobots.h"
#include "sim3d/CellSim/cim/PickAndPlace.h"
#include "sim3d/CellSim/cim/WeldStation.h"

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
enum class MachinePoseOp { At, TurnX, TurnY, AtTurnedX, MoveAfter, MoveBefore, On, Off, AtScaledY, AtScaledZ };
// For the turning operations the value is an angle in degrees, for the scaled ones a stretch
// factor; the plain moves read only the vector, and On and Off read neither. A row that needs a
// value but no vector therefore passes kMachineZero as a filler.
struct MachinePose {
    int tag;
    MachinePoseOp op;
    gfx::Vec3 v{};
    float value = 0;
    // Needed where a tag has to be searched for in one assembly: the mill's jaws 201 and 202 are
    // looked up inside its vise 200, not in the whole machine.
    int under = 0;  // the part is looked up inside the machine's part of this tag (0: the machine)
};
using MachinePoses = std::initializer_list<MachinePose>;

constexpr gfx::Vec3 kMachineZero{};

// Works through the rows in order and stops at the first part it can't find, returning false. Rows
// before that one stay applied, so a false result can leave the machine partly posed. Order also
// counts when a tag appears twice, because a later row acts on the joint the earlier one left.
bool applyMachinePoses(gfx::Clump& machine, MachinePoses poses)
{
    for (const MachinePose& p : poses) {
        gfx::Clump* within = &machine;
        if (p.under) {
            within = machine.findTagged(p.under);
            // The search may hand back the clump it started from when that clump carries the tag
            // itself. Such a hit is refused, since setting its joint would move the whole machine
            // instead of one part.
            if (!within || within == &machine) return false;
        }
        gfx::Clump* part = within->findTagged(p.tag);
        if (!part || part == &machine || part == within) return false;
        switch (p.op) {
        case MachinePoseOp::At:
            // Replaces the joint outright, so repeating the row gives the same pose. The turns and
            // the scaled operations do the same; MoveAfter and MoveBefore do not.
            part->setJoint(gfx::Matrix::translation(p.v));
            break;
        case MachinePoseOp::TurnX:
            part->setJoint(gfx::Matrix::rotation({1, 0, 0}, p.value));
            break;
        case MachinePoseOp::TurnY:
            part->setJoint(gfx::Matrix::rotation({0, 1, 0}, p.value));
            break;
        case MachinePoseOp::AtTurnedX: {
            // The turn is put in front of the translation, so the part turns about its own origin
            // and then goes to the given place. With the factors the other way round, the turn
            // would swing the offset too.
            gfx::Matrix m = gfx::Matrix::translation(p.v);
            m.rotate({1, 0, 0}, p.value, gfx::Combine::Precat);
            part->setJoint(m);
            break;
        }
        case MachinePoseOp::MoveAfter:
            // Adds to the joint the part already has. Two calls with 0.24 shift it by 0.48, so a
            // caller needs its own guard against repeats; MachineCycle uses the door flag for
            // that.
            part->transformJoint(gfx::Matrix::translation(p.v), gfx::Combine::Postcat);
            break;
        case MachinePoseOp::MoveBefore:
            part->transformJoint(gfx::Matrix::translation(p.v), gfx::Combine::Precat);
            break;
        case MachinePoseOp::On:
            part->setState(gfx::kClumpOn);
            break;
        case MachinePoseOp::Off:
            part->setState(gfx::kClumpOff);
            break;
        case MachinePoseOp::AtScaledY:
        case MachinePoseOp::AtScaledZ: {
            gfx::Matrix m = gfx::Matrix::translation(p.v);
            // Scales before translating, so the offset itself isn't stretched. A factor of 0
            // flattens the part along that axis, which the idle row of piston 61 makes use of.
            m.scale(p.op == MachinePoseOp::AtScaledY ? gfx::Vec3{1, p.value, 1} : gfx::Vec3{1, 1, p.value}, gfx::Combine::Precat);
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
    // The caller gets the address of the flag so that it can both test and change it. A null
    // result means the type has no door, and MachineCycle then falls through to its final return
    // of 0.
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
    // Without a record or a row in the type table there is no service point to go by, so the parts
    // stay where they are.
    const WyObjectData* mr = recordOf(&machine);
    const ObjectType* row = mr ? objectTypeRow(ObjectTypeIndex(std::string(type))) : nullptr;
    if (!row) return;
    gfx::Vec3 a = row->servicePoint;
    // On START the work place follows the table that has just moved. PCMILL's part 12 goes to z
    // -0.5 and the seat moves by the same -0.5; BXFM's parts 3 and 1 go by x -0.24 and z 0.2, as
    // the seat does. If one of these distances is changed in MachineCycle, the one here must
    // change with it. On END the plain service point is used.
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
    // The parts are gathered first and moved afterwards, because detaching and adding children
    // during the walk would change the tree being walked.
    std::vector<gfx::Clump*> parts;
    machine.forEach([&](gfx::Clump& c) {
        const WyObjectData* r = recordOf(&c);
        const WyObjectData* pr = recordOf(c.parent());
        // A part whose parent is itself a part is left out: it travels with the one that carries
        // it, and moving it separately would break up the assembly.
        if (&c != &machine && r && r->isType("PART") && !(pr && pr->isType("PART"))) parts.push_back(&c);
    });
    gfx::Clump* top = machine.root();
    const gfx::Matrix toWorld = machine.localToWorld();
    // This is the inverse of the root clump's world matrix, not the machine's, because the parts
    // are hung under the root. It turns a world pose into a joint relative to that root.
    const auto toMachine = top->localToWorld().inverse();
    const double angle = JointYAngle(machine);
    for (gfx::Clump* part : parts) {
        // The seat depends on the machine alone, so several loose parts in one machine all end up
        // at the same point, turned by the machine's own angle about Y.
        gfx::Vec3 w = toWorld.transformPoint(a);
        gfx::Matrix m = gfx::Matrix::translation(w);
        m.rotate({0, 1, 0}, float(angle), gfx::Combine::Precat);
        // When the root's matrix can't be inverted, the world pose is used as the joint unchanged.
        if (toMachine) m = m * *toMachine;
        // Detaching hands over ownership, so the clump has to be passed on to a new parent; a part
        // that yields nothing is skipped.
        gfx::ClumpPtr owned = part->detach();
        if (!owned) continue;
        owned->setJoint(m);
        top->addChild(std::move(owned));
    }
}

// The mill's clamping and its hydraulics, moved by every "START" and "END" whatever its door does: the
// lid 31, the levers 71 to 78, the jaws 201 and 202 of the vise 200 and the pistons 61 to 64, which
// are stretched to their working and idle lengths.
bool doveMillWorkingParts(gfx::Clump& mill, bool start)
{
    using Op = MachinePoseOp;
    // Each piston's offset is its stretch factor divided by 2000: 80 goes with 0.04, 100 with 0.05
    // and 165.4 with 0.0827. For a mesh 0.001 long and centred on its origin, this keeps one end
    // in place while the other moves. Change both numbers together.
    if (start)
        return applyMachinePoses(mill, {{31, Op::At, kMachineZero},
                                        {71, Op::TurnX, kMachineZero, 94}, {72, Op::TurnX, kMachineZero, 68},
                                        {73, Op::TurnX, kMachineZero, -73.4f}, {74, Op::TurnX, kMachineZero, -6},
                                        {75, Op::TurnX, kMachineZero, 94}, {76, Op::TurnX, kMachineZero, 68},
                                        {77, Op::TurnX, kMachineZero, -73.4f}, {78, Op::TurnX, kMachineZero, -6},
                                        {201, Op::At, {-0.047f, 0, 0}, 0, 200}, {202, Op::At, {0, 0, 0.047f}, 0, 200},
                                        {61, Op::AtScaledZ, {0, 0, -0.04f}, 80}, {62, Op::AtScaledZ, {0, 0, 0.05f}, 100},
                                        {63, Op::AtScaledY, {0, -0.0827f, 0}, 165.4f}, {64, Op::AtScaledY, {0, 0.0443f, 0}, 88.6f}});
    // The idle rows keep the same ratio: 180 goes with 0.09, 5.4 with 0.0027 and 248.6 with
    // 0.1243. Each row sets an absolute pose, so a repeated END does no harm to the levers, the
    // jaws or the pistons.
    return applyMachinePoses(mill, {{31, Op::AtTurnedX, {0, 0.345f, -0.12f}, -40},
                                    {71, Op::TurnX, kMachineZero, 0}, {72, Op::TurnX, kMachineZero, 0},
                                    {73, Op::TurnX, kMachineZero, 0}, {74, Op::TurnX, kMachineZero, 0},
                                    {75, Op::TurnX, kMachineZero, 0}, {76, Op::TurnX, kMachineZero, 0},
                                    {77, Op::TurnX, kMachineZero, 0}, {78, Op::TurnX, kMachineZero, 0},
                                    {201, Op::At, {-0.125f, 0, 0}, 0, 200}, {202, Op::At, {0, 0, 0.08f}, 0, 200},
                                    {61, Op::AtScaledZ, kMachineZero, 0}, {62, Op::AtScaledZ, {0, 0, 0.09f}, 180},
                                    {63, Op::AtScaledY, {0, -0.0027f, 0}, 5.4f}, {64, Op::AtScaledY, {0, 0.1243f, 0}, 248.6f}});
}

// The number passed in is the station's identifier plus 200, so 207 means station 7. The station
// must itself be listed among the cell's robots, since the transfer is planned with the station as
// its own robot.
int processStationCycle(SimContext& ctx, CimState& cim, int k, bool start)
{
    gfx::Clump* station = FindObjectByExtId(ctx, k - 200);
    if (!station || !FindCimRobot(cim, station)) return 0;
    gfx::Clump* part = nullptr;
    gfx::Clump* tmpl = nullptr;
    station->forEach([&](gfx::Clump& c) {
        const WyObjectData* r = recordOf(&c);
        if (!r || &c == station) return;
        // With several parts or templates in the station, the last one the walk meets is used.
        if (r->isType("PART")) part = &c;
        if (r->isType("TEMPLATE")) tmpl = &c;
    });
    // Both were found below the station, so the root test fails just when the station itself hangs
    // under another clump.
    if (!part || !tmpl || part->root() != station || tmpl->root() != station) return 0;
    const int s = k - 200;
    const int partId = recordOf(part)->extId, tmplId = recordOf(tmpl)->extId;
    if (start) {
        // START names the station itself as the place in both calls, first with 1 and then with 2.
        // END below names the template in both calls, with 1 each time. The calls must keep their
        // order, the one with true before the one with false.
        PickOrPlace(ctx, cim, s, partId, s, 1, true);
        PickOrPlace(ctx, cim, s, partId, s, 2, false);
    } else {
        PickOrPlace(ctx, cim, s, partId, tmplId, 1, true);
        PickOrPlace(ctx, cim, s, partId, tmplId, 1, false);
    }
    // Tells that both calls were made; what they returned is not looked at.
    return 1;
}

}  // namespace

// The state is appended directly to the base name, so state 1 loads the picture ending in "1.BMP"
// and state 0 the one ending in "0.BMP". A file that can't be loaded is reported to the host and
// leaves the old picture in place.
int SetMachineStatus(SimContext& ctx, gfx::Clump& part, const std::string& baseName, int state)
{
    const std::string file = format("%s%d.BMP", baseName.c_str(), state);
    gfx::TexturePtr tex = gfx::Texture::load(file);
    if (!tex) {
        SendLineMsg(&ctx, "SetMachineStatus Error: Cannot read " + file);
        return 0;
    }
    // A part without a polygon tagged 1 shows no picture, yet the call still counts as done.
    if (int face = part.polygonTagged(1)) part.editPolygon(face).texture = tex;
    return 1;
}

// The identifier is tried as it stands first, and only then less 200: 205 means object 205 if
// there is one, otherwise object 5. Numbers up to 200 get no second try.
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
    // A welding station at rest has nothing to end: the reset sends no refusal for it.
    const WyObjectData* r = recordOf(&machine);
    if (r && r->isType("WELDST") && !StationIsWelding(cim, machine)) return 0;
    return MachineCycle(ctx, cim, machine, false);
}

// The type tests run from top to bottom and the first match returns, so a new type needs its
// branch before the final return of 0. The result is 1 when the cycle was carried out. A false
// from the pose table becomes 0, for instance when the model lacks a tagged part.
int MachineCycle(SimContext& ctx, CimState& cim, gfx::Clump& machine, bool start)
{
    gfx::Clump* m = &machine;
    const WyObjectData* r = recordOf(m);
    if (!r) return 0;
    const std::string type(r->typeText());
    const ObjectType* row = objectTypeRow(ObjectTypeIndex(type));
    const std::string bitmap = row ? row->bitmap1 : std::string();
    const int state = start ? 1 : 0;
    // Tag 0 stands for the machine clump itself; any other tag is looked up, and a missing part
    // gives 0.
    auto status = [&](int tag) {
        gfx::Clump* p = tag ? m->findTagged(tag) : m;
        return p ? SetMachineStatus(ctx, *p, bitmap, state) : 0;
    };
    if (type == "MILL_S" || type == "MILL_M" || type == "MILL_L" || type == "LATH_S" || type == "LATH_M" ||
        type == "LATH_L")
        return status(0);
    // The 200 added here is taken off again in processStationCycle: station 7 is passed as 207.
    if (type == "PROCST") return processStationCycle(ctx, cim, r->extId + 200, start);
    if (type == "WELDST") return WeldProcess(ctx, cim, *m, start);
    if (type == "LENGRV") {
        // The result is ignored on purpose of the flow: a missing picture still lets the poses
        // below run and decide the return value.
        status(11);
        return start ? applyMachinePoses(*m, {{4, MachinePoseOp::TurnX, kMachineZero, 0}, {1, MachinePoseOp::At, {0, 0, 0.255f}}, {2, MachinePoseOp::At, {-0.34f, 0, 0}}})
                     : applyMachinePoses(*m, {{4, MachinePoseOp::TurnX, kMachineZero, -90}, {1, MachinePoseOp::At, kMachineZero}, {2, MachinePoseOp::At, kMachineZero}});
    }
    if (type == "LSM" || type == "READER" || type == "VISION")
        return applyMachinePoses(*m, {{type == "LSM" ? 1 : 10, start ? MachinePoseOp::On : MachinePoseOp::Off}});
    if (type == "HYDRAST") return applyMachinePoses(*m, {{210, MachinePoseOp::At, start ? gfx::Vec3{0, -0.09f, 0} : kMachineZero}});
    if (type == "SCREWD") return applyMachinePoses(*m, {{3, MachinePoseOp::At, start ? gfx::Vec3{0, -0.25f, 0} : kMachineZero}});
    if (type == "PNEUJIG")
        return start ? applyMachinePoses(*m, {{201, MachinePoseOp::At, {-0.045f, 0, 0}}, {202, MachinePoseOp::At, {0, 0, 0.045f}}})
                     : applyMachinePoses(*m, {{201, MachinePoseOp::At, {-0.125f, 0, 0}}, {202, MachinePoseOp::At, {0, 0, 0.08f}}});
    if (type == "CMM")
        return start ? applyMachinePoses(*m, {{1, MachinePoseOp::At, {-0.835f, 0, 0}}, {2, MachinePoseOp::At, {0, 0, -0.465f}},
                                       {3, MachinePoseOp::At, {0, -0.393f, 0}}, {4, MachinePoseOp::At, kMachineZero}})
                     : applyMachinePoses(*m, {{1, MachinePoseOp::At, kMachineZero}, {2, MachinePoseOp::At, kMachineZero}, {3, MachinePoseOp::At, kMachineZero}, {4, MachinePoseOp::At, kMachineZero}});
    if (type == "CALPST") {
        const gfx::Vec3 v = start ? gfx::Vec3{0.064f, 0, 0} : kMachineZero;
        return applyMachinePoses(*m, {{10, MachinePoseOp::At, v}, {12, MachinePoseOp::At, v}, {16, MachinePoseOp::At, v}, {17, MachinePoseOp::At, v}});
    }
    // Three jaws 120 degrees apart on a circle of radius 0.03 in the YZ plane: 0.03 * cos 60 =
    // 0.015 and 0.03 * sin 60 = 0.02598. The lathes below bring them to zero for work and out to
    // these places when idle.
    const gfx::Vec3 jawsOpen[3] = {{0, 0.03f, 0}, {0, -0.015f, -0.02598f}, {0, -0.015f, 0.02598f}};
    if (type == "KAVLATHE")
        return start ? applyMachinePoses(*m, {{60, MachinePoseOp::TurnX, kMachineZero, -11.4f}, {61, MachinePoseOp::At, {0, 0.15f, 0}},
                                       {62, MachinePoseOp::TurnX, kMachineZero, 0}, {63, MachinePoseOp::TurnX, kMachineZero, 0}, {201, MachinePoseOp::At, kMachineZero},
                                       {202, MachinePoseOp::At, kMachineZero}, {203, MachinePoseOp::At, kMachineZero}, {3, MachinePoseOp::At, {-0.144f, 0, 0}},
                                       {2, MachinePoseOp::At, {0, -0.08f, 0}}})
                     : applyMachinePoses(*m, {{60, MachinePoseOp::TurnX, kMachineZero, -8.1f}, {61, MachinePoseOp::At, {0, 0.0283f, 0}},
                                       {62, MachinePoseOp::TurnX, kMachineZero, -60}, {63, MachinePoseOp::TurnX, kMachineZero, 60},
                                       {201, MachinePoseOp::At, jawsOpen[0]}, {202, MachinePoseOp::At, jawsOpen[1]},
                                       {203, MachinePoseOp::At, jawsOpen[2]}, {3, MachinePoseOp::At, kMachineZero}, {2, MachinePoseOp::At, kMachineZero}});
    if (type == "ZORLATHE") {
        if (start)
            return applyMachinePoses(*m, {{18, MachinePoseOp::At, kMachineZero}, {201, MachinePoseOp::At, kMachineZero}, {202, MachinePoseOp::At, kMachineZero},
                                   {203, MachinePoseOp::At, kMachineZero}, {2, MachinePoseOp::At, {-0.07f, 0, 0}}, {3, MachinePoseOp::At, {0, -0.045f, 0}}});
        // Part 18 has two rows whose order matters. TurnX sets a fresh joint and MoveAfter then
        // shifts it, so a repeated END lands in the same pose. In the reverse order the turn would
        // wipe out the shift.
        if (!applyMachinePoses(*m, {{18, MachinePoseOp::TurnX, kMachineZero, -220}, {18, MachinePoseOp::MoveAfter, {0, 0.233f, -0.2795f}},
                             {201, MachinePoseOp::At, jawsOpen[0]}, {202, MachinePoseOp::At, jawsOpen[1]}, {203, MachinePoseOp::At, jawsOpen[2]},
                             {2, MachinePoseOp::At, kMachineZero}, {3, MachinePoseOp::At, kMachineZero}}))
            return 0;
        return 1;
    }
    if (type == "PCMILL") {
        const bool ok = start ? applyMachinePoses(*m, {{17, MachinePoseOp::On}, {12, MachinePoseOp::At, {0, 0, -0.5f}}, {20, MachinePoseOp::At, {0, -0.1f, 0}}})
                              : applyMachinePoses(*m, {{12, MachinePoseOp::At, kMachineZero}, {20, MachinePoseOp::At, kMachineZero}, {17, MachinePoseOp::Off}});
        // Loose parts are re-seated only after the poses succeeded, so they aren't put at a table
        // position the machine didn't reach.
        if (ok) attachPartsToMachine(*m, type, start);
        return ok ? 1 : 0;
    }
    // The idle jaw places 20, 21 and 22 again lie on a circle of radius 0.03, as 0.02598 and 0.015
    // give that length, but they are rotated against those of the other lathes.
    if (type == "PCTURN")
        return start ? applyMachinePoses(*m, {{53, MachinePoseOp::On}, {30, MachinePoseOp::At, {0, -0.14f, 0}}, {10, MachinePoseOp::At, {-0.1f, 0, 0}},
                                       {21, MachinePoseOp::At, kMachineZero}, {20, MachinePoseOp::At, kMachineZero}, {22, MachinePoseOp::At, kMachineZero}})
                     : applyMachinePoses(*m, {{53, MachinePoseOp::Off}, {30, MachinePoseOp::At, {0.08f, 0, 0}}, {10, MachinePoseOp::At, kMachineZero},
                                       {21, MachinePoseOp::At, {0, -0.02598f, 0.015f}}, {20, MachinePoseOp::At, {0, 0.02598f, 0.015f}},
                                       {22, MachinePoseOp::At, {0, 0, -0.03f}}});
    if (type == "BXFM" || type == "BXFL") {
        bool ok;
        if (type == "BXFM")
            ok = applyMachinePoses(*m, {{15, MachinePoseOp::At, start ? gfx::Vec3{0, 0, -0.2f} : kMachineZero}, {5, MachinePoseOp::At, start ? gfx::Vec3{0.25f, 0, 0} : kMachineZero},
                                 {6, MachinePoseOp::At, start ? gfx::Vec3{0, 0, 0.025f} : kMachineZero}, {7, MachinePoseOp::At, start ? gfx::Vec3{0, 0, -0.025f} : kMachineZero},
                                 {3, MachinePoseOp::At, start ? gfx::Vec3{-0.24f, 0, 0} : kMachineZero}, {1, MachinePoseOp::At, start ? gfx::Vec3{0, 0, 0.2f} : kMachineZero},
                                 {8, MachinePoseOp::At, start ? gfx::Vec3{0, -0.16f, 0} : kMachineZero}});
        else
            ok = applyMachinePoses(*m, {{12, MachinePoseOp::At, start ? gfx::Vec3{0.275f, 0, 0} : kMachineZero}, {13, MachinePoseOp::At, start ? gfx::Vec3{0, 0, -0.01f} : kMachineZero},
                                 {11, MachinePoseOp::At, start ? gfx::Vec3{0, 0, 0.01f} : kMachineZero}, {8, MachinePoseOp::At, start ? gfx::Vec3{0, 0.01f, 0} : kMachineZero},
                                 {10, MachinePoseOp::At, start ? gfx::Vec3{0, -0.01f, 0} : kMachineZero}, {3, MachinePoseOp::At, start ? gfx::Vec3{0.24f, 0, 0} : kMachineZero},
                                 {4, MachinePoseOp::At, start ? gfx::Vec3{0, -0.07f, 0} : kMachineZero}});
        if (!ok) return 0;
        // Only the picture on part 9 is at stake here, so its result doesn't affect the cycle's.
        status(9);
        attachPartsToMachine(*m, type, start);
        return 1;
    }
    // Machines with a door: the door moves only when the type's shared flag allows it.
    int* door = doorFlag(type);
    if (door) {
        bool ok = true;
        // Runs before the flag is tested, so each START and END moves the clamping of this very
        // mill even if the door stays put. On failure the flag keeps its value.
        if (type == "DOVEMILL" && !doveMillWorkingParts(*m, start)) return 0;
        // The flag guards the relative moves. A second START finds it at 1 and skips the table, so
        // part 14 of a KAVMILL stays at +0.24 instead of going to +0.48; the END that finds 1
        // applies the opposite -0.24. When the flag blocks the move, the parts are still re-seated
        // and 1 is returned.
        if (start && *door == 0) {
            *door = 1;
            if (type == "KAVMILL") ok = applyMachinePoses(*m, {{7, MachinePoseOp::At, {0, -0.14f, 0}}, {14, MachinePoseOp::MoveAfter, {0.24f, 0, 0}}});
            if (type == "ZORMILL") ok = applyMachinePoses(*m, {{4, MachinePoseOp::At, {0, -0.14f, 0}}, {2, MachinePoseOp::MoveAfter, {0.16f, 0, 0}}});
            if (type == "PELROUTER")
                ok = applyMachinePoses(*m, {{2, MachinePoseOp::At, {0, -0.08f, 0}}, {1, MachinePoseOp::MoveAfter, {0, 0, 0.286f}}, {18, MachinePoseOp::TurnY, kMachineZero, 0}});
            if (type == "DOVEMILL")
                ok = applyMachinePoses(*m, {{4, MachinePoseOp::At, {0, -0.16f, 0}}, {2, MachinePoseOp::MoveAfter, {0.25f, 0, 0}}, {3, MachinePoseOp::MoveAfter, {0, 0, -0.08f}}});
        } else if (!start && *door == 1) {
            *door = 0;
            if (type == "KAVMILL") ok = applyMachinePoses(*m, {{7, MachinePoseOp::At, kMachineZero}, {14, MachinePoseOp::MoveBefore, {-0.24f, 0, 0}}});
            if (type == "ZORMILL") ok = applyMachinePoses(*m, {{4, MachinePoseOp::At, kMachineZero}, {2, MachinePoseOp::MoveBefore, {-0.16f, 0, 0}}});
            if (type == "PELROUTER")
                ok = applyMachinePoses(*m, {{2, MachinePoseOp::At, kMachineZero}, {1, MachinePoseOp::MoveBefore, {0, 0, -0.286f}}, {18, MachinePoseOp::TurnY, kMachineZero, -180}});
            if (type == "DOVEMILL")
                ok = applyMachinePoses(*m, {{4, MachinePoseOp::At, kMachineZero}, {2, MachinePoseOp::MoveBefore, {-0.25f, 0, 0}}, {3, MachinePoseOp::MoveAfter, {0, 0, 0.08f}}});
        }
        if (!ok) return 0;
        attachPartsToMachine(*m, type, start);
        return 1;
    }
    return 0;
}

// All three identifiers must resolve, with one common message if any does not. A device of a type
// other than GLUE or CALP is turned down without a message.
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

// Plans a whole take or put-back trip at once. The states and links change here, at planning time,
// while the robot moves and the tool changes hands later.
int GlueProcess(SimContext& ctx, CimState& cim, gfx::Clump& device, gfx::Clump& robot, gfx::Clump& target, bool start)
{
    CimRobotEntry* e = FindCimRobot(cim, &robot);
    const int code = e ? EntryKindCode(*e) : 0;
    // Robots of other kinds are refused silently; a robot with no entry at all gets the message
    // below.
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
    // The tool sits past the end of the arm by the kind's tool offset plus 0.01, along -Y for kind
    // code 14 and along -X for the other two. An offset of 0.1 gives 0.11.
    const gfx::Vec3 grip = code == 14 ? gfx::Vec3{0, -(tool + 0.01f), 0} : gfx::Vec3{-(tool + 0.01f), 0, 0};
    gfx::Vec3 Q = device.worldOrigin();
    // The record can name a vertex of the device, counted from 1, as the place to grip. A number
    // outside 1 to the vertex count leaves the device's origin in use.
    if (dr->solidText >= 1 && dr->solidText <= device.vertexCount()) Q = device.toWorld(device.vertex(dr->solidText));
    Q.y += 0.01f;
    // The approach points lie 0.1 straight above the grip and work points, so the arm comes down
    // and leaves vertically. Above the target's origin that makes 0.11 for the work point and 0.21
    // for the approach.
    const gfx::Vec3 Qa{Q.x, Q.y + 0.1f, Q.z};
    gfx::Vec3 W = target.worldOrigin();
    W.y += 0.11f;
    const gfx::Vec3 Wa{W.x, W.y + 0.1f, W.z};
    const std::int64_t t0 = tickCountMs();
    const std::int64_t s = e->stepTime;
    const std::string name(dr->nameText());
    if (start) {
        // Doubles as the running mark of the process: 0 from START to END, 1 otherwise. It stops a
        // second START from planning another take, and an END without a START from planning a
        // put-back.
        if (!e->gripperFree) {
            SendLineMsg(&ctx, format("Cannot start process. The glue process of %s is already started.", name.c_str()));
            return 0;
        }
        e->gripperFree = 0;
        // Ties robot, device and target together by handle for as long as the process runs; END
        // clears the same three fields.
        rr->linkedObject = std::int32_t(device.handle());
        dr->reserved[0] = std::int32_t(robot.handle());
        dr->reserved[1] = std::int32_t(target.handle());
        // Five moves share the step time: with a step of 1000 ms they are given 0, 200, 400, 600
        // and 800 ms after now. The tool node must stay between the move down to the device and
        // the move up again, so that the tool is taken at the device.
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
        // The way back has four moves, a quarter of the step time apart: 0, 250, 500 and 750 ms
        // for a step of 1000. The tool node again stands between going down and rising, with
        // gripper and device in swapped roles.
        PlanCimRobotMove(ctx, cim, *e, Wa, 90, t0);
        PlanCimRobotMove(ctx, cim, *e, Qa, 90, t0 + s / 4);
        PlanCimRobotMove(ctx, cim, *e, Q, 90, t0 + s / 2);
        AddGripperNode(*e, kNodePutTool, 0, {}, e->joints[4], device.handle(), 0);
        PlanCimRobotMove(ctx, cim, *e, Qa, 90, t0 + 3 * s / 4);
    }
    return 1;
}

// Hands a tool over by reparenting its clump between device and gripper. Nodes for other robot
// kinds, or with a clump that can't be found, are dropped without a message.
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
        // Remembered because the tool is about to leave the device: the put-back can no longer
        // find it among the device's children and relies on this handle.
        dr->linkedObject = std::int32_t(tool->handle());
        float amount = 2;
        gfx::Matrix m = gfx::Matrix::translation(n.offset);
        if (dr->isType("GLUE")) {
            amount = 3;
            // For codes 9 and 10 the node's angle is turned back, so 90 in the node becomes -90 on
            // the joint; code 14 keeps the plain offset.
            if (code != 14) m.rotate({0, 0, 1}, -n.angle, gfx::Combine::Precat);
        } else if (dr->isType("CALP")) {
            amount = 2.5f;
            // The probe is seated a little off the grip point: an offset of x -0.11 becomes
            // -0.1415, with z at -0.005. The -90 about Y comes before the node's own angle.
            m = gfx::Matrix::translation(n.offset - gfx::Vec3{0.0315f, 0, 0.005f});
            m.rotate({0, 1, 0}, -90, gfx::Combine::Precat);
            if (code != 14) m.rotate({0, 0, 1}, -n.angle, gfx::Combine::Precat);
        } else {
            const auto inv = gripper->localToWorld().inverse();
            // Other tools keep their place in the world: their world matrix is expressed in the
            // gripper's frame. It must be worked out before the detach, while the tool still has
            // its old parent.
            if (inv) m = tool->localToWorld() * *inv;
        }
        gfx::ClumpPtr owned = tool->detach();
        if (!owned) return;
        owned->setJoint(m);
        gripper->addChild(std::move(owned));
        AnimateGripperFingers(ctx, *robot, e.row, amount);
    } else {
        // Any node type but the take lands here. Object and holder swap roles: the object is now
        // the gripper and the holder the device.
        gfx::Clump* gripper = gfx::Clump::fromHandle(n.object);
        gfx::Clump* device = gfx::Clump::fromHandle(n.holder);
        const WyObjectData* dr = recordOf(device);
        gfx::Clump* tool = dr ? gfx::Clump::fromHandle(std::uint32_t(dr->linkedObject)) : nullptr;
        // Only a tool that hangs in the gripper is put back.
        if (!dr || !tool || !gripper || tool->parent() != gripper) return;
        // Each amount is the negative of the one used when taking that type of tool, 3 and -3, 2.5
        // and -2.5, 2 and -2, so a full trip brings the fingers back. Change them in pairs.
        float amount = -2;
        gfx::Matrix m;
        if (dr->isType("GLUE")) {
            amount = -3;
            // GlueProcess queues the put with a zero offset, so the glue tool comes to rest at
            // exactly this place in the device's frame, whatever pose it had in the gripper.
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

}  // namespace sim3d
