/*
 * Sets up a welding cell from a loaded layout and runs the process from start to end.
 * BuildWeldFlameAndStand finds the welder, gun and robot, builds the extra scene objects and keeps
 * their handles in the cell's WeldingState, which the other functions look up through WeldingOf.
 * StartStopWelding refuses until that build has set `cellPresent`; it then checks the settings,
 * takes the first WeldStep and leaves StepWeldingAnimation to count steps until EndWeldingProcess.
 * The exchange functions pass settings and bead records between state and host, and the motion
 * commands set the value that WeldStep reads.
 */
#include "sim3d/welding/WeldingCell.h"

#include "sim3d/welding/WeldGun.h"
#include "sim3d/welding/WeldJigs.h"
#include "sim3d/welding/WeldStep.h"
#include "sim3d/welding/WeldingParts.h"
#include "sim3d/welding/WeldingState.h"

#include "sim3d/robots/Gripper.h"

#include "sim3d/CellSim/RobotTaskTable.h"
#include "sim3d/CellSim/SimulatedCell.h"

#include "sim3d/engine/Builders.h"
#include "sim3d/engine/CellCommandTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/engine/SimConstants.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/World.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Camera.h"
#include "gfx/Modeller.h"
#include "gfx/Scene.h"
#include "gfx/ShapeFile.h"

#include "platform/Profile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace sim3d {

WeldingState* WeldingOf(SimContext& ctx)
{
    CellState* cell = CellStateOf(ctx);
    return cell ? &cell->welding : nullptr;
}

bool InitWeldingState(WeldingState& s)
{
    // The camera is taken out before the state is overwritten and put back after, so it is made
    // once and outlives resets.
    std::shared_ptr<gfx::Camera> camera = std::move(s.camera);
    s = WeldingState();
    if (!camera) {
        camera = gfx::Camera::create(100, 100);
        if (!camera) return false;
        camera->setViewport(0, 0, 100, 100);
        camera->setViewWindow(0.01f, 0.01f);
        // The clip distances go with weldPick, which backs the camera off by 0.05: the near clip
        // of 0.051 then starts the view just past the nozzle. Change them together.
        camera->setFarClip(0.1f);
        camera->setNearClip(0.051f);
    }
    s.camera = std::move(camera);
    return true;
}

void ResetWeldingState(WeldingState& s)
{
    InitWeldingState(s);
}

namespace {

gfx::Clump* taggedPart(gfx::Clump* object, int tag)
{
    gfx::Clump* p = object ? object->findTagged(tag) : nullptr;
    return p && p != object ? p : nullptr;
}

void switchState(std::uint32_t handle, int state)
{
    if (gfx::Clump* c = clumpAt(handle)) c->setStateAll(state);
}

gfx::ClumpPtr redCylinder(float length, float radius)
{
    gfx::Modeller m;
    m.beginClump();
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.setColor(1, 0, 0);
    m.cylinder(length, radius, radius, 8);
    return m.endClump();
}

// The clump added to the scene: its handle, 0 when there was none to add.
std::uint32_t addToScene(SimContext& ctx, gfx::ClumpPtr c)
{
    gfx::Clump* added = c && ctx.scene ? ctx.scene->add(std::move(c)) : nullptr;
    return added ? added->handle() : 0;
}

// The grip point on the gripper body where the gun's handle is held, by gripper and robot.
gfx::Vec3 gripPointOf(const Gripper& g, const WyObjectData* robot)
{
    // Gripper type 2 decides first, whatever the robot; a missing robot record gets the last
    // point.
    if (g.type == 2) return {-0.029f, 0.0274f, 0};
    if (robot && robot->isType("WY4CELL")) return {-0.0268f, 0.0279f, 0};
    return {-0.006f, 0.0274f, 0};
}

// The small adapter the gun is held by: three blocks on top of the gripper body, clear of the space between
// the fingers (where a gripped part hangs and the probes of a falling part look down).
void buildGunAdapter(gfx::Clump& body)
{
    const gfx::Box b = body.bounds();
    const float top = b.empty() ? 0.015f : b.max.y;
    const float x = b.empty() ? 0 : (b.min.x + b.max.x) / 2;
    gfx::Modeller m;
    m.beginClump();
    m.setSurface(0.3f, 0.5f, 0.3f);
    m.setColor(0.35f, 0.35f, 0.38f);
    // The translations add up: the base, 0.004 high, rests on the body's top; the two lugs sit
    // 0.004 higher, at z 0.013 and, after -0.026, at z -0.013.
    m.translate({x, top + 0.002f, 0});
    m.block({0.012f, 0.004f, 0.03f});
    m.translate({0, 0.004f, 0.013f});
    m.block({0.012f, 0.006f, 0.004f});
    m.translate({0, 0, -0.026f});
    m.block({0.012f, 0.006f, 0.004f});
    if (gfx::ClumpPtr adapter = m.endClump()) body.addChild(std::move(adapter));
}

int settingOr(const plat::Profile& layout, const char* key, int fallback)
{
    return layout.GetInt("WELDING", key, fallback);
}

}  // namespace

int BuildWeldFlameAndStand(SimContext& ctx)
{
    WeldingState* ws = WeldingOf(ctx);
    RobotTaskEntry* robot = WeldingRobot(ctx);
    gfx::Clump* welder = FindObjectByName(ctx, "WELDING1");
    gfx::Clump* gun = FindObjectByName(ctx, "GUN1");
    // Nothing is changed until all of these are found, so a layout without them leaves the state
    // as it was.
    if (!ws || !robot || !welder || !gun || !ws->camera || !ctx.scene) return 0;
    ws->welder = welder->handle();
    ws->gun = gun->handle();
    gfx::Clump* drum = taggedPart(welder, 6);
    gfx::Clump* cablePoint = taggedPart(welder, 10);
    gfx::Clump* nozzle = taggedPart(gun, 4);
    gfx::Clump* hosePoint = taggedPart(gun, 11);
    gfx::Clump* part7 = taggedPart(gun, 7);
    // The tagged parts are optional: a missing one leaves handle 0, and hose and cable then use
    // the gun's or the welder's origin.
    ws->wireDrum = drum ? drum->handle() : 0;
    ws->cablePoint = cablePoint ? cablePoint->handle() : 0;
    ws->nozzle = nozzle ? nozzle->handle() : 0;
    ws->hosePoint = hosePoint ? hosePoint->handle() : 0;
    ws->gunPart7 = part7 ? part7->handle() : 0;

    PlacePlatesNamedByJigs(ctx);

    // Flames at the nozzle, half see-through, shown only while a bead is laid.
    gfx::ClumpPtr flames = gfx::readShape("flames.rwx");
    gfx::ClumpPtr stand = flames ? gfx::readShape("stand.rwx") : nullptr;
    if (!flames || !stand) {
        ShowEngineMessage(kLevelFatal, "Cannot locate the RESOURCE directory.");
        // `cellPresent` is not set on this way out, so StartStopWelding refuses the cell.
        return 0;
    }
    flames->forEach([](gfx::Clump& c) { c.forEachPolygon([](gfx::Polygon& p) { p.opacity = 0.5f; }); });
    flames->setStateAll(gfx::kClumpOff);
    ws->flames = addToScene(ctx, std::move(flames));

    // The stand where the gun hangs, with the vertex the gun's handle is put back on.
    const int gripVertex = stand->addVertex({0, 0.1595f, 0.0016f});
    ws->standGripVertex = gripVertex;
    // The stand takes the gun's place in the world, so the gun hangs in it from the start; the
    // pose is set before the scene takes the clump over.
    stand->setJoint(gun->localToWorld());
    ws->stand = addToScene(ctx, std::move(stand));

    // The hose from the gun up to the ceiling point above it, and the cable from there down to the welder.
    const gfx::Vec3 hoseAt = hosePoint ? hosePoint->worldOrigin() : gun->worldOrigin();
    ws->hose = addToScene(ctx, redCylinder(1.0455f, 0.0047f));
    gfx::Modeller ball;
    ball.beginClump();
    ball.setSurface(0.6f, 0.3f, 0.2f);
    ball.setColor(1, 0, 0);
    ball.sphere(0.0078f, 8);
    gfx::ClumpPtr top = ball.endClump();
    if (top) top->setJoint(gfx::Matrix::translation({hoseAt.x, 2, hoseAt.z}));
    ws->hoseTop = addToScene(ctx, std::move(top));
    const gfx::Vec3 cableEnd = cablePoint ? cablePoint->worldOrigin() : welder->worldOrigin();
    // A hose point at x 0, z 0 and a cable end at 1.5, 0, 0 give a length of 2.5; the lower bound
    // of 0.001 keeps the cylinder from having no length.
    ws->cableRestLength = std::max(gfx::length(cableEnd - gfx::Vec3{hoseAt.x, 2, hoseAt.z}), 0.001f);
    ws->cable = addToScene(ctx, redCylinder(ws->cableRestLength, 0.0047f));

    // The wire sticking out of the nozzle, stretched to the work while a bead is laid.
    gfx::Modeller wire;
    wire.beginClump();
    wire.setSurface(0.5f, 0.6f, 0.6f);
    wire.setColor(0.8f, 0.7f, 0.3f);
    // WeldStep divides the reach by this length of 0.003 to stretch the wire, so both values must
    // agree.
    wire.cylinder(0.003f, 0.0006f, 0.0006f, 8);
    gfx::ClumpPtr stickOut = wire.endClump();
    if (stickOut) stickOut->setStateAll(gfx::kClumpOff);
    ws->stickOut = addToScene(ctx, std::move(stickOut));

    // The gripper gets an adapter for the gun's handle and the point the handle is held at.
    Gripper* g = WeldingGripper(ctx);
    gfx::Clump* body = g ? clumpAt(g->body) : nullptr;
    if (body) {
        const gfx::Vec3 grip = gripPointOf(*g, recordOf(robot->objectClump()));
        buildGunAdapter(*body);
        ws->gripPointVertex = body->addVertex(grip);
    }
    UpdateWeldGunHose(ctx);

    const plat::Profile layout(ctx.layoutPath);
    // A missing key gives tap 2, gas 1, wire speed 45 and wire diameter 0.
    ws->settings.voltageTap = settingOr(layout, "VoltageTap", 2);
    ws->settings.shieldingGas = settingOr(layout, "ShieldingGas", 1);
    ws->settings.wireSpeed = settingOr(layout, "WireSpeed", 45);
    ws->settings.wireDiameter = settingOr(layout, "WireDiameter", 0);

    // Points on the gun that the impact probes of a robot holding it look between.
    ws->gunCheck18 = gun->addVertex({0.021f, 0.14f, 0.006f});
    ws->gunCheck19 = gun->addVertex({-0.021f, 0.11f, -0.006f});

    // The result is not needed: bad settings are reported, yet the cell still counts as present
    // and StartStopWelding checks again.
    ValidateWeldSettings(ctx);
    ws->nextBeadTag = kFirstBeadTag;
    ws->cellPresent = true;
    RedrawAllViews(ctx);
    return 1;
}

bool ValidateWeldSettings(SimContext& ctx)
{
    WeldingState* ws = WeldingOf(ctx);
    if (!ws) return false;
    const WeldSettings& s = ws->settings;
    gfx::Clump* welder = clumpAt(ws->welder);
    // The dials turn before any check, so refused settings show as well: tap 2 stands at 120
    // degrees, wire speed 45 at 135.
    if (gfx::Clump* voltage = taggedPart(welder, 9))
        voltage->setJoint(gfx::Matrix::rotation({0, 0, 1}, float(s.voltageTap) * 60));
    if (gfx::Clump* speed = taggedPart(welder, 3)) speed->setJoint(gfx::Matrix::rotation({0, 0, 1}, float(s.wireSpeed) * 3));
    RedrawAllViews(ctx);
    ws->settingsValid = false;
    if (s.voltageTap == 0) {
        SendWeldText(ctx, "ErrorVoltageZero");
        return false;
    }
    // The welder has four taps: any other would read past the wire-speed windows and the bead table.
    if (s.voltageTap < 0 || s.voltageTap > 4) {
        SendWeldText(ctx, "ErrorIllegalVoltageTap");
        return false;
    }
    // Tap 1 reads window 0 and tap 4 window 3; both ends of a window are allowed.
    const WireSpeedWindow& w = ws->wireSpeedWindows[std::size_t(s.voltageTap - 1)];
    if (s.wireSpeed < w.minimum || s.wireSpeed > w.maximum) {
        SendWeldText(ctx, "ErrorIllegalWireSpeed");
        return false;
    }
    ws->settingsValid = true;
    return true;
}

void StartStopWelding(SimContext& ctx, gfx::Clump&, int on)
{
    WeldingState* ws = WeldingOf(ctx);
    if (!ws || !ws->cellPresent) {
        SendWeldText(ctx, "ErrorInvalidWeldingCell");
        return;
    }
    if (!on) {
        EndWeldingProcess(ctx, 0);
        return;
    }
    // Settings are checked first, so a bad one brings its own text before the general start error.
    if (ValidateWeldSettings(ctx) && ws->gunHeld) {
        SendWeldText(ctx, "StartWeldingProcess");
        ctx.redrawDivisor = 2;
        // These are cleared before the first step, which depends on them: motion 0 makes it try a
        // bead where the gun stands, and no current part makes the probes choose one.
        ws->motion = 0;
        ws->active = true;
        ws->stepCounter = 0;
        ws->currentPart = 0;
        ws->distanceErrorSent = false;
        // The welding timer runs on the window's simulation tick.
        SetSimulationActive(kSimTimerId, true);
        if (!WeldStep(ctx)) EndWeldingProcess(ctx, 1);
        return;
    }
    SendWeldText(ctx, "ErrorStartWeldingProcess");
}

void EndWeldingProcess(SimContext& ctx, int reason)
{
    WeldingState* ws = WeldingOf(ctx);
    if (!ws) return;
    ws->active = false;
    ctx.redrawDivisor = 1;
    ws->currentPart = 0;
    switchState(ws->flames, gfx::kClumpOff);
    switchState(ws->stickOut, gfx::kClumpOff);
    if (reason == 0) {
        SendWeldText(ctx, "EndWeldingProcess");
    } else if (reason == 1 || reason == 2) {
        // The flag may already be set by the probe that failed; it stays set until the next start,
        // so the distance text is not repeated within a process.
        if (!ws->distanceErrorSent) SendWeldText(ctx, "ErrorWeldingDistance");
        ws->distanceErrorSent = true;
    } else {
        SendLineMsg(&ctx, "Error!");
    }
    RedrawAllViews(ctx);
}

void StepWeldingAnimation(SimContext& ctx)
{
    WeldingState* ws = WeldingOf(ctx);
    if (!ws || !ws->active) return;
    if (gfx::Clump* drum = clumpAt(ws->wireDrum)) drum->transformJoint(gfx::Matrix::rotation({0, 0, 1}, -10), gfx::Combine::Precat);
    // WeldStep sets the counter back to 0 when it lays a bead in motion. With a limit of 40, the
    // 41st step without one ends the process.
    if (++ws->stepCounter > ws->stepLimit) EndWeldingProcess(ctx, 2);
}

namespace {

std::int16_t toShort(std::int32_t v)
{
    // Clamped, not cut off: 40000 gives 32767, where a plain cast could give a negative number.
    return std::int16_t(std::clamp<std::int32_t>(v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

int ExchangeWeldSettings(SimContext& ctx, std::int16_t* values[5], int get)
{
    WeldingState* ws = WeldingOf(ctx);
    if (!ws) return 0;
    WeldSettings& s = ws->settings;
    // Each value goes into the host's 16-bit field, never more.
    if (get) {
        *values[0] = toShort(s.voltageTap);
        *values[1] = toShort(s.wireDiameter);
        *values[2] = toShort(s.wireSpeed);
        *values[3] = toShort(s.shieldingGas);
        return 1;
    }
    // Checked before anything is stored, so a refusal leaves all settings alone. Tap 0 may be
    // stored here, although ValidateWeldSettings will not let welding start with it.
    if (*values[0] < 0 || *values[0] > 4) {
        SendWeldText(ctx, "ErrorIllegalVoltageTap");
        return 0;
    }
    s.voltageTap = *values[0];
    s.wireDiameter = *values[1];
    s.wireSpeed = *values[2];
    s.shieldingGas = *values[3];
    if (!ctx.layoutPath.empty()) {
        plat::Profile layout(ctx.layoutPath);
        layout.WriteString("WELDING", "VoltageTap", std::to_string(s.voltageTap));
        layout.WriteString("WELDING", "WireDiameter", std::to_string(s.wireDiameter));
        layout.WriteString("WELDING", "WireSpeed", std::to_string(s.wireSpeed));
        layout.WriteString("WELDING", "ShieldingGas", std::to_string(s.shieldingGas));
    }
    gfx::Clump* welder = clumpAt(ws->welder);
    // The wire speed is not judged here; the check against the tap's window comes when welding is
    // started.
    if (gfx::Clump* voltage = taggedPart(welder, 9))
        voltage->setJoint(gfx::Matrix::rotation({0, 0, 1}, float(s.voltageTap) * 60));
    if (gfx::Clump* speed = taggedPart(welder, 3)) speed->setJoint(gfx::Matrix::rotation({0, 0, 1}, float(s.wireSpeed) * 3));
    RedrawAllViews(ctx);
    return 1;
}

namespace {

void lightBead(gfx::Clump& bead, gfx::Surface s)
{
    bead.forEach([&](gfx::Clump& c) { c.forEachPolygon([&](gfx::Polygon& p) { p.surface = s; }); });
}

}  // namespace

int ExchangeWeldCharacteristic(SimContext& ctx, void* buffer, int get)
{
    WeldingState* ws = WeldingOf(ctx);
    gfx::Clump* bead = ws ? clumpAt(ws->selectedBead) : nullptr;
    if (!bead) return 0;
    // The handle ties the bead in the scene to its record; a bead without a record gives 0.
    const auto record = std::find_if(ws->beads.begin(), ws->beads.end(),
                                     [&](const WeldRecord& r) { return r.bead == bead->handle(); });
    if (record == ws->beads.end()) return 0;
    if (get) {
        if (!buffer) return 0;
        const WeldRecord& r = *record;
        // Nine 32-bit values make 36 bytes, the last always 0; the copy by memcpy asks no
        // alignment of the host's buffer.
        const WeldCharacteristicBytes bytes{{std::int32_t(r.bead), r.index, r.shape, r.shieldingGas, r.wireSpeed,
                                             r.wireDiameter, r.voltageTap, r.motion, 0}};
        std::memcpy(buffer, &bytes, sizeof bytes);
        lightBead(*bead, {1, 1, 1});
    } else {
        // A fixed surface is put back, and the buffer is not touched, so it may be null here. The
        // next call finds no bead until one is selected again.
        lightBead(*bead, {0.6f, 0.4f, 0.3f});
        ws->selectedBead = 0;
    }
    RedrawAllViews(ctx);
    return 1;
}

void SelectWeldBead(SimContext& ctx, gfx::Clump& bead)
{
    // Only the handle is kept; the bead looks the same until ExchangeWeldCharacteristic lights it.
    if (WeldingState* ws = WeldingOf(ctx)) ws->selectedBead = bead.handle();
}

void InstallWeldingCommands()
{
    CellCommandTable& t = globals().cellCommands;
    t.set("STARTMOTIONA", [](SimContext& ctx, const CellCommand& c) {
        // WeldStep reads this value: 1 to 27 selects a bead laid in motion, 0 one at standstill,
        // and anything else makes the step fail. Without a welding state the command still returns
        // 1.
        if (WeldingState* ws = WeldingOf(ctx)) ws->motion = c.real;
        return 1;
    });
    t.set("ENDMOTIONA", [](SimContext& ctx, const CellCommand&) {
        if (WeldingState* ws = WeldingOf(ctx)) ws->motion = 0;
        return 1;
    });
}

}  // namespace sim3d
