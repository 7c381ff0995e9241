// Each control program run as the real program a user starts: the build tree's installation, a home folder
// of its own (a first start, nothing written by hand), a virtual X server of its own without a window
// manager, the mouse and keys of xdotool. What only the process itself can show is checked here:
// - File > Exit with the floating bars on the screen ends the process within 5 s, and the settings of the
//   exit (the preferences, the window state) are written;
// - the next start comes up; a start beside it says "Application Already Running" and leaves it alone;
// - closing the main window ends the process within 5 s the same way;
// - Setup > On-Line > Yes ends the process and the restart helper brings the program back on-line (the
//   emulated motion card stands in for the machine's).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Profile.h"
#include "tests/support/ProgramProcesses.h"

// Xlib last: its macros (Bool, None, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/support/XWindowProperties.h"
#undef Bool
#undef Status

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// The floating bars every program shows at its first start (the mills add their verification window).
const char* const kBars[] = {"Operator Panel", "Jog Control", "Machine Info"};
constexpr const char* kVerifyBar = "Verify";

struct TopWindow {
    Window id = 0;
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    long pid = 0;
    bool splash = false;  // the start-up's picture, which goes by itself
};

// The X display the test runs under: the programs' top-level windows, and a user's mouse and keys.
class Screen {
public:
    Screen() : display_(XOpenDisplay(nullptr))
    {
        // A program's window may go between being listed and being asked about or sent to (a dialog that
        // closes itself, the start's picture): Xlib's own handler would end this test for that, and the
        // X server with it under every program still on it.
        XSetErrorHandler(IgnoreGoneWindow);
    }
    ~Screen()
    {
        if (display_) XCloseDisplay(display_);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    bool Open() const { return display_ != nullptr; }

    // The mapped top-level windows of a process.
    std::vector<TopWindow> Windows(pid_t pid) const
    {
        std::vector<TopWindow> found;
        XSync(display_, False);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return found;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable) continue;
            TopWindow w{children[i], Name(children[i]), a.x, a.y, a.width, a.height, Pid(children[i]),
                        IsSplash(children[i])};
            if (w.pid == pid) found.push_back(w);
        }
        if (children) XFree(children);
        return found;
    }

    void Click(int x, int y) const
    {
        Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        std::this_thread::sleep_for(300ms);
    }

    // Gives the window the keyboard (there is no window manager to do it) and presses the keys once the
    // server says the window has it: a loaded machine may take longer than any fixed pause.
    void Keys(Window window, const std::string& keys) const
    {
        Run("xdotool windowfocus " + std::to_string(window));
        for (auto deadline = SteadyClock::now() + 10s; SteadyClock::now() < deadline && Focus() != window;)
            std::this_thread::sleep_for(50ms);
        Run("xdotool key " + keys);
        std::this_thread::sleep_for(300ms);
    }

    Window Focus() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        return focus;
    }

    // Presses keys where the keyboard is now (a menu that is open holds it).
    void Press(const std::string& keys) const
    {
        Run("xdotool key " + keys);
        std::this_thread::sleep_for(300ms);
    }

    // What a window manager's close box sends.
    void Close(Window window) const
    {
        SendCloseRequest(display_, window);
        std::this_thread::sleep_for(300ms);
    }

    // The pixels of a rectangle of the screen.
    std::vector<unsigned long> Pixels(int x, int y, int width, int height) const
    {
        std::vector<unsigned long> pixels;
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image) return pixels;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) pixels.push_back(XGetPixel(image, column, row));
        XDestroyImage(image);
        return pixels;
    }

private:
    static int IgnoreGoneWindow(::Display*, XErrorEvent* error)
    {
        if (error->error_code != BadWindow && error->error_code != BadDrawable && error->error_code != BadMatch)
            ADD_FAILURE() << "X error " << static_cast<int>(error->error_code) << " on request "
                          << static_cast<int>(error->request_code);
        return 0;
    }

    static void Run(const std::string& command)
    {
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) ADD_FAILURE() << "failed: " << command;
    }
    std::string Name(Window window) const
    {
        char* name = nullptr;
        std::string text;
        if (XFetchName(display_, window, &name) && name) {
            text = name;
            XFree(name);
        }
        return text;
    }
    bool IsSplash(Window window) const
    {
        const Atom splash = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_SPLASH", False);
        for (long type : WindowProperty32(display_, window, "_NET_WM_WINDOW_TYPE"))
            if (static_cast<Atom>(type) == splash) return true;
        return false;
    }
    long Pid(Window window) const
    {
        const std::vector<long> pid = WindowProperty32(display_, window, "_NET_WM_PID");
        return pid.size() == 1 ? pid.front() : 0;
    }

    Display* display_;
};

struct Program {
    const char* file;      // the program file in the build tree's apps folder
    const char* uiIni;     // the user-interface settings file
    const char* programIni;
    bool verifyBar;        // the mills' verification window floats at the first start
};

// The windows of a started program.
struct ProgramWindows {
    TopWindow main;
    std::set<std::string> bars;
    std::vector<std::string> startDialogs;  // the dialogs it showed on the way (closed as a user does)
};

class ProgramExit : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screen_.Open()) << "no X display: this test drives the programs on one (run it under xvfb-run)";
        char pattern[] = "/tmp/programexit-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        user_.emplace(pattern);
    }
    void TearDown() override { user_.reset(); }

    // Starts the program as a user of this home folder does.
    pid_t Start(const std::vector<std::string>& options) { return user_->Start(GetParam().file, options); }
    // The exit status once the process ended within the limit.
    static std::optional<int> WaitEnd(pid_t pid, std::chrono::milliseconds limit) { return WaitProcessEnd(pid, limit); }

    bool IsBar(const TopWindow& w) const
    {
        for (const char* bar : kBars)
            if (w.name == bar) return true;
        return w.name == kVerifyBar;
    }

    // Waits until the program shows its main window (and, with withBars, all its floating bars, as at a
    // first start) and nothing else; the dialogs of its start (the first start's notice, the tip of the day)
    // are closed as a user closes them.
    std::optional<ProgramWindows> WaitForMainWindow(pid_t pid, bool withBars = false, std::chrono::seconds limit = 90s)
    {
        ProgramWindows seen;
        int calm = 0;
        const auto deadline = SteadyClock::now() + limit;
        while (SteadyClock::now() < deadline) {
            std::this_thread::sleep_for(500ms);
            std::optional<TopWindow> main;
            std::set<std::string> bars;
            bool dialog = false;
            for (const TopWindow& w : screen_.Windows(pid)) {
                if (w.splash) continue;
                if (w.width >= 640 && w.height >= 480) {
                    main = w;
                } else if (IsBar(w)) {
                    bars.insert(w.name);
                } else if (w.width >= 100 && w.height >= 50) {
                    seen.startDialogs.push_back(w.name);
                    screen_.Close(w.id);
                    dialog = true;
                }
            }
            const std::size_t barCount = std::size(kBars) + (GetParam().verifyBar ? 1u : 0u);
            const bool complete = main && (!withBars || bars.size() >= barCount);
            calm = complete && !dialog ? calm + 1 : 0;
            if (calm >= 2) {
                seen.main = *main;
                seen.bars = bars;
                return seen;
            }
        }
        return std::nullopt;
    }

    // Opens a menu and waits for its list: a new window of the program just below the menu bar.
    std::optional<TopWindow> WaitForMenu(pid_t pid, const TopWindow& main, SteadyClock::duration wait = 10s)
    {
        const auto deadline = SteadyClock::now() + wait;
        while (SteadyClock::now() < deadline) {
            for (const TopWindow& w : screen_.Windows(pid))
                if (w.id != main.id && !IsBar(w) && w.y > main.y && w.y < main.y + 60 && w.height > 60) return w;
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }

    // Opens a menu with its keys. A program busy with its start may not have taken the keys as a menu's
    // yet (its window not active when they came): they are pressed again while no menu shows.
    std::optional<TopWindow> OpenMenuByKeys(pid_t pid, const TopWindow& main, const std::string& keys)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            screen_.Keys(main.id, keys);
            if (std::optional<TopWindow> menu = WaitForMenu(pid, main)) return menu;
        }
        return std::nullopt;
    }

    // File > Exit with the mouse: the File menu's title at the left of the menu bar, Exit its last item. A program
    // still busy with its start (the 3D cell loads once the window shows, slowly on a loaded machine) takes the
    // click when it gets to it: it is not clicked again, which would close the menu the first click opens.
    void ChooseFileExit(pid_t pid, const TopWindow& main)
    {
        screen_.Click(main.x + 20, main.y + 10);
        const std::optional<TopWindow> menu = WaitForMenu(pid, main, 60s);
        ASSERT_TRUE(menu) << "the File menu did not open";
        screen_.Click(menu->x + 40, menu->y + menu->height - 12);
    }

    std::filesystem::path DataFolder() const { return user_->DataFolder(); }

    // The message bar's strip, where the program says in which mode it runs.
    std::vector<unsigned long> ModeStrip(const TopWindow& main) const
    {
        return screen_.Pixels(main.x + 100, main.y + 58, 700, 40);
    }

    Screen screen_;
    std::optional<ProgramUser> user_;
};

TEST_P(ProgramExit, ExitCloseSecondStartAndOnLineRestart)
{
    // The first start: the floating bars are on the screen beside the main window.
    const pid_t first = Start({"-MT"});
    ASSERT_GT(first, 0);
    std::optional<ProgramWindows> windows = WaitForMainWindow(first, true);
    ASSERT_TRUE(windows) << "the first start shows no main window and floating bars";
    const std::filesystem::path data = DataFolder();
    ASSERT_FALSE(data.empty());
    const std::filesystem::path uiIni = data / GetParam().uiIni;
    const std::filesystem::path programIni = data / GetParam().programIni;
    // What the exit writes is not there before it.
    EXPECT_FALSE(plat::Profile(uiIni).HasKey("Preferences", "AutoSaveDelay"));
    EXPECT_FALSE(plat::Profile(programIni).HasKey("WindowSettings", "WindowStateVersion"));

    // File > Exit: the process ends, at once and cleanly, and leaves its settings.
    ChooseFileExit(first, windows->main);
    const auto asked = SteadyClock::now();
    const std::optional<int> status = WaitEnd(first, 5s);
    ASSERT_TRUE(status) << "File > Exit left the process running; its windows: " << screen_.Windows(first).size();
    EXPECT_EQ(*status, 0);
    RecordProperty("exit_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   SteadyClock::now() - asked).count()));
    EXPECT_TRUE(plat::Profile(uiIni).HasKey("Preferences", "AutoSaveDelay"));
    EXPECT_EQ(plat::Profile(programIni).GetString("WindowSettings", "WindowStateVersion"), "1");
    for (const char* key : {"JogMain", "PanelMain", "InfoMain"})
        EXPECT_TRUE(plat::Profile(programIni).HasKey("FloatWindow", key)) << key;
    EXPECT_TRUE(plat::Profile(programIni).HasKey("Settings", "LastScreenPos"));

    // The next start comes up; a start beside it says why it goes, and leaves the running one alone.
    const pid_t second = Start({"-MT"});
    windows = WaitForMainWindow(second);
    ASSERT_TRUE(windows) << "the start after an exit shows no main window";
    const pid_t beside = Start({"-MT"});
    ASSERT_GT(beside, 0);
    std::optional<TopWindow> refusal;
    std::optional<int> besideEnded;
    for (auto deadline = SteadyClock::now() + 60s; !refusal && !besideEnded && SteadyClock::now() < deadline;
         std::this_thread::sleep_for(200ms)) {
        for (const TopWindow& w : screen_.Windows(beside))
            if (w.width >= 100 && w.height >= 50) refusal = w;
        if (!refusal) besideEnded = WaitEnd(beside, 0ms);
    }
    ASSERT_FALSE(besideEnded) << "a second start ended without a word, status " << *besideEnded;
    ASSERT_TRUE(refusal) << "a second start shows no word";
    screen_.Close(refusal->id);
    EXPECT_EQ(WaitEnd(beside, 10s), std::optional<int>(1));
    EXPECT_FALSE(screen_.Windows(second).empty());

    // Window > Run Screen, then closing the main window: the process ends the same way and keeps the layout.
    EXPECT_NE(plat::Profile(programIni).GetString("Settings", "LastScreenPos"), "2");
    ASSERT_TRUE(OpenMenuByKeys(second, windows->main, "alt+w")) << "the Window menu did not open";
    screen_.Press("r");
    screen_.Close(windows->main.id);
    const std::optional<int> closed = WaitEnd(second, 5s);
    ASSERT_TRUE(closed) << "closing the main window left the process running";
    EXPECT_EQ(*closed, 0);
    EXPECT_EQ(plat::Profile(programIni).GetString("Settings", "LastScreenPos"), "2");

    // Setup > On-Line > Yes: the process ends and comes back on-line through the restart helper.
    const pid_t simulated = Start({"-MT"});
    windows = WaitForMainWindow(simulated);
    ASSERT_TRUE(windows);
    const std::vector<unsigned long> simulationStrip = ModeStrip(windows->main);
    const std::optional<TopWindow> setup = OpenMenuByKeys(simulated, windows->main, "alt+s");
    ASSERT_TRUE(setup) << "the Setup menu did not open";
    screen_.Click(setup->x + 40, setup->y + 14);  // "O&n-Line", the first item
    std::optional<TopWindow> question;
    for (auto deadline = SteadyClock::now() + 10s; !question && SteadyClock::now() < deadline;
         std::this_thread::sleep_for(200ms))
        for (const TopWindow& w : screen_.Windows(simulated))
            if (w.id != windows->main.id && !IsBar(w) && w.width >= 200 && w.height >= 60 && w.y > windows->main.y + 60)
                question = w;
    ASSERT_TRUE(question) << "On-Line asked nothing";
    screen_.Keys(question->id, "y");
    const std::optional<int> switched = WaitEnd(simulated, 5s);
    ASSERT_TRUE(switched) << "On-Line > Yes left the process running";
    EXPECT_EQ(*switched, 0);
    EXPECT_EQ(plat::Profile(programIni).GetString("Settings", "DefaultMachine"), "1");
    // The restarted program: another process of the same program, showing that it runs on-line.
    const pid_t online = user_->FindStartedAgain(GetParam().file, 60s);
    ASSERT_NE(online, 0) << "the restart helper started no program";
    const std::optional<ProgramWindows> restarted = WaitForMainWindow(online);
    ASSERT_TRUE(restarted) << "the restarted program shows no main window";
    EXPECT_NE(ModeStrip(restarted->main), simulationStrip) << "the message bar still says Simulation Mode";
    for (const std::string& dialog : restarted->startDialogs)
        EXPECT_NE(dialog, "Error Initializing Control") << "the restart did not reach the machine";
    ChooseFileExit(online, restarted->main);
    const std::optional<int> last = WaitEnd(online, 5s);
    ASSERT_TRUE(last) << "File > Exit left the restarted program running";
    EXPECT_EQ(*last, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, ProgramExit,
                         ::testing::Values(Program{"zormill", "WZORMILL.INI", "ZORMILL.INI", true},
                                           Program{"kavmill", "WKAVMILL.INI", "KAVMILL.INI", true},
                                           Program{"pelrouter", "Pelrouter.INI", "TVR.INI", true},
                                           Program{"zorlathe", "WZORLATHE.INI", "ZORLATHE.INI", false},
                                           Program{"kavlathe", "WKAVLATHE.INI", "KAVLATHE.INI", false}),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
