#pragma once
// Reads lines from a file descriptor (the host's standard input: typed or piped) on a thread of its own and
// hands each one, without its line end, to a callback; a second callback follows the last line. Both run on
// the reading thread: the caller moves the work to its own thread. Destruction stops the reading.
#include <functional>
#include <string>
#include <thread>

class InputReader {
public:
    InputReader(int fd, std::function<void(std::string)> line, std::function<void()> ended);
    ~InputReader();
    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;

private:
    void run();

    int fd_;
    int wake_[2] = {-1, -1};
    std::function<void(std::string)> line_;
    std::function<void()> ended_;
    std::thread thread_;
};
