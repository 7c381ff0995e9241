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

// The robot's poses: over the gun in its stand, clear of everything, and along the seam (joint 1 from -49 to
// -41 degrees, about 5 mm a degree).
inline const char* kAtTheStand = "JOINT 1 60000 17400 0 0 0 0";
inline const char* kClear = "JOINT 1 0 30000 0 0 0 0";
inline std::string AlongTheSeam(int degrees)
{
    return "JOINT 1 " + std::to_string(degrees * 1000) + " 29000 0 0 0 0";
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
        {AlongTheSeam(-49), {}},
        // The start lays a ball where the wire meets the plates.
        {"OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0", {"LINEMSG StartWeldingProcess"}},
        {"STARTMOTIONA 1 10", {}},
        {AlongTheSeam(-48), {}},
        {AlongTheSeam(-47), {}},
        {"STARTMOTIONA 1 20", {}},
        {AlongTheSeam(-46), {}},
        {AlongTheSeam(-45), {}},
        {"STARTMOTIONA 1 25", {}},
        {AlongTheSeam(-44), {}},
        {AlongTheSeam(-43), {}},
        // 41 steps of the welding timer (every fifth 55 ms tick) without a new bead end the process.
        {"", {"LINEMSG ErrorWeldingDistance"}, 11500},
        {"OUTPUT_DIGITAL 1 0 0 0 0 0 0 0 0", {"LINEMSG EndWeldingProcess"}},
        {"OUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0", {"LINEMSG StartWeldingProcess"}},
        {"STARTMOTIONA 1 10", {}},
    };
    // Back and forth over the seam, a bead each time, until 501 are laid; the next step finds no wire.
    for (int bead = kSeamBeads + 1; bead < 501; ++bead) t.push_back({AlongTheSeam(bead % 2 ? -45 : -44), {}});
    t.push_back({AlongTheSeam(-43), {"LINEMSG ErrorWireLimit", "LINEMSG ErrorWeldingDistance"}});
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
