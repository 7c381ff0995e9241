#pragma once
// The window manager of a display started by own-display.sh --wm, held still (SIGSTOP) as on a machine too busy to let
// it act: the program's requests to move, raise or activate its windows wait until it is let go, and come all at once.

#include <signal.h>
#include <sys/types.h>

#include <cstdlib>

// Held from construction until released, at the latest when this goes.
class HeldWindowManager {
public:
    HeldWindowManager()
    {
        const char* pid = std::getenv("WKAV_WINDOW_MANAGER_PID");
        pid_ = pid ? static_cast<pid_t>(std::atoi(pid)) : 0;
        if (pid_ > 0 && ::kill(pid_, SIGSTOP) != 0) pid_ = 0;
    }
    ~HeldWindowManager() { Release(); }
    HeldWindowManager(const HeldWindowManager&) = delete;
    HeldWindowManager& operator=(const HeldWindowManager&) = delete;
    bool Held() const { return pid_ > 0; }
    void Release()
    {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
};
