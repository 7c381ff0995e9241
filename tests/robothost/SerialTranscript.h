#pragma once
// A robot cell's transcript sent the way a cell controller sends it: into the host program's serial line from
// the far end of a socat pseudo-terminal pair, each line once the one before it is answered. The replies in the
// host's log after the layout was loaded, in order.
#include "tests/robots/RobotCellTranscript.h"

#include <string>
#include <vector>

namespace robottest {

struct SerialRun {
    bool ready = false;    // the host opened its serial line
    std::string failure;   // what went wrong (with the log), "" when every step got its replies in time
    std::vector<std::string> replies;
    int exitCode = -1;     // of the host, ended after the transcript
};

// Opens the cell (a file of resources/cells) in the host with the options given and sends the transcript.
SerialRun RunTranscriptOverSerialLine(const std::string& cellFile, const std::vector<TranscriptStep>& transcript,
                                      const std::vector<std::string>& options = {});

}  // namespace robottest
