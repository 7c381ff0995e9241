#pragma once
// The robot on its slide (resources/cells/SLIDEROBOT.3DC) as its controller drives it: the belt (axis 8) brings the
// blank to the robot in two steps, where the sensor sees it (input 1); the robot takes it, rides to the far end of
// its slide (axis 7) turned to the rotary table, lets it go on the table, the table (axis 9) turns it away in two
// quarter turns, and the robot rides back. Each line with the replies it gets, the same through the control's
// command intake and over the host program's serial line.
#include "tests/robots/RobotCellTranscript.h"

namespace robottest {

inline const std::vector<TranscriptStep>& SlideRobotTranscript()
{
    static const std::vector<TranscriptStep> steps = {
        {"INIT 1 2", {"INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 "}},
        {"JOINT 1 0 0 0 0 0 0 0 340000 0", {}},
        {"JOINT 1 0 0 0 0 0 0 0 680000 0", {"INPUT_DIGITAL 1 1 0 0 0 0 0 0 0 "}},
        {"GRIPPER 1 0", {"SETGRIPPER 1 69.999000 0 "}},
        {"GRIPPER 1 1", {"SETGRIPPER 1 30.000000 0 "}},
        {"JOINT 1 180000 0 0 0 0 30000 -1000000 680000 0", {"INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 "}},
        {"GRIPPER 1 0", {"SETGRIPPER 1 69.999000 0 "}},
        {"JOINT 1 180000 0 0 0 0 69999 -1000000 680000 90000", {}},
        {"JOINT 1 180000 0 0 0 0 69999 -1000000 680000 180000", {}},
        {"JOINT 1 0 0 0 0 0 69999 0 680000 180000", {}},
    };
    return steps;
}

}  // namespace robottest
