#include "sim3d/robots/StationTending.h"

#include "sim3d/robots/MachineTending.h"
#include "sim3d/robots/TimedActions.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/World.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"

#include "platform/Profile.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

namespace sim3d {

namespace {

enum class Station { None, Milling, Turning };

Station stationKind(const gfx::Clump& station)
{
    const WyObjectData* r = recordOf(&station);
    if (r && r->isType("BXFM")) return Station::Milling;
    if (r && r->isType("BXFL")) return Station::Turning;
    return Station::None;
}

struct ClampParts {
    int body;
    std::vector<int> jaws;  // the first two are the probe's jaws A and B
    int sightVertex;
};

ClampParts clampParts(Station s)
{
    if (s == Station::Milling) return {3, {6, 7}, 9};
    return {7, {13, 11, 8, 10}, 11};
}

// A jaw closed on nothing moves this far towards the clamp's centre.
constexpr float kStationJawTravel = 0.015f;

void stationAsterisk()
{
    if (IWindowSystem* w = globals().windows) w->beep();
}

bool doorsWithCycle(SimContext& ctx, const gfx::Clump& station)
{
    return plat::Profile(ctx.layoutPath).GetInt(std::string(recordOf(&station)->nameText()), "RobotControllerDoor", 1) == 0;
}

// The door's first panel stands at its identity joint when open and is slid 0.2 (milling) or 0.275 (turning)
// away when closed; a step of the same direction again would push it out of its frame.
bool doorClosed(Station s, const gfx::Clump& panel)
{
    const gfx::Vec3 at = panel.joint().origin();
    return s == Station::Milling ? at.z < -0.1f : at.x > 0.1f;
}

// The door's five steps from the time on; false when a door part is missing. An output moves a door only out
// of the other pose; a cycle, which queues its closing and opening together, moves it always.
bool queueDoor(SimContext& ctx, gfx::Clump& station, Station s, int value, std::int64_t from, bool always = false)
{
    const float sign = value ? 1.0f : -1.0f;
    if (s == Station::Milling) {
        gfx::Clump* front = station.findTagged(15);
        gfx::Clump* side = station.findTagged(5);
        if (!front || !side) return false;
        if (!always && doorClosed(s, *front) == (value != 0)) return true;
        for (int i = 0; i < 5; ++i) {
            QueueMachineStep(ctx, station, from + 200 * i, ActionKind::Move, front, {0, 0, -0.04f * sign});
            QueueMachineStep(ctx, station, from + 200 * i, ActionKind::Move, side, {0.05f * sign, 0, 0});
        }
        return true;
    }
    gfx::Clump* door = station.findTagged(12);
    if (!door) return false;
    if (!always && doorClosed(s, *door) == (value != 0)) return true;
    for (int i = 0; i < 5; ++i) QueueMachineStep(ctx, station, from + 200 * i, ActionKind::Move, door, {0.055f * sign, 0, 0});
    return true;
}

// A jaw's sight vertex in the clamp body's frame with the jaw open (its identity joint).
gfx::Vec3 sightPoint(const gfx::Clump& jaw, int vertex)
{
    return jaw.vertex(vertex);
}

// Every jaw towards the centre of the jaws' sight points: up to the part's box (in the body's frame) when one is
// held, else by the closing travel.
void closeJaws(const std::vector<gfx::Clump*>& jaws, int vertex, const gfx::Clump* part)
{
    gfx::Vec3 centre{};
    for (const gfx::Clump* j : jaws) centre = centre + sightPoint(*j, vertex);
    centre = centre * (1.0f / float(jaws.size()));
    std::vector<gfx::Vec3> corners;
    if (part)
        for (int v = 1; v <= part->vertexCount(); ++v) corners.push_back(part->joint().transformPoint(part->vertex(v)));
    for (gfx::Clump* j : jaws) {
        const gfx::Vec3 from = sightPoint(*j, vertex);
        const gfx::Vec3 toCentre = centre - from;
        const float length = gfx::length(toCentre);
        if (length <= 0) continue;
        const gfx::Vec3 d = toCentre * (1.0f / length);
        // The jaw's face is its vertex reaching furthest towards the centre; the sight point, which stands in
        // front of the face so that the probe does not start inside the jaw, is not part of it.
        float face = -std::numeric_limits<float>::max();
        for (int v = 1; v <= j->vertexCount(); ++v)
            if (j->vertex(v) != from) face = std::max(face, gfx::dot(j->vertex(v) - from, d));
        if (face < -length) face = 0;
        float travel = corners.empty() ? kStationJawTravel : length;
        for (const gfx::Vec3& c : corners) travel = std::min(travel, gfx::dot(c - from, d) - face);
        j->setJoint(gfx::Matrix::translation(d * std::max(travel, 0.0f)));
    }
}

}  // namespace

int MoveStationDoor(SimContext& ctx, gfx::Clump& station, int value)
{
    const Station s = stationKind(station);
    if (s == Station::None || !queueDoor(ctx, station, s, value, tickCountMs())) return 0;
    stationAsterisk();
    return 1;
}

int CloseStationClamp(SimContext& ctx, gfx::Clump& station, int value)
{
    const Station s = stationKind(station);
    if (s == Station::None) return 0;
    const ClampParts p = clampParts(s);
    gfx::Clump* body = station.findTagged(p.body);
    std::vector<gfx::Clump*> jaws;
    for (int tag : p.jaws) {
        gfx::Clump* j = station.findTagged(tag);
        if (!j || j->vertexCount() < p.sightVertex) return 0;
        jaws.push_back(j);
    }
    if (!body) return 0;
    if (value == 0) {
        recordOf(&station)->link = 0;
        for (gfx::Clump* j : jaws) j->setJoint(gfx::Matrix());
    } else {
        gfx::Clump* part = TakePartIntoClamp(ctx, station, *body, p.jaws[0], p.sightVertex, p.jaws[1], p.sightVertex);
        if (!part && recordOf(&station)->link != 0) return 0;
        closeJaws(jaws, p.sightVertex, part);
    }
    RedrawAllViews(ctx);
    stationAsterisk();
    return 1;
}

int StartStationCycle(SimContext& ctx, gfx::Clump& station, int value)
{
    const Station s = stationKind(station);
    if (s == Station::None || !MachineCycleMayStart(ctx, station, value)) return 0;
    const bool milling = s == Station::Milling;
    const std::array<int, 4> tags = milling ? std::array<int, 4>{3, 1, 8, 9} : std::array<int, 4>{3, 4, 7, 9};
    std::array<gfx::Clump*, 4> parts{};
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (!(parts[i] = station.findTagged(tags[i]))) return 0;
    gfx::Clump* panel = parts[3];
    if (milling ? RefuseCycleWhileGripped(ctx, station)
                : ToolTravelMeetsRobot(ctx, *parts[0], {0.24f, 0, 0}, *parts[1], {0, -0.08f, 0}))
        return 0;
    // A door the cycle moves itself is closed at its start unless it already is, and opened again at its end.
    gfx::Clump* doorPanel = station.findTagged(milling ? 15 : 12);
    const bool doorSetting = doorsWithCycle(ctx, station);
    const bool doors = doorSetting && doorPanel && !doorClosed(s, *doorPanel);
    const int seconds = MachineCycleTime(ctx, station);
    const std::int64_t T = tickCountMs();
    QueueMachineStep(ctx, station, T, ActionKind::DigitalInput, nullptr, {}, 1);
    if (doors && !queueDoor(ctx, station, s, 1, T, true)) return 0;
    const std::int64_t S = doorSetting ? T + 1000 : T;
    auto steps = [&](int count, std::int64_t from, int every, gfx::Clump* part, gfx::Vec3 by) {
        for (int i = 0; i < count; ++i) QueueMachineStep(ctx, station, from + every * i, ActionKind::Move, part, by);
    };
    if (milling) {
        gfx::Clump *table = parts[0], *head = parts[1], *spindle = parts[2];
        steps(4, S, 200, table, {-0.06f, 0, 0});
        steps(4, S + 800, 200, head, {0, 0, 0.05f});
        steps(4, S + 1600, 200, spindle, {0, -0.04f, 0});
        QueueMachineStep(ctx, station, S + 2400, ActionKind::StatusPicture, panel, {}, 1);
        for (int i = 0; i < seconds; ++i)
            QueueMachineStep(ctx, station, S + 2400 + 1000 * i, ActionKind::Move, table, {i % 2 == 0 ? 0.01f : -0.01f, 0, 0});
        const std::int64_t E = S + 2400 + 1000 * std::int64_t(seconds);
        // An odd count of shakes ends 0.01 out: the table comes back with the last, so cycle after cycle it keeps
        // its place.
        if (seconds % 2 == 1) QueueMachineStep(ctx, station, E, ActionKind::Move, table, {-0.01f, 0, 0});
        QueueMachineStep(ctx, station, E, ActionKind::FinishPart, table, {});
        QueueMachineStep(ctx, station, E, ActionKind::StatusPicture, panel, {}, 0);
        steps(4, E, 200, spindle, {0, 0.04f, 0});
        steps(4, E + 800, 200, head, {0, 0, -0.05f});
        steps(4, E + 1600, 200, table, {0.06f, 0, 0});
        QueueMachineStep(ctx, station, E + 2400, ActionKind::DigitalInput, nullptr, {}, 0);
        if (doors) queueDoor(ctx, station, s, 0, E + 2400, true);
    } else {
        gfx::Clump *carriage = parts[0], *cross = parts[1], *chuck = parts[2];
        steps(4, S, 200, carriage, {0.06f, 0, 0});
        steps(2, S + 800, 200, cross, {0, -0.04f, 0});
        const std::int64_t M = S + 1200;
        QueueMachineStep(ctx, station, M, ActionKind::StatusPicture, panel, {}, 1);
        for (int i = 0; i < 2 * seconds; ++i) QueueMachineStep(ctx, station, M + 500 * i, ActionKind::TurnAboutX, chuck, {45, 0, 0});
        const std::int64_t F = M + 1000 * std::int64_t(seconds);
        QueueMachineStep(ctx, station, F, ActionKind::FinishPart, chuck, {});
        QueueMachineStep(ctx, station, F, ActionKind::StatusPicture, panel, {}, 0);
        steps(2, F, 200, cross, {0, 0.04f, 0});
        steps(4, F + 400, 200, carriage, {-0.06f, 0, 0});
        if (doors) queueDoor(ctx, station, s, 0, F + 1200, true);
        QueueMachineStep(ctx, station, doorSetting ? F + 2400 : F + 1200, ActionKind::DigitalInput, nullptr, {}, 0);
    }
    stationAsterisk();
    return 1;
}

}  // namespace sim3d
