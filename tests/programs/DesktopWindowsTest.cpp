// Windows of a control program as a desktop's window manager (openbox) frames, places and stacks them, from a first
// start on the build tree's installation:
// - the help window is a window of its own with the manager's frame and title bar, on the screen beside the main
//   window, and its close button closes it;
// - a second start of the program while it runs says "Application Already Running" in a box in front of every
//   window, brings the running program's main window forward first (restored from minimised, with the keyboard before
//   the box comes), ends when the box is closed and writes nothing.
// With WKAV_SCREENSHOTS naming a folder the screens are written there. On a virtual X server of its own with the
// window manager: which window is on top, and which one is active, is no other test's to change.
#include <gtest/gtest.h>

#include <QDir>
#include <QScreen>
#include <QWindow>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/base/IOperator.h"
#include "platform/AppMutex.h"
#include "shell/app/CHelpWindow.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/support/HeldWindowManager.h"
#include "tests/support/SpawnProgram.h"
#include "tests/support/XDisplayApp.h"

// Xlib last: its macros (Bool, None, Status) would break the headers above.
#include <X11/Xlib.h>

#include "tests/support/XWindowProperties.h"
#undef Bool
#undef Status
#undef None

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("desktopwindows_tests"));

// The screen, or a part of it, as a picture in the folder WKAV_SCREENSHOTS names.
void Shoot(const QString& name, const QRect& part = {})
{
    const char* folder = std::getenv("WKAV_SCREENSHOTS");
    if (!folder) return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    QCoreApplication::processEvents();
    const QPixmap screen = part.isEmpty() ? QGuiApplication::primaryScreen()->grabWindow(0)
                                          : QGuiApplication::primaryScreen()->grabWindow(0, part.x(), part.y(),
                                                                                          part.width(), part.height());
    screen.save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
}

// What the window manager says about the windows of the screen, read as a pager reads it.
class Desktop {
public:
    Desktop() : display_(XOpenDisplay(nullptr)) {}
    ~Desktop()
    {
        if (display_) XCloseDisplay(display_);
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    bool Open() const { return display_ != nullptr; }

    // The managed windows from the bottom to the top.
    std::vector<Window> Stacking() const { return Windows(DefaultRootWindow(display_), "_NET_CLIENT_LIST_STACKING"); }
    Window Active() const
    {
        const std::vector<Window> active = Windows(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW");
        return active.empty() ? 0 : active.front();
    }
    // Left, right, top and bottom of the frame the manager drew round the window.
    std::vector<long> FrameExtents(Window window) const { return Cardinals(window, "_NET_FRAME_EXTENTS"); }
    // The window the manager put the window in (the root when it has none).
    Window Parent(Window window) const
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(display_, window, &root, &parent, &children, &count);
        if (children) XFree(children);
        return parent;
    }
    Window Root() const { return DefaultRootWindow(display_); }
    // The window the X server sends the keys to.
    Window Focus() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        return focus;
    }
    // The window with its frame, on the screen.
    QRect Outside(Window window) const
    {
        XWindowAttributes a{};
        int x = 0, y = 0;
        Window child = 0;
        if (!XGetWindowAttributes(display_, window, &a) ||
            !XTranslateCoordinates(display_, window, Root(), 0, 0, &x, &y, &child))
            return {};
        const std::vector<long> e = FrameExtents(window);
        const QRect inside(x, y, a.width, a.height);
        return e.size() == 4 ? inside.adjusted(-int(e[0]), -int(e[2]), int(e[1]), int(e[3])) : inside;
    }
    bool Managed() const { return !Windows(Root(), "_NET_SUPPORTING_WM_CHECK").empty(); }
    long Pid(Window window) const
    {
        const std::vector<long> pid = Cardinals(window, "_NET_WM_PID");
        return pid.empty() ? 0 : pid.front();
    }
    // What the manager's close button sends.
    void Close(Window window) const { SendCloseRequest(display_, window); }

private:
    std::vector<long> Cardinals(Window window, const char* name) const
    {
        XSync(display_, False);
        return WindowProperty32(display_, window, name);
    }
    std::vector<Window> Windows(Window window, const char* name) const
    {
        std::vector<Window> windows;
        for (long id : Cardinals(window, name)) windows.push_back(static_cast<Window>(id));
        return windows;
    }

    Display* display_;
};

class DesktopWindows : public FirstStartFixture<> {
protected:
    // The main window stands where the program puts it, framed by the manager, as a user sees it.
    DesktopWindows() : FirstStartFixture("desktopwindows") { fillScreen_ = false; }

    void Start()
    {
        ASSERT_TRUE(desktop_.Open());
        ASSERT_TRUE(desktop_.Managed()) << "no window manager runs on this display (own-display.sh --wm)";
        ASSERT_NO_FATAL_FAILURE(StartProgram(ProgramId::Zormill));
        frame_ = app_->MainFrame();
        SetOperator(app_->Operator());
        frame_->show();
        PumpUntil([] { return false; }, 500);
    }

    // The program started again as a user starts it, on the same user's folders as the running one.
    pid_t StartAgain()
    {
        const std::string path = (std::filesystem::path(WKAV_BINARY_DIR) / "apps" / "zormill").string();
        std::vector<std::string> settings = EnvironmentWithout({"HOME=", "XDG_"});
        settings.push_back("HOME=" + (root_ / "home").string());
        settings.push_back("XDG_DATA_HOME=" + env_.roots.userData.string());
        settings.push_back("XDG_DOCUMENTS_DIR=" + env_.roots.userDocuments.string());
        settings.push_back("XDG_RUNTIME_DIR=" + env_.runtimeFolder.string());
        const pid_t pid = SpawnProgram({path, "-MT"}, settings);
        if (pid == 0) return 0;
        second_ = pid;
        return pid;
    }
    // The exit status once the process ended within the limit; the running program's loop is served meanwhile.
    std::optional<int> WaitEnd(pid_t pid, int limitMs)
    {
        std::optional<int> status;
        PumpUntil([&] {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) != pid) return false;
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            second_ = 0;
            return true;
        }, limitMs);
        return status;
    }
    void TearDown() override
    {
        if (second_ > 0) {
            kill(second_, SIGKILL);
            waitpid(second_, nullptr, 0);
        }
        FirstStartFixture::TearDown();
    }
    // Every file of the user's folders with its time and contents.
    std::map<std::string, std::string> UserFiles() const
    {
        std::map<std::string, std::string> files;
        for (const std::filesystem::path& folder : {env_.roots.userData, env_.roots.userDocuments}) {
            std::error_code error;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
                if (!entry.is_regular_file()) continue;
                std::ifstream file(entry.path(), std::ios::binary);
                std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
                files[entry.path().string()] =
                    std::to_string(entry.last_write_time().time_since_epoch().count()) + "\n" + text;
            }
        }
        return files;
    }

    // Starts the program again while it runs: its box is the topmost window and has the keyboard, the running
    // program's main window stands in front of `behind` (when given); the box closed with its close button, the
    // second start ends and the running program has the keyboard back.
    void StartAgainAndCloseItsBox(const char* shot, Window behind)
    {
        const pid_t second = StartAgain();
        ASSERT_GT(second, 0);
        // The user goes on working while the program starts.
        ASSERT_EQ(std::system("xdotool key shift >/dev/null 2>&1"), 0);
        Window box = 0;
        std::optional<int> ended;
        ASSERT_TRUE(PumpUntil([&] {
            for (Window w : desktop_.Stacking())
                if (desktop_.Pid(w) == second) box = w;
            if (!box) ended = WaitEnd(second, 0);
            return box != 0 || ended;
        }, 60000)) << "the second start showed nothing";
        ASSERT_FALSE(ended) << "the second start ended without a word, status " << *ended;
        PumpUntil([] { return false; }, 500);  // the window manager's stacking and focus settle
        Shoot(shot);
        Shoot(QString(shot) + "-box", desktop_.Outside(box).adjusted(-8, -8, 8, 8));
        const std::vector<Window> stack = desktop_.Stacking();
        ASSERT_FALSE(stack.empty());
        EXPECT_EQ(stack.back(), box) << "the box is not the topmost window";
        EXPECT_EQ(desktop_.Active(), box) << "the box has not the keyboard (Enter would not close it)";
        const auto at = [&stack](Window w) { return std::find(stack.begin(), stack.end(), w) - stack.begin(); };
        if (behind) {
            EXPECT_GT(at(frame_->winId()), at(behind)) << "the running program is still behind another window";
        }
        // A click into the running program (on its status bar) does not bury the box.
        const QPoint status = frame_->mapToGlobal(QPoint(40, frame_->height() - 8));
        ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(status.x()) + " " + std::to_string(status.y()) +
                               " click 1 >/dev/null 2>&1").c_str()), 0);
        PumpUntil([] { return false; }, 500);
        EXPECT_EQ(desktop_.Stacking().back(), box) << "a click into the running program buried the box";

        desktop_.Close(box);
        EXPECT_EQ(WaitEnd(second, 10000), std::optional<int>(1)) << "the second start did not end with its box";
        EXPECT_TRUE(PumpUntil([&] { return desktop_.Active() == frame_->winId(); }, 5000))
            << "the running program is not the active window";
    }

    // A second start's request to the running program, made by hand so that its answer can be looked for without
    // waiting for it: the connection, or -1.
    int AskToComeForward() const
    {
        const std::string path = (env_.runtimeFolder / (std::string(plat::kAppMutexName) + ".sock")).string();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return -1;
        std::memcpy(address.sun_path, path.data(), path.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const char line[] = "raise\n";
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::send(fd, line, sizeof line - 1, MSG_NOSIGNAL) == ssize_t(sizeof line - 1))
            return fd;
        if (fd >= 0) ::close(fd);
        return -1;
    }
    static bool Readable(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
    }

    // The running program minimised, and `other` (shown) in front of it with the keyboard.
    void MinimiseBehind(QWidget& other)
    {
        frame_->showMinimized();
        other.activateWindow();
        ASSERT_TRUE(PumpUntil([&] {
            return desktop_.Active() == other.winId() && !frame_->windowHandle()->isExposed();
        }, 10000));
    }

    Desktop desktop_;
    CMainFrame* frame_ = nullptr;
    pid_t second_ = 0;
};

TEST_F(DesktopWindows, TheHelpWindowHasAFrameAndItsCloseButtonClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(frame_->Commands().Execute(cmd::Help));
    CHelpWindow* help = frame_->HelpWindow();
    ASSERT_TRUE(PumpUntil([&] { return help->isVisible() && !desktop_.FrameExtents(help->winId()).empty(); }, 10000))
        << "the window manager drew no frame round the help window";
    PumpUntil([] { return false; }, 300);
    Shoot("help-window");
    const Window window = help->winId();
    EXPECT_NE(desktop_.Parent(window), desktop_.Root()) << "the help window was not put in a frame";
    const std::vector<long> extents = desktop_.FrameExtents(window);
    ASSERT_EQ(extents.size(), 4u);
    EXPECT_GT(extents[2], 10) << "no title bar above the help window";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(screen.contains(help->frameGeometry()));
    EXPECT_EQ(desktop_.Active(), window) << "the keyboard is not the guide's (Esc would not close it)";
    desktop_.Close(window);
    EXPECT_TRUE(PumpUntil([help] { return !help->isVisible(); }, 5000)) << "the close button left the help window open";
}

TEST_F(DesktopWindows, ASecondStartSaysSoInFrontAndBringsTheRunningProgramForward)
{
    ASSERT_NO_FATAL_FAILURE(Start());

    // The user works in the running program, starts it again and goes on working in it meanwhile: the box stays
    // in front all the same.
    frame_->activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return desktop_.Active() == frame_->winId(); }, 10000));
    // Once the running program's own start work is done (the verification writes its scratch file then).
    std::map<std::string, std::string> before = UserFiles();
    ASSERT_TRUE(PumpUntil([&] {
        PumpUntil([] { return false; }, 700);
        std::map<std::string, std::string> now = UserFiles();
        std::swap(now, before);
        return now == before;
    }, 20000));
    ASSERT_FALSE(before.empty());
    ASSERT_NO_FATAL_FAILURE(StartAgainAndCloseItsBox("second-start", 0));
    // Nothing written: the settings are the running program's.
    const std::map<std::string, std::string> after = UserFiles();
    for (const auto& [file, stamp] : after)
        EXPECT_TRUE(before.count(file) && before.at(file) == stamp) << "a second start wrote " << file;
    for (const auto& [file, stamp] : before) EXPECT_TRUE(after.count(file)) << "a second start removed " << file;

    // The running program minimised, and another program's window in front with the keyboard.
    QWidget other;
    other.setWindowTitle("Another program");
    other.setGeometry(80, 80, 1000, 800);
    other.show();
    // Shown on the screen first: a window not yet mapped keeps its activation back until it is, and would take the
    // front back later, over the program the second start brought forward.
    ASSERT_TRUE(PumpUntil([&] { return other.windowHandle()->isExposed(); }, 10000));

    // Asked as a second start asks, while the window manager is held still as on a busy machine: the running
    // program does not answer before the window manager has restored it and given it the keyboard, so that the box
    // the second start shows next comes after it, in front and with the keyboard, however slow the manager is.
    ASSERT_NO_FATAL_FAILURE(MinimiseBehind(other));
    int requests = 0;
    QObject::connect(app_.get(), &CWKAV32App::raiseRequested, &other, [&requests] { ++requests; });
    {
        HeldWindowManager manager;
        ASSERT_TRUE(manager.Held()) << "no window manager to hold (own-display.sh --wm)";
        const int asker = AskToComeForward();
        ASSERT_GE(asker, 0);
        ASSERT_TRUE(PumpUntil([&] { return requests == 1; }, 10000)) << "the running program did not hear";
        EXPECT_FALSE(Readable(asker)) << "the running program answered before the window manager restored it";
        manager.Release();
        EXPECT_TRUE(PumpUntil([&] { return Readable(asker); }, 10000)) << "the running program did not answer";
        EXPECT_EQ(desktop_.Focus(), frame_->winId()) << "the running program answered before it had the keyboard";
        ::close(asker);
    }
    EXPECT_FALSE(frame_->isMinimized());

    // A real second start: the running one is restored and comes in front of the other program, under the box.
    ASSERT_NO_FATAL_FAILURE(MinimiseBehind(other));
    ASSERT_NO_FATAL_FAILURE(StartAgainAndCloseItsBox("second-start-minimised", other.winId()));
    EXPECT_FALSE(frame_->isMinimized());
}

}  // namespace
