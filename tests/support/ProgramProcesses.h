#pragma once
// Control programs run as the processes a user starts: the build tree's program file, a home folder and a runtime
// folder of the test's own (a first start, nothing written by hand), the X display the test runs on. A program that
// restarts itself ends, and the restart helper starts it anew as a process this test did not start: it is found by
// its program file and its home folder.
//
//   ProgramUser user("/tmp/windowrestart");                  // home/ and run/ below it, removed at the end
//   const pid_t pid = user.Start("kavmill", {"-MT"});
//   ... File > Exit ...
//   EXPECT_EQ(WaitProcessEnd(pid, 5s), std::optional<int>(0));
//   const pid_t again = user.FindStartedAgain("kavmill", 60s);   // the helper's start, 0 when none came
// The program the helper starts is handed to this process (AdoptOrphans), so that it can be waited for and ended like
// the others.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/SpawnProgram.h"

inline void AdoptOrphans()
{
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

// The processes whose parent this process is (not the ended ones).
inline std::vector<pid_t> ChildProcesses()
{
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream file(entry.path() / "stat");
        const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // "pid (name) state ppid ...": the name may hold spaces, so the fields are read after its ')'.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 1));
        std::string state;
        long parent = 0;
        if (fields >> state >> parent && parent == getpid() && state != "Z")
            children.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return children;
}

// The exit status (128 + the signal for a killed one) once the process ended within the limit; it is reaped.
inline std::optional<int> WaitProcessEnd(pid_t pid, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

class ProgramUser {
public:
    // The folders go below root (made here, removed with the user).
    explicit ProgramUser(std::filesystem::path root) : root_(std::move(root))
    {
        AdoptOrphans();
        std::filesystem::create_directories(Home());
        std::filesystem::create_directories(root_ / "run");
        std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
    }
    ~ProgramUser()
    {
        EndAll();
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    ProgramUser(const ProgramUser&) = delete;
    ProgramUser& operator=(const ProgramUser&) = delete;

    std::filesystem::path Home() const { return root_ / "home"; }
    // The program file of the build tree's installation.
    static std::filesystem::path ProgramFile(const std::string& program)
    {
        return std::filesystem::path(WKAV_BINARY_DIR) / "apps" / program;
    }
    // The program's data folder (the one folder below "Korvanta" of the user's data home); empty before a start made
    // it.
    std::filesystem::path DataFolder() const
    {
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator(Home() / ".local" / "share" / "Korvanta", error))
            if (entry.is_directory()) return entry.path();
        return {};
    }

    // Starts the program as this user does, with the emulated motion card in the computer; 0 when it did not start.
    pid_t Start(const std::string& program, const std::vector<std::string>& options)
    {
        std::vector<std::string> words = {ProgramFile(program).string()};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<std::string> settings = EnvironmentWithout({"HOME=", "XDG_", "QT_QPA_PLATFORM="});
        settings.push_back("HOME=" + Home().string());
        settings.push_back("XDG_RUNTIME_DIR=" + (root_ / "run").string());
        settings.push_back("QT_QPA_PLATFORM=xcb");
        settings.push_back("WKAV_EMULATED_CARD=1");
        const pid_t pid = SpawnProgram(words, settings);
        if (pid != 0) known_.insert(pid);
        return pid;
    }

    // The program started anew by the restart helper (this user's, not started here nor found before): its process, 0
    // when none came within the limit. Ended children are reaped on the way.
    pid_t FindStartedAgain(const std::string& program, std::chrono::milliseconds limit)
    {
        const std::string exe = ProgramFile(program).string();
        const std::string home = "HOME=" + Home().string() + '\0';
        for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(std::chrono::milliseconds(200))) {
            while (waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
                const std::string name = entry.path().filename().string();
                if (name.find_first_not_of("0123456789") != std::string::npos) continue;
                const pid_t pid = static_cast<pid_t>(std::stol(name));
                std::error_code linkError;
                if (known_.count(pid) || std::filesystem::read_symlink(entry.path() / "exe", linkError).string() != exe)
                    continue;
                std::ifstream environment(entry.path() / "environ");
                const std::string text((std::istreambuf_iterator<char>(environment)), std::istreambuf_iterator<char>());
                if (text.find(home) == std::string::npos) continue;
                known_.insert(pid);
                return pid;
            }
        }
        return 0;
    }

    // Every child of this process is killed (the programs started here or handed over by the restart helper, one the
    // helper may start just now included) until none is left.
    void EndAll()
    {
        for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             std::chrono::steady_clock::now() < deadline;) {
            const std::vector<pid_t> children = ChildProcesses();
            for (pid_t pid : children) kill(pid, SIGKILL);
            while (waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            if (children.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

private:
    std::filesystem::path root_;
    std::set<pid_t> known_;
};
