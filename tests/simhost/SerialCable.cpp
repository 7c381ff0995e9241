/*
 * Starts socat as a child process, looks for its two links, and writes text piecewise to a
 * descriptor it never closes.
 */
#include "SerialCable.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

SerialCable::SerialCable(const std::string& near, const std::string& far)
    : socat_({"/usr/bin/socat", "pty,raw,echo=0,link=" + near, "pty,raw,echo=0,link=" + far}, {})
{
    namespace fs = std::filesystem;
    // 500 looks 10 ms apart make the five seconds; ready_ ends the loop early.
    for (int i = 0; i < 500 && !ready_; ++i) {
        ready_ = fs::exists(near) && fs::exists(far);
        if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool SendOverCable(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return false;
        // Reached on EAGAIN or a zero-byte write; each wait gets its own ten seconds, so a slow
        // drain may take longer overall.
        pollfd room = {fd, POLLOUT, 0};
        if (::poll(&room, 1, 10000) <= 0) return false;
    }
    return true;
}
