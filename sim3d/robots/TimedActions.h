#pragma once
// The timed actions of a robot cell: small deferred steps (move or turn a part, a falling part's step
// and landing, a station's status picture, a machine's input, a finished part) that the 55 ms tick runs
// once their due time has passed, so machine cycles and falling parts animate while the host goes on
// sending commands. One queue per render window, sorted by due time; the last added of equal due
// times runs first.
//
// Nodes keep the graphics layer's checked handles, never pointers: a part the host deletes while it
// is still falling reads as null when its node falls due, and that node is dropped unrun.
#include "gfx/Vec3.h"

#include <cstdint>
#include <list>

namespace sim3d {

struct SimContext;

enum class ActionKind : std::int16_t {
    Fall = 1,           // a falling part's step, or its landing (vector = landing point)
    Move = 2,           // the part's joint moved by the vector
    StatusPicture = 3,  // a station's status bitmap on its polygon tagged 1
    DigitalInput = 4,   // the machine's input (slot in its record) switched by the code
    TurnAboutX = 5,     // the part turned about x by vector.x degrees
    FinishPart = 6,     // the part clamped in the machine becomes its finished shape
    TurnAboutAxis = 7,  // the part turned about the vector by the angle
    WeldSpot = 8,       // a weld bead (object) cooled: its texture of the code
};

struct TimedAction {
    gfx::Vec3 vector;
    float angle = 0;
    std::uint32_t object = 0;  // handles: 0 none
    std::uint32_t part = 0;
    std::int16_t code = 0;
    std::int16_t kind = 0;
    std::int64_t due = 0;  // milliseconds of the engine's clock
};

class ActionQueue {
public:
    // Before the first node whose due time is equal or later.
    void add(const TimedAction& action);
    bool empty() const { return nodes_.empty(); }
    std::size_t size() const { return nodes_.size(); }
    // Takes the first node when it is due strictly before now.
    bool takeDue(std::int64_t now, TimedAction& out);
    void clear() { nodes_.clear(); }
    // The fall steps and landing still waiting for the part (a part let go again falls from where it is now).
    void removeFallsOf(std::uint32_t part);

private:
    std::list<TimedAction> nodes_;
};

// Queues an action of the window: 0 with "No robot list to add fall task to it." when no robot or
// machine of the cell is registered. The first action switches the simulation on.
int AddTimedAction(SimContext& ctx, const TimedAction& action);

// Runs the due actions (the clock read once); nonzero when the scene changed. Switches the simulation
// off when nothing is left queued and no demo script or welding keeps it on.
int RunTimedActions(SimContext& ctx);

// A due time given as 32 bits of the system's millisecond tick (as outside programs read it) on the
// engine's 64-bit clock: the due time nearest to now whose low 32 bits are the given ones, so that a
// due time just past a wrap of the 32-bit counter still lies just ahead.
std::int64_t DueTimeFromTick32(std::int32_t due, std::int64_t now);

}  // namespace sim3d
