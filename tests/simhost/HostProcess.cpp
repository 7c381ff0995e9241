/*
 * Runs a program as a child process with its streams tied to files, and reads what it logs. The
 * constructor forks, and the child sets itself up and becomes the program; wait() polls for its
 * end, and the destructor kills and reaps one not yet waited for. They share pid_, which is
 * positive only while there is a child to reap. The text functions work on files alone, so they
 * can follow a log while its program runs.
 */
#include "HostProcess.h"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

HostProcess::HostProcess(const std::vector<std::string>& command, const std::vector<std::string>& environment,
                         const std::string& input, const std::string& folder, const std::string& output)
{
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    // The parent leaves here, also when fork failed; the rest runs in the child.
    if (pid_ != 0) return;
    // A test that dies (a crash, its time-out) takes its programs with it: none goes on writing into a folder
    // that is gone or about to go.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after the prctl; one already gone shows as a
    // changed parent number.
    if (::getppid() != parent) ::_exit(127);
    for (const std::string& e : environment) ::putenv(const_cast<char*>(e.c_str()));
    // Done before the opens, so relative input and output names are taken from this folder.
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(127);
    const int in = ::open(input.c_str(), O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in >= 0) ::dup2(in, STDIN_FILENO);
    if (out >= 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
    }
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

HostProcess::~HostProcess()
{
    if (pid_ <= 0) return;
    signal(SIGKILL);
    // Waited for to the end: its folder is removed next, and a program still alive could write into it again.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void HostProcess::signal(int number)
{
    // kill() with 0 or -1 would reach a whole group of processes.
    if (pid_ > 0) ::kill(pid_, number);
}

int HostProcess::wait(int seconds)
{
    if (pid_ <= 0) return -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        // pid_ is kept, so the program can be waited for again or killed by the destructor.
        if (std::chrono::steady_clock::now() > until) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const std::string& path)
{
    // A file not there yet reads as empty, so WaitForText simply goes on waiting.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WaitForText(const std::string& path, const std::string& text, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (ReadText(path).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<std::string> HostReplyLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("< ")) lines.push_back(line.substr(2));
    return lines;
}
