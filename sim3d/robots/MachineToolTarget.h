#pragma once
// Sending a CNC machine's tool to a point the user clicks on its workpiece (the 3D window's "Send
// Tool to Point" and "Send Tool to Corner"): the machine's axis parts move there in the view at once
// and the host hears the axis values as "SETJOINT", which it turns into its own move.
namespace sim3d {

struct SimContext;
struct ViewRecord;

inline constexpr int kClickToolToPoint = 11;
inline constexpr int kClickToolToCorner = 12;

// The machine of the axes set (1 for the mouse), picked at the view's pixel (x, y) with the mode's
// rule (11 the picked point, 12 the nearest top corner of the workpiece). 1 when "SETJOINT" went out;
// 0 when the click found no workpiece of that machine, the machine has no tool, or the model takes
// no such target (the lathes in mode 12, a DOVEMILL or QUILLMILL whose layout has no 3 axes).
int SendToolToPickedPoint(SimContext& ctx, ViewRecord& view, int mode, int x, int y, int set = 1);

}  // namespace sim3d
