#pragma once
// The shipped welding cell's transcript (resources/cells/WELDCELL.3DC) as its cell controller sends it: the
// robot takes the gun from its stand, welds the seam of the two plates in the jig with three motion values,
// and leaves the gun idle until the welding timer ends the process; welded on, the 502nd bead runs the wire
// out; the gun goes back to its stand. Each line with the replies it gets, the same whether the lines come
// through the control's command intake or over the host program's serial line; a step without a line waits
// `waitMs` for its replies.
#include <string>
#include <vector>

namespace weldtest {

struct TranscriptStep {
    std::string line;
    std::vector<std::string> replies;
    int waitMs = 0;
};

// The robot's poses, as a click on the gun or the jig would send them (the arm's kinematics solved for the
// gun's weld point with the torch upright, the gripper turned as the gun stands): over the gun in its stand; 5 mm
// beside it; 2 cm too low, the nozzle down in the stand; 6 cm over the plates; 6 mm over the jig's foot beside the
// plates; and along the seam between the plates (steps -3 to 3, 3.5 mm apart), the nozzle 6 mm over them.
inline const char* kAtTheStand = "JOINT 1 -113502 -45824 124019 11804 -173502 0";
inline const char* kBesideTheStand = "JOINT 1 -114342 -45702 123408 12293 -174342 0";
inline const char* kDownInTheStand = "JOINT 1 -113502 -41302 123294 8008 -173502 0";
inline const char* kClear = "JOINT 1 139621 -49620 135759 3861 79621 0";
inline const char* kOverTheJigFoot = "JOINT 1 139114 -29755 112307 7448 79114 0";
inline std::string AlongTheSeam(int step)
{
    static const char* const poses[7] = {
        "JOINT 1 137301 -35189 132820 -7630 77301 0", "JOINT 1 138074 -35179 132888 -7709 78074 0",
        "JOINT 1 138847 -35169 132946 -7776 78847 0", "JOINT 1 139621 -35162 132994 -7832 79621 0",
        "JOINT 1 140393 -35156 133031 -7874 80393 0", "JOINT 1 141166 -35151 133057 -7905 81166 0",
        "JOINT 1 141937 -35149 133073 -7924 81937 0",
    };
    return poses[step < -3 ? 0 : step > 3 ? 6 : step + 3];
}

// Beads the seam weld lays: the ball of the start and one per seam pose.
inline constexpr int kSeamBeads = 7;

inline std::vector<TranscriptStep> WeldCellTranscript()
{
    std::vector<TranscriptStep> t = {
        {"INIT 1 2", {"INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 "}},
        {"GRIPPER 1 0", {"SETGRIPPER 1 69.999000 0 "}},
        {kAtTheStand, {}},
        {"GRIPPER 1 1", {"SETGRIPPER 1 19.000000 0 "}},
        {kClear, {}},
        {AlongTheSeam(-3), {}},
        // The start lays a ball where the wire meets the plates.
        {"OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0", {"LINEMSG StartWeldingProcess"}},
        {"STARTMOTIONA 1 10", {}},
        {AlongTheSeam(-2), {}},
        {AlongTheSeam(-1), {}},
        {"STARTMOTIONA 1 20", {}},
        {AlongTheSeam(0), {}},
        {AlongTheSeam(1), {}},
        {"STARTMOTIONA 1 25", {}},
        {AlongTheSeam(2), {}},
        {AlongTheSeam(3), {}},
        // 41 steps of the welding timer (every fifth 55 ms tick) without a new bead end the process.
        {"", {"LINEMSG ErrorWeldingDistance"}, 11500},
        {"OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0", {"LINEMSG EndWeldingProcess"}},
        {"OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0", {"LINEMSG StartWeldingProcess"}},
        {"STARTMOTIONA 1 10", {}},
    };
    // Back and forth over the seam, a bead each time, until 501 are laid; the next step finds no wire.
    for (int bead = kSeamBeads + 1; bead < 501; ++bead) t.push_back({AlongTheSeam(bead % 2 ? 1 : 2), {}});
    t.push_back({AlongTheSeam(3), {"LINEMSG ErrorWireLimit", "LINEMSG ErrorWeldingDistance"}});
    const std::vector<TranscriptStep> back = {
        {"OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0", {"LINEMSG EndWeldingProcess"}},
        {"ENDMOTIONA 1", {}},
        {kClear, {}},
        {kAtTheStand, {}},
        {"GRIPPER 1 0", {"SETGRIPPER 1 69.999000 0 "}},
        {kClear, {}},
    };
    t.insert(t.end(), back.begin(), back.end());
    return t;
}

}  // namespace weldtest
