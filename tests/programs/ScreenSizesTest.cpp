// A program kept on one screen and started on another, as a user meets it who moves between computers: the built
// program on X servers of the test's own (each size a server of its own, under a window manager), started from a first
// start at 1280 x 1024 with a dozen programs opened, and every start after it a new process of the user's. The state
// each start comes back from is the one the program kept at its own exit (or, after a crash, the one kept before).
//
// A walk of the kept states: the dozen programs left in each layout of the Window menu at 1280 x 1024, maximised or
// not, then started at 1024 x 768 (the Kavmill's tool changer switched on there, whose restart comes back on the same
// screen), where the program is killed as by a crash; at 800 x 600 from the same kept state, ended with File > Exit;
// (restored there from maximised) and back at 1280 x 1024 from what the small screen kept. At every start the program
// lives, every window of it lies on the screen, and at its exit the dozen programs are kept, each inside the main
// window. At 1024 x 768 the first Preparation (after the window was maximised there) gives the Preparation screen:
// every bar on the screen, at the places the Preparation chosen again after the Run screen gives. With
// WKAV_SCREENSHOTS naming a folder the screen at each check is drawn there.
#include <gtest/gtest.h>

#include <QImage>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Profile.h"
#include "tests/support/FloatingBarTitles.h"
#include "tests/support/ProgramProcesses.h"

// Xlib last: its macros (Bool, None, Status) would break the headers above.
#include "tests/support/VirtualScreen.h"
#include "tests/support/XTopWindows.h"
#undef Bool
#undef Status
#undef None

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

struct Program {
    const char* file;        // the program file in the build tree's apps folder
    const char* programIni;  // in the data folder
    bool changer;            // its tool changer is switched on from Setup Tool Holder & ATC
};
void PrintTo(const Program& p, std::ostream* os) { *os << p.file; }

struct Size {
    int width, height;
};
constexpr Size kLarge{1280, 1024}, kMedium{1024, 768}, kSmall{800, 600};

// A layout of the Window menu by its keys.
struct Layout {
    const char* name;
    std::vector<std::string> keys;
};
const Layout kPreparation{"Preparation", {"alt+w", "p"}};
const Layout kRunAndEdit{"Run And Edit", {"alt+w", "e"}};
const Layout kRun{"Run", {"alt+w", "r"}};
const Layout kGraphic{"Graphic", {"alt+w", "g"}};
// Program Screen > Cascade (its "g" first names the Graphic Screen, the item above it).
const Layout kCascade{"Cascade", {"alt+w", "g", "Down", "Right", "c"}};

// The walk: each layout left at 1280 x 1024 once, maximised every other time.
struct Round {
    const Layout* layout;
    bool maximised;
};
const Round kRounds[] = {{&kRunAndEdit, false}, {&kPreparation, true}, {&kRun, false}, {&kCascade, true},
                         {&kGraphic, false}};

constexpr int kPrograms = 12;

using Places = std::map<std::string, ScreenRect>;

std::string Text(const Places& places)
{
    std::ostringstream out;
    for (const auto& [name, frame] : places) out << "\n  " << name << ": " << ::Text(frame);
    return out.str();
}

class ScreenSizes : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/screensizes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        user_.emplace(pattern);
    }
    void TearDown() override
    {
        // The server goes before the user's processes are ended (which would end the server under the connection).
        x_.reset();
        screen_.reset();
        user_.reset();
    }

    std::string File() const { return GetParam().file; }
    std::filesystem::path ProgramIni() const { return user_->DataFolder() / GetParam().programIni; }

    // A screen of the size (the one before goes: nothing of the program runs on it any more).
    void OnScreen(Size size)
    {
        x_.reset();
        screen_.reset();
        screen_ = std::make_unique<VirtualScreen>(size.width, size.height);
        ASSERT_TRUE(screen_->Ready()) << screen_->Problem();
        x_.emplace();
        ASSERT_TRUE(x_->Open()) << "no connection to " << screen_->DisplayName();
        size_ = size;
    }
    std::string Where() const
    {
        return std::to_string(size_.width) + "x" + std::to_string(size_.height);
    }

    std::vector<TopWindow> Windows() const { return x_->ShownWindows(pid_); }
    std::optional<TopWindow> Main() const { return x_->MainWindow(pid_); }
    std::optional<TopWindow> Dialog(const std::string& title) const
    {
        for (const TopWindow& w : Windows())
            if (!XTopWindows::IsMain(w) && w.title == title) return w;
        return std::nullopt;
    }
    std::optional<TopWindow> NewBox(const std::set<unsigned long>& before) const
    {
        for (const TopWindow& w : Windows())
            if (!before.count(w.id) && !XTopWindows::IsMain(w) && !IsBarTitle(w.title)) return w;
        return std::nullopt;
    }
    Places PlacesNow() const
    {
        Places places;
        for (const TopWindow& w : Windows()) places[XTopWindows::IsMain(w) ? "main window" : w.title] = w.Frame();
        return places;
    }
    bool Running() const { return pid_ > 0 && kill(pid_, 0) == 0 && !ZombieOrGone(); }
    bool ZombieOrGone() const
    {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        return close == std::string::npos || text.substr(close + 2, 1) == "Z";
    }

    // Started as the user starts it (or taken from the restart helper): its start is over once the boxes of the start
    // are closed as a user closes them, the main window shows, every window is framed and nothing moves for a while.
    void Start()
    {
        pid_ = user_->Start(File(), {"-MT"});
        ASSERT_GT(pid_, 0) << "the program did not start";
        ASSERT_NO_FATAL_FAILURE(WaitForStart());
    }
    void WaitForStart()
    {
        Places last;
        int calm = 0;
        for (auto deadline = SteadyClock::now() + 120s; SteadyClock::now() < deadline;) {
            std::this_thread::sleep_for(250ms);
            ASSERT_TRUE(Running()) << "the program ended on the " << Where() << " screen";
            bool waiting = false;
            for (const TopWindow& w : x_->Windows(pid_)) {
                if (w.splash) {
                    waiting = true;
                } else if (!XTopWindows::IsMain(w) && !IsBarTitle(w.title)) {
                    x_->Close(w.id);
                    waiting = true;
                } else if (!w.framed) {
                    waiting = true;
                }
            }
            const Places now = PlacesNow();
            waiting = waiting || !now.count("main window");
            calm = !waiting && now == last ? calm + 1 : 0;
            last = now;
            if (calm >= 6) return;
        }
        FAIL() << "the start did not settle on the " << Where() << " screen; windows:" << Text(PlacesNow());
    }
    // Keys of the main window's menus; with came, pressed again (at most three times) until what they bring came.
    void Command(const std::vector<std::string>& keys, const std::function<bool()>& came = {})
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::optional<TopWindow> main = Main();
            ASSERT_TRUE(main) << "no main window";
            x_->Keys(main->id, keys);
            if (!came) return;
            for (auto deadline = SteadyClock::now() + 20s; SteadyClock::now() < deadline && !came();)
                std::this_thread::sleep_for(100ms);
            if (came()) return;
            x_->Keys(main->id, {"Escape", "Escape"});
        }
        FAIL() << "the keys had no effect";
    }
    void Choose(const Layout& layout)
    {
        ASSERT_NO_FATAL_FAILURE(Command(layout.keys));
        ASSERT_NO_FATAL_FAILURE(WaitForStart());
    }
    // The main window shows maximised (the window manager says so).
    bool Maximised() const
    {
        const std::optional<TopWindow> main = Main();
        Display* display = XOpenDisplay(nullptr);
        if (!main || !display) return false;
        const long vertical = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        bool maximised = false;
        for (long state : WindowProperty32(display, main->id, "_NET_WM_STATE")) maximised = maximised || state == vertical;
        XCloseDisplay(display);
        return maximised;
    }
    // The main window maximised, or restored, as a user does it: a double click on its title bar.
    void SetMaximised(bool maximised)
    {
        if (Maximised() == maximised) return;
        const std::optional<TopWindow> main = Main();
        ASSERT_TRUE(main);
        const ScreenRect frame = main->Frame();
        const int x = frame.x + frame.width / 2, y = frame.y + std::max(main->top / 2, 2);
        const std::string click = "xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
                                  " click --repeat 2 --delay 80 1 >/dev/null 2>&1";
        if (std::system(click.c_str()) != 0) {
            // (What the double click should have done tells.)
        }
        for (auto deadline = SteadyClock::now() + 20s; SteadyClock::now() < deadline && Maximised() != maximised;)
            std::this_thread::sleep_for(100ms);
        ASSERT_EQ(Maximised(), maximised) << "the double click on the title bar";
        ASSERT_NO_FATAL_FAILURE(WaitForStart());
    }
    // File > Exit: the process ends well.
    void Exit()
    {
        ASSERT_NO_FATAL_FAILURE(Command({"alt+f", "x"}, [this] { return !Running(); }));
        const std::optional<int> status = WaitProcessEnd(pid_, 30s);
        ASSERT_TRUE(status) << "File > Exit left the process running";
        EXPECT_EQ(*status, 0) << "File > Exit on the " << Where() << " screen";
    }
    // Ended as by a crash: nothing written at an exit.
    void Crash()
    {
        kill(pid_, SIGKILL);
        ASSERT_TRUE(WaitProcessEnd(pid_, 10s));
    }

    // With WKAV_SCREENSHOTS naming a folder, the screen is drawn there.
    void Shoot(const std::string& state) const
    {
        const char* folder = std::getenv("WKAV_SCREENSHOTS");
        if (!folder) return;
        std::filesystem::create_directories(folder);
        std::string name = "screensizes-" + File() + "-" + std::to_string(++shots_) + "-" + Where() + "-" + state + ".png";
        std::replace(name.begin(), name.end(), ' ', '-');
        std::replace(name.begin(), name.end(), ',', '-');
        EXPECT_TRUE(x_->SavePicture(std::filesystem::path(folder) / name));
    }
    // Every window of the program on the screen, the main window's frame included.
    void ExpectOnScreen(const std::string& state) const
    {
        Shoot(state);
        const ScreenRect screen = x_->Screen();
        for (const auto& [name, frame] : PlacesNow())
            EXPECT_TRUE(screen.Contains(frame)) << state << ": " << name << " at " << ::Text(frame) << " off the "
                                                << Where() << " screen";
    }
    // The programs the last exit kept: a dozen, each inside the main window as it stood before the exit.
    void ExpectProgramsKept(const ScreenRect& mainInside, const std::string& state) const
    {
        plat::Profile::Forget(ProgramIni());
        const plat::Profile ini(ProgramIni());
        int kept = 0;
        for (;; ++kept) {
            const std::string section = "NCDOC" + std::to_string(kept);
            const auto place = ParsePlacement(ini.GetString(section, "WindowPos", ""));
            if (!place) break;
            const ScreenRect inside{0, 0, mainInside.width, mainInside.height};
            if (place->first == 1) {
                EXPECT_TRUE(inside.Contains(place->second))
                    << state << ": " << ini.GetString(section, "FilePath", "") << " kept at " << ::Text(place->second)
                    << ", outside the main window's " << mainInside.width << "x" << mainInside.height;
            }
        }
        EXPECT_EQ(kept, kPrograms) << state << ": the programs kept";
    }
    // Ends the program with File > Exit and checks what it kept.
    void ExitKeepingPrograms(const std::string& state)
    {
        const std::optional<TopWindow> main = Main();
        ASSERT_TRUE(main);
        const ScreenRect inside = main->inside;
        ASSERT_NO_FATAL_FAILURE(Exit());
        ExpectProgramsKept(inside, state);
    }

    // The first layout applied on this screen: Window > Preparation gives the Preparation screen, every bar on the
    // screen, at the places the Preparation screen chosen again after the Run screen gives.
    void ExpectFirstLayoutWhole(const std::string& state)
    {
        ASSERT_NO_FATAL_FAILURE(Choose(kPreparation));
        const Places first = PlacesNow();
        ExpectOnScreen(state + " the first Preparation");
        ASSERT_NO_FATAL_FAILURE(Choose(kRun));
        ASSERT_NO_FATAL_FAILURE(Choose(kPreparation));
        EXPECT_EQ(Text(PlacesNow()), Text(first)) << state << ": the first Preparation against the one after Run";
    }

    // The tool changer switched on in Setup Tool Holder & ATC and the restart asked for answered Yes: the restart
    // helper starts the program again on the same screen.
    void SwitchChangerOn()
    {
        ASSERT_NO_FATAL_FAILURE(Command({"alt+t", "e"}, [this] { return Dialog("Setup Tool Holder & ATC").has_value(); }));
        std::set<unsigned long> before = x_->ShownIds(pid_);
        x_->Keys(Dialog("Setup Tool Holder & ATC")->id, {"alt+a", "Return"});
        std::optional<TopWindow> question;
        for (auto deadline = SteadyClock::now() + 20s; !question && SteadyClock::now() < deadline;
             std::this_thread::sleep_for(100ms))
            question = NewBox(before);
        ASSERT_TRUE(question) << "no question came";
        x_->Keys(question->id, {"y"});
        const std::optional<int> ended = WaitProcessEnd(pid_, 30s);
        ASSERT_TRUE(ended) << "the program did not end for its restart";
        EXPECT_EQ(*ended, 0);
        pid_ = user_->FindStartedAgain(File(), 60s);
        ASSERT_GT(pid_, 0) << "the restart helper started no program";
        ASSERT_NO_FATAL_FAILURE(WaitForStart());
    }

    // The dozen programs a user opens: written in his home folder and opened with File > Open, the path typed.
    void OpenPrograms()
    {
        for (int n = 0; n < kPrograms; ++n) {
            const std::filesystem::path file = user_->Home() / ("part" + std::to_string(n + 1) + ".nc");
            std::ofstream(file) << "(part " << n + 1 << ")\nG0 X0 Y0 Z0\nG1 X1 F10\nM30\n";
            ASSERT_NO_FATAL_FAILURE(Command({"ctrl+o"}, [this] { return Dialog("Open").has_value(); }));
            x_->Keys(Dialog("Open")->id, {});
            x_->Type(file.string());
            x_->Keys(Dialog("Open")->id, {"Return"});
            for (auto deadline = SteadyClock::now() + 20s; Dialog("Open") && SteadyClock::now() < deadline;)
                std::this_thread::sleep_for(100ms);
            ASSERT_FALSE(Dialog("Open")) << file << " did not open";
        }
        ASSERT_NO_FATAL_FAILURE(WaitForStart());
    }

    std::unique_ptr<VirtualScreen> screen_;
    std::optional<XTopWindows> x_;
    std::optional<ProgramUser> user_;
    pid_t pid_ = 0;
    Size size_{0, 0};
    mutable int shots_ = 0;
};

TEST_P(ScreenSizes, AStateKeptOnOneScreenStartsWholeOnEveryOther)
{
    ASSERT_NO_FATAL_FAILURE(OnScreen(kLarge));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(OpenPrograms());
    bool changerOn = false;
    for (const Round& round : kRounds) {
        const std::string kept = std::string(round.layout->name) + (round.maximised ? " maximised" : "");
        SCOPED_TRACE("kept at 1280x1024: " + kept);
        ASSERT_NO_FATAL_FAILURE(Choose(*round.layout));
        ASSERT_NO_FATAL_FAILURE(SetMaximised(round.maximised));
        ASSERT_NO_FATAL_FAILURE(ExitKeepingPrograms(kept + ", File > Exit"));

        // 1024 x 768: the first Preparation (the window maximised there first), and the Kavmill's tool changer switched
        // on; then a crash, which leaves the state kept before it.
        ASSERT_NO_FATAL_FAILURE(OnScreen(kMedium));
        ASSERT_NO_FATAL_FAILURE(Start());
        ExpectOnScreen("started at 1024x768");
        if (GetParam().changer && !changerOn) {
            ASSERT_NO_FATAL_FAILURE(SwitchChangerOn());
            changerOn = true;
            ExpectOnScreen("the restart that switched the tool changer on at 1024x768");
        }
        ASSERT_NO_FATAL_FAILURE(SetMaximised(true));
        ASSERT_NO_FATAL_FAILURE(ExpectFirstLayoutWhole("maximised at 1024x768"));
        ASSERT_NO_FATAL_FAILURE(Crash());

        // 800 x 600: from the same state; its programs back after the crash.
        ASSERT_NO_FATAL_FAILURE(OnScreen(kSmall));
        ASSERT_NO_FATAL_FAILURE(Start());
        ExpectOnScreen("started at 800x600 after a crash");
        // A window kept maximised on the large screen, restored here: its place kept there is fitted to this screen.
        ASSERT_NO_FATAL_FAILURE(SetMaximised(false));
        ExpectOnScreen("restored from maximised at 800x600");
        ASSERT_NO_FATAL_FAILURE(ExitKeepingPrograms("started at 800x600 after a crash, File > Exit"));

        // Back at 1280 x 1024 from what the small screen kept: the next round starts there.
        ASSERT_NO_FATAL_FAILURE(OnScreen(kLarge));
        ASSERT_NO_FATAL_FAILURE(Start());
        ExpectOnScreen("back at 1280x1024");
    }
    ASSERT_NO_FATAL_FAILURE(ExitKeepingPrograms("the last exit at 1280x1024"));
}

INSTANTIATE_TEST_SUITE_P(TwoMillsAndALathe, ScreenSizes,
                         ::testing::Values(Program{"zormill", "ZORMILL.INI", false},
                                           Program{"kavmill", "KAVMILL.INI", true},
                                           Program{"kavlathe", "KAVLATHE.INI", false}),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
