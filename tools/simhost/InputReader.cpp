/*
 * Turns a byte stream into lines on a background thread. run() polls the input together with a
 * wake pipe and passes on each completed line, then calls ended_ at end of input or on an error.
 * The destructor wakes and joins the thread; a stop seen there skips ended_.
 */
#include "tools/simhost/InputReader.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

InputReader::InputReader(int fd, std::function<void(std::string)> line, std::function<void()> ended)
    : fd_(fd), line_(std::move(line)), ended_(std::move(ended))
{
    if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    // Started last, because run() uses wake_ and both callbacks at once.
    thread_ = std::thread([this] { run(); });
}

InputReader::~InputReader()
{
    if (wake_[1] >= 0) {
        const char stop = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_[1], &stop, 1);
    }
    if (thread_.joinable()) thread_.join();
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
}

void InputReader::run()
{
    std::string pending;
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        const int ready = ::poll(fds, wake_[0] >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (fds[1].revents) return;  // stopped: nothing more is handed on
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;  // the end, or an input that cannot be read (closed)
        pending.append(buffer, std::size_t(n));
        // One read may hold several lines or part of one: "ab\ncd" hands on "ab" and keeps "cd"
        // for the next read.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            std::string text = pending.substr(0, end);
            if (!text.empty() && text.back() == '\r') text.pop_back();
            line_(std::move(text));
        }
    }
    if (!pending.empty()) line_(std::move(pending));
    ended_();
}
