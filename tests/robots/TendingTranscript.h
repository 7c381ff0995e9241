#pragma once
// The tended Zormill cell's transcript (resources/cells/ZORMILLTENDING.3DC) as the robot's controller sends it:
// a blank from the feeder, into the vise, the vise closes, the mill's cycle (its input on, then off), the part
// out of the vise and onto the bench. Each line with the replies it gets once the cell has done what the line
// started, the same through the control's command intake and over the host program's serial line.
#include "tests/robots/RobotCellTranscript.h"

namespace robottest {

inline const std::vector<TranscriptStep>& MillTendingTranscript()
{
    static const std::vector<TranscriptStep> steps = {
        {"INIT 1 2", {"INPUT_DIGITAL 1 0 0 0 0 "}},
        // The feeder puts out its blank (the message line cleared) and says it waits.
        {"OUTPUT_DIGITAL 1 1 0 0 0", {"LINEMSG        ", "INPUT_DIGITAL 1 1 0 0 0 "}},
        {"GRIPPER 1 0", {"SETGRIPPER 1 69.999000 0 "}},
        {"JOINT 1 90000 0 0 0 0 0 0", {}},
        {"GRIPPER 1 1", {"INPUT_DIGITAL 1 0 0 0 0 ", "SETGRIPPER 1 20.000000 0 "}},
        {"JOINT 1 -90000 0 0 0 0 0 0", {}},
        {"OUTPUT_DIGITAL 1 0 1 0 0", {}},
        {"GRIPPER 1 0", {"SETGRIPPER 1 69.999000 0 "}},
        {"JOINT 1 90000 0 0 0 0 0 0", {}},
        {"OUTPUT_DIGITAL 1 0 1 1 0", {"INPUT_DIGITAL 1 0 1 0 0 ", "INPUT_DIGITAL 1 0 0 0 0 "}},
        {"OUTPUT_DIGITAL 1 0 1 0 0", {}},
        {"JOINT 1 -90000 0 0 0 0 0 0", {}},
        {"GRIPPER 1 1", {"SETGRIPPER 1 20.000000 0 "}},
        {"OUTPUT_DIGITAL 1 0 0 0 0", {}},
        {"JOINT 1 0 0 0 0 0 0 0", {}},
        {"GRIPPER 1 0", {"SETGRIPPER 1 69.999000 0 "}},
    };
    return steps;
}

}  // namespace robottest
