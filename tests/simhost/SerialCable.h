#pragma once
// A null-modem cable for tests: socat joins two pseudo-terminals, reachable through the two links given.
#include "HostProcess.h"

#include <string>

class SerialCable {
public:
    SerialCable(const std::string& near, const std::string& far);
    // True once both ends exist (waits up to five seconds for socat to make them).
    bool ready() const { return ready_; }

private:
    HostProcess socat_;
    bool ready_ = false;
};

// Writes all of the text to the cable's end opened non-blocking, waiting while the line's buffer is full (a
// loaded machine's socat drains it late, and a write then takes only part of a line); false when the line stays
// full for ten seconds or fails.
bool SendOverCable(int fd, const std::string& text);
