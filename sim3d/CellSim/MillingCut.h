#pragma once
// The milling cut of the mill and router models, run after every "CNCSETPOS" has moved the axes: the
// stock the host hangs under the machine is a height field, and the vertices under the turning tool
// are lowered to the tool's lower surface; the cut faces are recoloured on every second cutting
// command. When the host runs the control as its machine (INIT 2), four probes look straight down
// round the tool for what it would run into, and collisions and cutting with an open pneumatic vise
// are answered with "IMPACTSETJOINT" and "IMPACT"; a stopped tool sees the stock as an obstacle.
// Commands that draw no reply become the axes set's last accepted values, which every reply carries.
#include "sim3d/CellSim/CncModels.h"

#include "gfx/Vec3.h"

namespace sim3d {

struct SimContext;
struct RobotTaskEntry;

// The tool as the host describes it in the machine's record.
struct ToolShape {
    int kind = 1;              // 1 end mill, 2 ball, 3 bull nose, 4 drill point, 5 taper; others cut flat
    float radius = 0;          // R
    float cornerRadius = 0;    // r: bull-nose corner, or the taper's flat tip
    float taperAngle = 0;      // half-angle of the taper, radians
};

// Height of the tool's lower surface at horizontal distance d (0 to R) from its axis, with the tip at
// `tip`; +infinity where a taper of no slope has no surface.
float ToolSurfaceHeight(const ToolShape& tool, float tip, float d);

// Lowers the first `count` vertices of the stock (every vertex, at most the mesh's own) that lie
// within the tool's radius of the axis through `tipOnAxis` to the tool's surface, not below `floor`.
// True when a vertex was reached; `throughBottom` when the floor stopped one.
bool CutStock(gfx::Clump& stock, int count, gfx::Vec3 tipOnAxis, const ToolShape& tool, float floor, bool& throughBottom);

// Colours one polygon of the stock after a cut: faces facing along an axis sideways and faces not
// below the limit (the uncut top) stay; steep faces dark red, faces cut to the floor are made fully
// transparent, other cut faces red-brown.
void RecolourCutPolygon(gfx::Clump& stock, int polygon, float limit);
// Every polygon, with the stock's own top as the limit.
void RecolourStock(gfx::Clump& stock);

// The probe camera looks straight down from `camera`; 1 when what it sees first lies above the
// reference point and counts as an obstacle: the stock (400) and the host's old stock (401) set
// `touched` and count only with `stockCounts`; the tool-changer stations (301 to 304) never count.
int ProbeToolCollision(SimContext& ctx, gfx::Vec3 camera, gfx::Vec3 reference, bool stockCounts, bool& touched);

// The cut and collision stage of a mill or router; `spindleTurned` when the command turned the
// spindle. Returns 1.
int MillCutStage(SimContext& ctx, RobotTaskEntry& entry, CncModel model, int set, const AxisValues& values,
                 bool spindleTurned);

}  // namespace sim3d
