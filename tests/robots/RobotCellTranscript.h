#pragma once
// The shipped robot cell's transcript (resources/cells/ZORMILLROBOT.3DC): the robot opens its gripper,
// closes it on the part waiting on the feeder, turns to carry it over the table and lets go there. Each line
// with the replies it gets, the same whether the lines come through the control's command intake or over the
// host program's serial line.
#include <string>
#include <vector>

namespace robottest {

struct TranscriptStep {
    std::string line;
    std::vector<std::string> replies;
};

inline const std::vector<TranscriptStep>& FeederToTableTranscript()
{
    static const std::vector<TranscriptStep> steps = {
        {"INIT 1 2", {"INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 "}},
        {"GRIPPER 2 0", {"SETGRIPPER 1 69.999000 0 "}},
        {"GRIPPER 2 1", {"SETGRIPPER 1 20.000000 0 "}},
        // A motion that runs into nothing has no answer.
        {"JOINT 2 -90000 0 0 0 0 0 0", {}},
        {"GRIPPER 2 0", {"SETGRIPPER 1 69.999000 0 "}},
    };
    return steps;
}

}  // namespace robottest
