#pragma once
// What a probe camera must not see, switched off for the length of one probe and put back as it was: a
// probe that looks for what lies under a part or in a gripper's way would otherwise find the robot's own
// path markers, its arm, the weld beads or the part it looks for.
#include <utility>
#include <vector>

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;

class ProbeBlind {
public:
    ProbeBlind() = default;
    ProbeBlind(const ProbeBlind&) = delete;
    ProbeBlind& operator=(const ProbeBlind&) = delete;
    ~ProbeBlind() { restore(); }

    // The clump and everything under it, off until restored (null: nothing).
    void hide(gfx::Clump* clump);
    // The robot path points (tags 1001 to 1501).
    void hidePathPoints(SimContext& ctx);
    // The arm of the robot of axes set 1 from its joint part 2 outwards.
    void hideArmOfSet1(SimContext& ctx);
    // Every weld bead laid.
    void hideWeldBeads(SimContext& ctx);
    // Everything hidden shown again as it was, the last hidden first.
    void restore();

private:
    std::vector<std::pair<gfx::Clump*, int>> kept_;
};

}  // namespace sim3d
