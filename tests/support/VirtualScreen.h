#pragma once
// A virtual X server of the test's own at a given size, with a window manager (openbox) on it, as own-display.sh
// starts one: for a test that ends a program on one screen and starts it again on another, as a user does who moves
// from one computer to another. While it lives, DISPLAY names it (for this process and the programs it starts).
//
//   VirtualScreen small(1024, 768);
//   ASSERT_TRUE(small.Ready()) << small.Problem();
//   const pid_t pid = user.Start("zormill", {"-MT"});   // on the 1024 x 768 screen
//
// The server takes the first free display number itself (-displayfd), so tests that start servers at the same time
// never pick the same one.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

class VirtualScreen {
public:
    VirtualScreen(int width, int height)
    {
        char pattern[] = "/tmp/virtualscreen-XXXXXX";
        if (!mkdtemp(pattern)) {
            problem_ = "no folder for the window manager";
            return;
        }
        folder_ = pattern;
        int number[2];
        if (pipe(number) != 0) {
            problem_ = "no pipe";
            return;
        }
        const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
        // The pipe's end the server writes its number to is the only one it keeps.
        fcntl(number[0], F_SETFD, FD_CLOEXEC);
        server_ = Spawn({"Xvfb", "-displayfd", std::to_string(number[1]), "-screen", "0", size, "-nolisten", "tcp",
                         "-noreset"},
                        {});
        close(number[1]);
        std::string text;
        for (auto deadline = Clock::now() + std::chrono::seconds(60); Clock::now() < deadline && !Ended(text);) {
            pollfd p{number[0], POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char buffer[16];
            const ssize_t n = read(number[0], buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        close(number[0]);
        if (server_ == 0 || !Ended(text)) {
            problem_ = "the X server did not start";
            return;
        }
        display_ = ":" + text.substr(0, text.find('\n'));
        std::filesystem::create_directories(folder_ / "config");
        manager_ = Spawn({"openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"},
                         {"HOME=" + folder_.string(), "XDG_CONFIG_HOME=" + (folder_ / "config").string(),
                          "DISPLAY=" + display_});
        // Ready once the manager has named itself on the root window.
        for (auto deadline = Clock::now() + std::chrono::seconds(30); Clock::now() < deadline;
             std::this_thread::sleep_for(std::chrono::milliseconds(100)))
            if (ManagerNamed()) {
                setenv("DISPLAY", display_.c_str(), 1);
                ready_ = true;
                return;
            }
        problem_ = "the window manager did not start";
    }
    ~VirtualScreen()
    {
        for (pid_t pid : {manager_, server_}) {
            if (pid <= 0) continue;
            kill(pid, SIGTERM);
            for (auto deadline = Clock::now() + std::chrono::seconds(10); Clock::now() < deadline;
                 std::this_thread::sleep_for(std::chrono::milliseconds(20)))
                if (waitpid(pid, nullptr, WNOHANG) != 0) break;
        }
        std::error_code error;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Problem() const { return problem_; }
    const std::string& DisplayName() const { return display_; }

private:
    using Clock = std::chrono::steady_clock;

    static bool Ended(const std::string& text) { return text.find('\n') != std::string::npos; }
    // Started from the path with this process's environment and the entries given over it.
    static pid_t Spawn(std::vector<std::string> words, const std::vector<std::string>& over)
    {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const std::string& o : over) replaced = replaced || entry.rfind(o.substr(0, o.find('=') + 1), 0) == 0;
            if (!replaced) environment.push_back(entry);
        }
        environment.insert(environment.end(), over.begin(), over.end());
        std::vector<char*> argv, envp;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        for (std::string& v : environment) envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    bool ManagerNamed() const
    {
        Display* display = XOpenDisplay(display_.c_str());
        if (!display) return false;
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                              &format, &count, &after, &data) == Success &&
                           type == XA_WINDOW && count == 1;
        if (data) XFree(data);
        XCloseDisplay(display);
        return named;
    }

    std::filesystem::path folder_;
    std::string display_;
    pid_t server_ = 0;
    pid_t manager_ = 0;
    bool ready_ = false;
    std::string problem_;
};
