#pragma once
// A program run by a test: started with its arguments and extra environment, its standard input from a file
// (or /dev/null) and its output (standard and error) into a file or dropped; ended by a signal, or awaited.
#include <csignal>
#include <string>
#include <vector>

#include <sys/types.h>

class HostProcess {
public:
    // Started in the folder given (the test's own current directory when empty).
    HostProcess(const std::vector<std::string>& command, const std::vector<std::string>& environment,
                const std::string& input = "/dev/null", const std::string& folder = "",
                const std::string& output = "/dev/null");
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Its process number (until it has been awaited), as the windows it shows carry it.
    long pid() const { return pid_; }
    // The exit code once it has ended (within the seconds given), -1 when it did not end or was killed.
    int wait(int seconds);
    void signal(int number = SIGTERM);

private:
    pid_t pid_ = -1;
};

// The text of a file ("" when missing).
std::string ReadText(const std::string& path);
// The replies in a host's log (its lines "< ..."), in order, without their mark.
std::vector<std::string> HostReplyLines(const std::string& log);
// Waits until the file holds the text (true) or the seconds have passed.
bool WaitForText(const std::string& path, const std::string& text, int seconds);
