// Window > Always on Top of a control program, used as a user uses it: the built program is started from a first start
// (a home folder of its own, nothing written by hand) and started again as a new process. The test is another client
// of the X server (a pager's view): it reads the program's top-level windows, their frames, the window manager's
// stacking ("_NET_CLIENT_LIST_STACKING") and the main window's state ("_NET_WM_STATE"), and presses the user's keys.
//
// Always on Top ticked and unticked twice: after each the main window is the same native window at the same place and
// size, above other programs' windows exactly while it is ticked, and every floating bar (the lathe's Verify bar shown
// and its turret's bar dragged off the main window; on the mill the position window floated by a Ctrl-drag)
// shows above it; the Window menu's check mark follows (its picture with the mark and without). A dialog and a message
// box opened while it is ticked come up in front of the main window and of every bar. After the toggles File > Exit and
// a start, twice: the main window comes back where it was left, its title bar on the screen; and once it was left with
// its title bar above the screen, the next start brings the title bar onto it. Started with -T: the same picture from
// the start, and the same after the item is unticked.
//
// Every box in front of the main window and the bars (BoxesInFront, every program): the tip of the day at a start
// after the verification bar was left open, and the help window (F1) with Always on Top unticked and ticked and over
// the toggle. The changers' dialogs as their prompts open them with Always on Top ticked (ChangerBoxes): the Kavmill's
// Configure ATC from Select Tool's question, the Zorlathe's Set Turret Home Position and Configure Turret from a run's
// prompts; every box on the way in front too. Minimising each kind of window the program shows beside its main window
// (Minimising): the help window, a dialog, a message box, a floating bar, each minimised as its title bar's button
// minimises it; the window manager takes the main window along, and the program shows it again at once, the box in
// front with the keyboard, else the main window with it (the help window goes out of view, as closed). With
// WKAV_SCREENSHOTS naming a folder the screens after the toggles, with the boxes and the Window menu's pictures are
// drawn there.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Profile.h"
#include "shell/state/DockState.h"
#include "tests/support/FloatingBarTitles.h"
#include "tests/support/ProgramProcesses.h"

// Xlib last: its macros (Bool, None, Status) would break the headers above.
#include "tests/support/XTopWindows.h"
#undef Bool
#undef Status
#undef None

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// A step of a walk through a program's boxes: keys pressed in the main window (no box named), or the box of that title
// come up (in front of the main window and of every floating bar) and answered with the keys, after a sample's path
// typed into it where one is named.
struct Step {
    const char* box;
    std::vector<std::string> keys;
    const char* sample = nullptr;
};

struct Program {
    const char* file;        // the program file in the build tree's apps folder
    const char* programIni;  // in the data folder
    bool lathe;
    std::vector<Step> changerOn = {};  // the tool changer (or turret) switched on: the program restarts after it
    std::vector<Step> changerWalk = {};  // with Always on Top ticked, to the changer's dialogs the prompts open
};
void PrintTo(const Program& p, std::ostream* os) { *os << p.file; }

// The bars' ids in the window state the program keeps: the position window, the lathe's turret bar.
constexpr int kPositionBarId = 59400;
constexpr int kTurretBarId = 59406;

class AlwaysOnTop : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x_.Open()) << "no X display: this test drives the programs on one (tests/support/own-display.sh)";
        ASSERT_TRUE(x_.Managed()) << "no window manager: Always on Top is the window manager's to keep";
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        char pattern[] = "/tmp/alwaysontop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        user_.emplace(pattern);
    }
    void TearDown() override
    {
        user_.reset();
        if (display_) XCloseDisplay(display_);
    }

    std::string File() const { return GetParam().file; }
    std::filesystem::path ProgramIni() const { return user_->DataFolder() / GetParam().programIni; }

    std::vector<TopWindow> Windows() const { return x_.ShownWindows(pid_); }
    static bool IsMain(const TopWindow& w) { return XTopWindows::IsMain(w); }
    std::optional<TopWindow> Main() const { return x_.MainWindow(pid_); }
    std::optional<TopWindow> Titled(const std::string& title) const
    {
        for (const TopWindow& w : Windows())
            if (!IsMain(w) && w.title == title) return w;
        return std::nullopt;
    }
    std::set<unsigned long> Shown() const { return x_.ShownIds(pid_); }
    // A window shown since `before` that is neither the main window nor a bar: a dialog or a message box.
    std::optional<TopWindow> NewBox(const std::set<unsigned long>& before) const
    {
        for (const TopWindow& w : Windows())
            if (!before.count(w.id) && !IsMain(w) && !IsBarTitle(w.title) && !floated_.count(w.title)) return w;
        return std::nullopt;
    }
    // Every window's frame by title ("main window" for the main window).
    std::map<std::string, ScreenRect> Frames() const
    {
        std::map<std::string, ScreenRect> frames;
        for (const TopWindow& w : Windows()) frames[IsMain(w) ? "main window" : w.title] = w.Frame();
        return frames;
    }

    // The program started as the user starts it, its start over: the boxes of the first start closed as a user closes
    // them, every window framed (a floated tool bar has no frame) and nothing moving for a while.
    void Start(const std::vector<std::string>& options = {"-MT"})
    {
        pid_ = user_->Start(File(), options);
        ASSERT_GT(pid_, 0) << "the program did not start";
        ASSERT_NO_FATAL_FAILURE(WaitForCalm(true));
    }
    void TakeRestarted()
    {
        const std::optional<int> ended = WaitProcessEnd(pid_, 30s);
        ASSERT_TRUE(ended) << "the program did not end for its restart";
        pid_ = user_->FindStartedAgain(File(), 60s);
        ASSERT_GT(pid_, 0) << "the restart helper started no program";
        ASSERT_NO_FATAL_FAILURE(WaitForCalm(true));
    }
    void WaitForCalm(bool closeBoxes = false)
    {
        std::map<std::string, ScreenRect> last;
        int calm = 0;
        for (auto deadline = SteadyClock::now() + 120s; SteadyClock::now() < deadline;) {
            std::this_thread::sleep_for(250ms);
            bool waiting = false;
            for (const TopWindow& w : x_.Windows(pid_)) {
                const bool ours = IsMain(w) || IsBarTitle(w.title) || floated_.count(w.title);
                if (w.splash) {
                    waiting = true;
                } else if (closeBoxes && !ours) {
                    x_.Close(w.id);
                    waiting = true;
                } else if ((IsMain(w) || IsBarTitle(w.title)) && !w.framed) {
                    waiting = true;
                }
            }
            const std::map<std::string, ScreenRect> now = Frames();
            waiting = waiting || !now.count("main window");
            calm = !waiting && now == last ? calm + 1 : 0;
            last = now;
            if (calm >= 6) return;
        }
        FAIL() << "the windows did not settle";
    }
    // A command of the main window's menus by its keys, until what it brings came (tried again after a key the busy
    // program lost).
    void Command(std::initializer_list<const char*> keys, const std::function<bool()>& came)
    {
        Command(std::vector<std::string>(keys.begin(), keys.end()), came);
    }
    void Command(const std::vector<std::string>& keys, const std::function<bool()>& came)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::optional<TopWindow> main = Main();
            ASSERT_TRUE(main) << "no main window";
            x_.Keys(main->id, keys);
            for (auto deadline = SteadyClock::now() + 20s; SteadyClock::now() < deadline && !came();)
                std::this_thread::sleep_for(100ms);
            if (came()) return;
            x_.Keys(main->id, {"Escape", "Escape"});
        }
        FAIL() << "the command's keys had no effect";
    }
    bool Ended() const
    {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        return close == std::string::npos || text.substr(close + 2, 1) == "Z";
    }
    void Exit()
    {
        ASSERT_NO_FATAL_FAILURE(Command({"alt+f", "x"}, [this] { return Ended(); }));
        const std::optional<int> status = WaitProcessEnd(pid_, 30s);
        ASSERT_TRUE(status) << "File > Exit left the process running";
        EXPECT_EQ(*status, 0);
    }
    // The box shown since `before`, once it came.
    std::optional<TopWindow> WaitForBox(const std::set<unsigned long>& before) const
    {
        std::optional<TopWindow> box;
        for (auto deadline = SteadyClock::now() + 20s; !box && SteadyClock::now() < deadline;
             std::this_thread::sleep_for(100ms))
            box = NewBox(before);
        return box;
    }

    // The main window is kept above other programs' windows ("_NET_WM_STATE_ABOVE" as the window manager keeps it).
    bool KeptAbove(unsigned long window) const
    {
        XSync(display_, False);
        const Atom above = XInternAtom(display_, "_NET_WM_STATE_ABOVE", False);
        for (long state : WindowProperty32(display_, window, "_NET_WM_STATE"))
            if (static_cast<Atom>(state) == above) return true;
        return false;
    }
    // The windows shown in front of the main window, and those behind it, by title.
    struct Stacking {
        std::vector<std::string> inFront, behind;
        bool mainFound = false;
    };
    Stacking AroundMain() const
    {
        Stacking stacking;
        for (const TopWindow& w : x_.Stacked(pid_)) {
            if (IsMain(w))
                stacking.mainFound = true;
            else
                (stacking.mainFound ? stacking.inFront : stacking.behind).push_back(w.title);
        }
        return stacking;
    }
    // The main window's picture of its state: the same native window at the same frame, above other programs'
    // windows while ticked, and every floating bar shown and in front of it.
    void ExpectPicture(bool on, const std::string& state) const
    {
        SCOPED_TRACE(state);
        const std::optional<TopWindow> main = Main();
        ASSERT_TRUE(main) << "no main window";
        EXPECT_EQ(main->id, mainId_) << "the main window is a new native window";
        EXPECT_EQ(Text(main->Frame()), Text(mainFrame_)) << "the main window moved or was sized";
        EXPECT_TRUE(x_.Screen().Contains({main->Frame().x, main->Frame().y, main->Frame().width, main->top}))
            << "the main window's title bar at " << Text(main->Frame()) << " off the screen";
        EXPECT_EQ(KeptAbove(main->id), on) << "the main window above other programs' windows";
        const Stacking stacking = AroundMain();
        ASSERT_TRUE(stacking.mainFound) << "the main window is not in the window manager's stacking";
        std::ostringstream behind;
        for (const std::string& title : stacking.behind) behind << " " << title;
        EXPECT_TRUE(stacking.behind.empty()) << "behind the main window:" << behind.str();
        for (const std::string& bar : bars_)
            EXPECT_TRUE(std::find(stacking.inFront.begin(), stacking.inFront.end(), bar) != stacking.inFront.end())
                << bar << " is not shown in front of the main window";
    }

    // The Window menu as it shows, opened from the keyboard (the pointer on the main window's title bar, where it
    // lights no item): a null picture when it did not open.
    QImage WindowMenuPicture() const
    {
        const std::optional<TopWindow> main = Main();
        if (!main) return {};
        x_.Pointer(main->Frame().x + main->Frame().width / 2, main->Frame().y + std::max(main->top / 2, 2));
        QImage picture;
        for (int attempt = 0; attempt < 3 && picture.isNull(); ++attempt) {
            x_.Keys(main->id, {"alt+w"});
            for (auto deadline = SteadyClock::now() + 10s; SteadyClock::now() < deadline && picture.isNull();
                 std::this_thread::sleep_for(200ms))
                if (const std::optional<ScreenRect> menu = Popup()) {
                    std::this_thread::sleep_for(400ms);  // drawn whole
                    picture = x_.Picture(*menu);
                }
            x_.Keys(main->id, {"Escape", "Escape"});
        }
        return picture;
    }
    // The program's menu shown now (a window the window manager does not manage), if any.
    std::optional<ScreenRect> Popup() const
    {
        XSync(display_, False);
        std::optional<ScreenRect> found;
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a{};
                if (!XGetWindowAttributes(display_, children[i], &a) || !a.override_redirect ||
                    a.map_state != IsViewable || a.width < 30 || a.height < 30)
                    continue;
                const std::vector<long> process = WindowProperty32(display_, children[i], "_NET_WM_PID");
                if (process.size() == 1 && process.front() == pid_) found = ScreenRect{a.x, a.y, a.width, a.height};
            }
        if (children) XFree(children);
        return found;
    }

    // Window > Always on Top, until the window manager keeps the main window so; the windows settled after it.
    void Toggle(bool on)
    {
        ASSERT_NO_FATAL_FAILURE(Command({"alt+w", "a"}, [this, on] {
            const std::optional<TopWindow> main = Main();
            return main && KeptAbove(main->id) == on;
        }));
        ASSERT_NO_FATAL_FAILURE(WaitForCalm());
    }

    // The lathe's Verify bar shown from the View menu.
    void ShowVerify()
    {
        ASSERT_NO_FATAL_FAILURE(Command({"alt+v", "v"}, [this] { return Titled(kVerify).has_value(); }));
        ASSERT_NO_FATAL_FAILURE(WaitForCalm());
    }

    // A bar docked in the main window, where the program kept it at its last exit: its rectangle on the screen now.
    std::optional<ScreenRect> DockedBar(int id) const
    {
        plat::Profile::Forget(ProgramIni());
        const DockState state = ReadDockState(plat::Profile(ProgramIni()), "TBMain");
        const ControlBarState* bar = state.Bar(id);
        const std::optional<TopWindow> main = Main();
        if (!bar || !bar->visible || !main) return std::nullopt;
        return ScreenRect{main->inside.x + bar->x, main->inside.y + bar->y, bar->width, bar->height};
    }
    static void Xdotool(const std::string& words)
    {
        if (std::system(("xdotool " + words + " >/dev/null 2>&1").c_str()) != 0) {
            // What the keys or the mouse should have brought tells.
        }
        std::this_thread::sleep_for(300ms);
    }
    // The mill's position window, docked at the first start, floated by a drag of its face with Ctrl held, let go with
    // Ctrl still held over the middle of the main window: File > Exit and a start first, for its place kept.
    void FloatPositionWindow()
    {
        ASSERT_NO_FATAL_FAILURE(Exit());
        ASSERT_NO_FATAL_FAILURE(Start());
        const std::optional<ScreenRect> docked = DockedBar(kPositionBarId);
        ASSERT_TRUE(docked) << "the position window is not docked";
        const std::optional<TopWindow> main = Main();
        ASSERT_TRUE(main);
        const auto point = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
        const int x = docked->x + docked->width / 2, y = docked->y + docked->height / 2;
        Xdotool("mousemove --sync " + point(x, y) + " keydown ctrl mousedown 1 mousemove --sync " +
                point(x - 30, y + 30) + " mousemove --sync " +
                point(main->inside.x + main->inside.width / 2, main->inside.y + main->inside.height / 2) +
                " mouseup 1 keyup ctrl");
        for (auto deadline = SteadyClock::now() + 20s; !Titled(kPosition) && SteadyClock::now() < deadline;)
            std::this_thread::sleep_for(100ms);
        Shoot("position-floated");
        ASSERT_TRUE(Titled(kPosition)) << "the position window did not float";
        ASSERT_NO_FATAL_FAILURE(WaitForCalm());
    }
    // The lathe's turret switched on from Setup Tool Turret (the program restarts), then File > Exit and a start for
    // its place kept, and its bar dragged by its handle off the edge of the main window, where it floats.
    void FloatTurretBar()
    {
        ASSERT_NO_FATAL_FAILURE(
            Command({"alt+s", "e", "Return"}, [this] { return Titled("Setup Tool Turret").has_value(); }));
        std::set<unsigned long> before = Shown();
        x_.Keys(Titled("Setup Tool Turret")->id, {"alt+t", "Return"});
        const std::optional<TopWindow> question = WaitForBox(before);
        ASSERT_TRUE(question) << "no question came";
        x_.Keys(question->id, {"y"});
        ASSERT_NO_FATAL_FAILURE(TakeRestarted());
        ASSERT_NO_FATAL_FAILURE(Exit());
        ASSERT_NO_FATAL_FAILURE(Start());
        const std::optional<ScreenRect> docked = DockedBar(kTurretBarId);
        ASSERT_TRUE(docked) << "the turret's bar is not docked";
        const std::optional<TopWindow> main = Main();
        ASSERT_TRUE(main);
        before = Shown();
        x_.Drag(docked->x + docked->width / 2, docked->y + 4, main->inside.x + main->inside.width / 2,
                main->inside.y + main->inside.height / 2);
        const std::optional<TopWindow> floated = WaitForBox(before);
        ASSERT_TRUE(floated) << "the turret's bar did not float";
        floated_.insert(floated->title);
        ASSERT_NO_FATAL_FAILURE(WaitForCalm());
    }

    // The bars in front of the main window now: its starting set.
    void NoteBars()
    {
        bars_.clear();
        for (const TopWindow& w : Windows())
            if (!IsMain(w) && (IsBarTitle(w.title) || floated_.count(w.title))) bars_.push_back(w.title);
        const std::optional<TopWindow> main = Main();
        ASSERT_TRUE(main);
        mainId_ = main->id;
        mainFrame_ = main->Frame();
    }
    // A dialog (Help > About) and a message box (the question of Setup > Simulation, answered No) opened now come up
    // in front of the main window; a box that waits for no answer (Edit > Find over a program opened with File > New)
    // stays in front of the main window and every bar while Always on Top is toggled off and on again under it (the
    // window manager restacks the main window and every window standing for it into another layer).
    void ExpectBoxesInFront(const std::string& state)
    {
        SCOPED_TRACE(state);
        struct Box {
            std::initializer_list<const char*> keys;
            std::initializer_list<const char*> close;
        };
        for (const Box& box : {Box{{"alt+h", "a"}, {"Escape"}}, Box{{"alt+s", "m"}, {"n"}}}) {
            const std::set<unsigned long> before = Shown();
            ASSERT_NO_FATAL_FAILURE(Command(box.keys, [this, before] { return NewBox(before).has_value(); }));
            const std::optional<TopWindow> opened = WaitForBox(before);
            ASSERT_TRUE(opened);
            ExpectInFront(*opened);
            x_.Keys(opened->id, box.close);
            for (auto deadline = SteadyClock::now() + 10s; NewBox(before) && SteadyClock::now() < deadline;)
                std::this_thread::sleep_for(100ms);
            ASSERT_FALSE(NewBox(before)) << "\"" << opened->title << "\" did not close";
        }
        ASSERT_NO_FATAL_FAILURE(WaitForCalm());

        const std::set<unsigned long> before = Shown();
        const std::optional<TopWindow> main = Main();
        ASSERT_TRUE(main);
        x_.Keys(main->id, {"ctrl+n"});
        ASSERT_NO_FATAL_FAILURE(Command({"ctrl+f"}, [this, before] { return NewBox(before).has_value(); }));
        const std::optional<TopWindow> find = WaitForBox(before);
        ASSERT_TRUE(find);
        ASSERT_NO_FATAL_FAILURE(WaitForCalm());
        ExpectInFront(*find);
        const bool on = KeptAbove(main->id);
        for (const bool toggled : {!on, on}) {
            SCOPED_TRACE(toggled ? "Always on Top ticked under the open box" : "Always on Top unticked under the open box");
            ASSERT_NO_FATAL_FAILURE(Toggle(toggled));
            ExpectInFront(*find);
        }
        x_.Keys(find->id, {"Escape"});
        for (auto deadline = SteadyClock::now() + 10s; NewBox(before) && SteadyClock::now() < deadline;)
            std::this_thread::sleep_for(100ms);
        ASSERT_FALSE(NewBox(before)) << "\"" << find->title << "\" did not close";
        // The program closed again (the Window menu's pictures are those without a program window).
        x_.Keys(Main()->id, {"alt+f", "c"});
        ASSERT_NO_FATAL_FAILURE(WaitForCalm());
    }

    // What stands in front of a box of the program: the main window and the floating bars above it in the window
    // manager's stacking, by title (none once it stands in front of them all; the box itself when it is not stacked).
    std::vector<std::string> OverBox(unsigned long box) const
    {
        std::vector<std::string> over;
        bool found = false;
        for (const TopWindow& w : x_.Stacked(pid_)) {
            if (w.id == box)
                found = true;
            else if (found && (IsMain(w) || IsBarTitle(w.title) || floated_.count(w.title)))
                over.push_back(IsMain(w) ? "the main window" : w.title);
        }
        if (!found) over.push_back("(the box is not in the stacking)");
        return over;
    }
    // The box comes to stand in front of the main window and of every floating bar (the window manager stacks a window
    // a moment after it is shown or raised).
    void ExpectInFront(const TopWindow& box) const
    {
        std::vector<std::string> over = OverBox(box.id);
        for (auto deadline = SteadyClock::now() + 20s; !over.empty() && SteadyClock::now() < deadline;
             std::this_thread::sleep_for(100ms))
            over = OverBox(box.id);
        std::ostringstream names;
        for (const std::string& title : over) names << " \"" << title << "\"";
        EXPECT_TRUE(over.empty()) << "\"" << box.title << "\" stands behind" << names.str();
    }

    // A sample installed with the program, by its file name.
    std::filesystem::path Sample(const std::string& name) const
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(user_->Home() / "Documents" / "Korvanta", error))
            if (std::filesystem::exists(entry.path() / "Samples" / name)) return entry.path() / "Samples" / name;
        return {};
    }
    // The steps of a walk one after the other: each box the one named, in front, and answered.
    void Walk(const std::vector<Step>& steps)
    {
        std::set<unsigned long> seen = Shown();
        int n = 0;
        for (const Step& step : steps) {
            ++n;
            SCOPED_TRACE(step.box ? step.box : step.keys.front());
            if (!step.box) {
                ASSERT_NO_FATAL_FAILURE(Command(step.keys, [this, &seen] { return NewBox(seen).has_value(); }));
                continue;
            }
            const std::optional<TopWindow> box = WaitForBox(seen);
            ASSERT_TRUE(box) << "no box came";
            ASSERT_EQ(box->title, step.box) << "another box came";
            seen.insert(box->id);
            ExpectInFront(*box);
            Shoot(std::to_string(n) + "-" + step.box);
            if (step.sample) {
                const std::filesystem::path sample = Sample(step.sample);
                ASSERT_FALSE(sample.empty()) << step.sample << " is not installed";
                x_.Keys(box->id, {});
                x_.Type(sample.string());
            }
            x_.Keys(box->id, step.keys);
            // Answered: it closes, or a question comes over it (the box stays under it until that is answered).
            const auto answered = [this, &box, &seen] { return !Shown().count(box->id) || NewBox(seen); };
            for (auto deadline = SteadyClock::now() + 30s; !answered() && SteadyClock::now() < deadline;)
                std::this_thread::sleep_for(100ms);
            ASSERT_TRUE(answered()) << "\"" << step.box << "\" did not close";
        }
    }

    // The screen drawn in the WKAV_SCREENSHOTS folder, or a picture given (the Window menu's).
    void Shoot(const std::string& state, const QImage& picture = {}) const
    {
        const char* folder = std::getenv("WKAV_SCREENSHOTS");
        if (!folder) return;
        std::filesystem::create_directories(folder);
        const ScreenRect screen = x_.Screen();
        std::string word = state;
        std::replace(word.begin(), word.end(), ' ', '-');
        std::replace(word.begin(), word.end(), '/', '-');
        const std::filesystem::path file = std::filesystem::path(folder) /
                                           ("alwaysontop-" + File() + "-" + std::to_string(screen.width) + "x" +
                                            std::to_string(screen.height) + "-" + word + ".png");
        EXPECT_TRUE(picture.isNull() ? x_.SavePicture(file) : picture.save(QString::fromStdString(file.string())));
    }

    XTopWindows x_;
    Display* display_ = nullptr;
    std::optional<ProgramUser> user_;
    pid_t pid_ = 0;
    std::set<std::string> floated_;  // the titles of tool bars the user floated (they have no frame)
    std::vector<std::string> bars_;  // the floating bars' titles
    unsigned long mainId_ = 0;
    ScreenRect mainFrame_;
};

TEST_P(AlwaysOnTop, TheBarsStayInFrontAndTheMainWindowInPlaceOverTogglesAndRestarts)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    if (GetParam().lathe) {
        ASSERT_NO_FATAL_FAILURE(FloatTurretBar());
        ASSERT_NO_FATAL_FAILURE(ShowVerify());
    } else {
        ASSERT_NO_FATAL_FAILURE(FloatPositionWindow());
    }
    ASSERT_NO_FATAL_FAILURE(NoteBars());
    ExpectPicture(false, "before Always on Top");
    const QImage unticked = WindowMenuPicture();
    ASSERT_FALSE(unticked.isNull()) << "the Window menu did not open";
    Shoot("window-menu-unticked", unticked);

    QImage ticked;
    for (int round = 1; round <= 2; ++round) {
        const std::string on = "Always on Top ticked, round " + std::to_string(round);
        ASSERT_NO_FATAL_FAILURE(Toggle(true));
        ExpectPicture(true, on);
        const QImage menu = WindowMenuPicture();
        Shoot("window-menu-ticked-" + std::to_string(round), menu);
        EXPECT_NE(menu, unticked) << on << ": the Window menu shows no check mark";
        if (round == 1) ticked = menu;
        EXPECT_EQ(menu, ticked) << on << ": the Window menu differs from the first round's";
        if (round == 2) {
            ASSERT_NO_FATAL_FAILURE(ExpectBoxesInFront(on));
            ExpectPicture(true, on + ", after the boxes");
        }
        Shoot("ticked-" + std::to_string(round));

        const std::string off = "Always on Top unticked, round " + std::to_string(round);
        ASSERT_NO_FATAL_FAILURE(Toggle(false));
        ExpectPicture(false, off);
        EXPECT_EQ(WindowMenuPicture(), unticked) << off << ": the Window menu's check mark stays";
        Shoot("unticked-" + std::to_string(round));
    }

    // File > Exit and a start, twice: the main window where it was left, its title bar on the screen.
    for (int start = 1; start <= 2; ++start) {
        ASSERT_NO_FATAL_FAILURE(Exit());
        ASSERT_NO_FATAL_FAILURE(Start());
        const std::optional<TopWindow> main = Main();
        ASSERT_TRUE(main);
        EXPECT_EQ(Text(main->Frame()), Text(mainFrame_)) << "start " << start << " after the toggles";
        EXPECT_TRUE(x_.Screen().Contains({main->Frame().x, main->Frame().y, main->Frame().width, main->top}))
            << "start " << start << ": the main window's title bar at " << Text(main->Frame()) << " off the screen";
    }
    Shoot("started-again");

    // A place whose title bar stands above the screen (where the window stood after the toggles of an older version,
    // which kept it so; here another client moves it there): the next start brings the title bar onto the screen.
    std::optional<TopWindow> main = Main();
    ASSERT_TRUE(main);
    Xdotool("windowmove --sync " + std::to_string(main->id) + " 0 0");
    ASSERT_NO_FATAL_FAILURE(WaitForCalm());
    main = Main();
    ASSERT_TRUE(main);
    ASSERT_LT(main->Frame().y, 0) << "the window manager kept the title bar on the screen: nothing to bring back";
    ASSERT_NO_FATAL_FAILURE(Exit());
    ASSERT_NO_FATAL_FAILURE(Start());
    main = Main();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->Frame().y, 0) << "the title bar at " << Text(main->Frame()) << " after a start";
    EXPECT_EQ(main->Frame().width, mainFrame_.width) << "the main window was sized";
    Shoot("title-bar-brought-back");
}

TEST_P(AlwaysOnTop, StartedWithTheFlagTheBarsStayInFrontToo)
{
    ASSERT_NO_FATAL_FAILURE(Start({"-MT", "-T"}));
    if (GetParam().lathe) {
        ASSERT_NO_FATAL_FAILURE(ShowVerify());
    }
    ASSERT_NO_FATAL_FAILURE(NoteBars());
    ExpectPicture(true, "started with -T");
    const QImage ticked = WindowMenuPicture();
    Shoot("started-with-T");
    ASSERT_NO_FATAL_FAILURE(ExpectBoxesInFront("started with -T"));
    ASSERT_NO_FATAL_FAILURE(Toggle(false));
    ExpectPicture(false, "started with -T, then unticked");
    const QImage unticked = WindowMenuPicture();
    EXPECT_NE(ticked, unticked) << "the Window menu's check mark did not follow";
    ASSERT_NO_FATAL_FAILURE(Toggle(true));
    ExpectPicture(true, "ticked again");
    EXPECT_EQ(WindowMenuPicture(), ticked) << "the Window menu as at the start with -T";
    ASSERT_NO_FATAL_FAILURE(Toggle(false));
    ExpectPicture(false, "unticked again");
}

// Every box of the program in front of its main window and floating bars, read from the window manager's stacking.
class BoxesInFront : public AlwaysOnTop {};

// The tip of the day at a start (on a lathe with the verification bar left open at the last exit) stands in front of
// every bar, as the bars are placed and raised in the order they were left; the help window (F1) comes up in front
// with Always on Top unticked and ticked, and stays there over the toggle.
TEST_P(BoxesInFront, TheTipAtAStartAndTheHelpWindowStandInFrontOfTheBars)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    if (GetParam().lathe) {
        ASSERT_NO_FATAL_FAILURE(ShowVerify());
    }
    ASSERT_TRUE(Titled(kVerify)) << "no verification bar";
    ASSERT_NO_FATAL_FAILURE(Exit());

    // The start over with the tip left open: the bars placed and raised as they were left.
    pid_ = user_->Start(File(), {"-MT"});
    ASSERT_GT(pid_, 0) << "the program did not start";
    for (auto deadline = SteadyClock::now() + 120s; !Titled("Tip of the Day") && SteadyClock::now() < deadline;)
        std::this_thread::sleep_for(100ms);
    ASSERT_NO_FATAL_FAILURE(WaitForCalm());
    const std::optional<TopWindow> tip = Titled("Tip of the Day");
    ASSERT_TRUE(tip) << "no tip at the start";
    ASSERT_TRUE(Titled(kVerify)) << "the verification bar left open did not come back";
    ExpectInFront(*tip);
    Shoot("tip-at-a-start");
    x_.Keys(tip->id, {"Escape"});
    for (auto deadline = SteadyClock::now() + 10s; Titled("Tip of the Day") && SteadyClock::now() < deadline;)
        std::this_thread::sleep_for(100ms);
    ASSERT_FALSE(Titled("Tip of the Day")) << "the tip did not close";
    ASSERT_NO_FATAL_FAILURE(WaitForCalm());

    for (const bool on : {false, true}) {
        const std::string state = on ? "Always on Top ticked" : "Always on Top unticked";
        SCOPED_TRACE(state);
        if (on) {
            ASSERT_NO_FATAL_FAILURE(Toggle(true));
        }
        // (Found by its title: a help window that stood for no other would look like a main window.)
        const std::set<unsigned long> before = Shown();
        const auto helpWindow = [this, &before]() -> std::optional<TopWindow> {
            for (const TopWindow& w : Windows())
                if (!before.count(w.id) && w.title.ends_with(" Help")) return w;
            return std::nullopt;
        };
        ASSERT_NO_FATAL_FAILURE(Command({"F1"}, [&helpWindow] { return helpWindow().has_value(); }));
        const std::optional<TopWindow> help = helpWindow();
        ASSERT_TRUE(help);
        ExpectInFront(*help);
        Shoot("help-" + std::string(on ? "ticked" : "unticked"));
        // Toggled while the help window is open: it stays in front.
        ASSERT_NO_FATAL_FAILURE(Toggle(!on));
        ExpectInFront(*help);
        ASSERT_NO_FATAL_FAILURE(Toggle(on));
        ExpectInFront(*help);
        x_.Keys(help->id, {"Escape"});
        for (auto deadline = SteadyClock::now() + 10s; helpWindow() && SteadyClock::now() < deadline;)
            std::this_thread::sleep_for(100ms);
        ASSERT_FALSE(helpWindow()) << "the help window did not close";
    }
}

// The tool changer's dialogs as its prompts open them, with Always on Top ticked: each box on the way comes up in
// front of the main window and the bars, the changer's dialogs included (they were made over a window already closed).
class ChangerBoxes : public AlwaysOnTop {};

TEST_P(ChangerBoxes, TheDialogsThePromptsOpenStandInFront)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Walk(GetParam().changerOn));
    ASSERT_NO_FATAL_FAILURE(TakeRestarted());
    ASSERT_NO_FATAL_FAILURE(Toggle(true));
    ASSERT_NO_FATAL_FAILURE(NoteBars());
    ASSERT_NO_FATAL_FAILURE(Walk(GetParam().changerWalk));
    ExpectPicture(true, "after the changer's dialogs");
}

// Each kind of window beside the main window minimised as a user minimises it: the main window comes back in view
// with every window the window manager minimised along with it, and the keyboard stays in the program's windows in view.
class Minimising : public AlwaysOnTop {
protected:
    // The window activated as a click on its title bar activates it, and minimised as its title bar's button asks the
    // window manager to: true once the window manager has taken the main window out of view with it and it has come
    // back (false when it did not go, or did not come back).
    bool MinimiseTakesTheMainWindowAlongAndBack(unsigned long window)
    {
        const std::optional<TopWindow> main = Main();
        if (!main) return false;
        XSelectInput(display_, main->id, StructureNotifyMask);
        XSync(display_, False);
        for (XEvent e; XPending(display_);) XNextEvent(display_, &e);
        const std::string id = std::to_string(window);
        if (std::system(("timeout 5 xdotool windowactivate --sync " + id + " >/dev/null 2>&1").c_str()) != 0 ||
            std::system(("xdotool windowminimize " + id + " >/dev/null 2>&1").c_str()) != 0) {
            // Whether the main window went tells.
        }
        bool gone = false;
        for (auto deadline = SteadyClock::now() + 20s; SteadyClock::now() < deadline;) {
            while (XPending(display_)) {
                XEvent e;
                XNextEvent(display_, &e);
                if (e.type == UnmapNotify && e.xunmap.window == main->id) gone = true;
                if (e.type == MapNotify && e.xmap.window == main->id && gone) {
                    XSelectInput(display_, main->id, NoEventMask);
                    return true;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        XSelectInput(display_, main->id, NoEventMask);
        ADD_FAILURE() << (gone ? "the main window stayed out of view" : "the window manager did not minimise");
        return false;
    }
    unsigned long ActiveWindow() const
    {
        XSync(display_, False);
        const std::vector<long> active = WindowProperty32(display_, DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW");
        return active.empty() ? 0 : static_cast<unsigned long>(active.front());
    }
    // The main window in view (mapped, not hidden by the window manager) with the keyboard, or the box given.
    void ExpectMainInViewAndKeyboardWith(unsigned long keyboard, const std::string& state)
    {
        SCOPED_TRACE(state);
        ASSERT_NO_FATAL_FAILURE(WaitForCalm());
        const std::optional<TopWindow> main = Main();
        ASSERT_TRUE(main) << "the main window is out of view";
        const Atom hidden = XInternAtom(display_, "_NET_WM_STATE_HIDDEN", False);
        for (long item : WindowProperty32(display_, main->id, "_NET_WM_STATE"))
            EXPECT_NE(static_cast<Atom>(item), hidden) << "the window manager keeps the main window minimised";
        const unsigned long with = keyboard ? keyboard : main->id;
        for (auto deadline = SteadyClock::now() + 10s; ActiveWindow() != with && SteadyClock::now() < deadline;)
            std::this_thread::sleep_for(100ms);
        EXPECT_EQ(ActiveWindow(), with) << "the keyboard is not in " << (keyboard ? "the box" : "the main window");
        Shoot(state);
    }
};

TEST_P(Minimising, EachKindOfWindowMinimisedLeavesTheMainWindowInViewWithTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    if (GetParam().lathe) {
        ASSERT_NO_FATAL_FAILURE(ShowVerify());
    }
    ASSERT_NO_FATAL_FAILURE(NoteBars());
    ASSERT_FALSE(bars_.empty()) << "no floating bar";

    // The help window (F1): it goes out of view, the main window takes the keyboard.
    {
        const std::set<unsigned long> before = Shown();
        const auto helpWindow = [this, &before]() -> std::optional<TopWindow> {
            for (const TopWindow& w : Windows())
                if (!before.count(w.id) && w.title.ends_with(" Help")) return w;
            return std::nullopt;
        };
        ASSERT_NO_FATAL_FAILURE(Command({"F1"}, [&helpWindow] { return helpWindow().has_value(); }));
        ASSERT_NO_FATAL_FAILURE(WaitForCalm());
        const std::optional<TopWindow> help = helpWindow();
        ASSERT_TRUE(help);
        EXPECT_TRUE(MinimiseTakesTheMainWindowAlongAndBack(help->id)) << "the help window minimised";
        ASSERT_NO_FATAL_FAILURE(ExpectMainInViewAndKeyboardWith(0, "help window minimised"));
        for (auto deadline = SteadyClock::now() + 10s; helpWindow() && SteadyClock::now() < deadline;)
            std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(helpWindow()) << "the help window minimised stays in view";
        // F1 brings it back, in view.
        ASSERT_NO_FATAL_FAILURE(Command({"F1"}, [&helpWindow] { return helpWindow().has_value(); }));
        x_.Keys(helpWindow()->id, {"Escape"});
        for (auto deadline = SteadyClock::now() + 10s; helpWindow() && SteadyClock::now() < deadline;)
            std::this_thread::sleep_for(100ms);
        ASSERT_FALSE(helpWindow()) << "the help window did not close";
    }

    // A dialog (Help > About) and a message box (the question of Setup > Simulation): each comes back in front with
    // the main window and keeps the keyboard, and is answered as before.
    struct Box {
        const char* what;
        std::initializer_list<const char*> keys;
        std::initializer_list<const char*> close;
    };
    for (const Box& kind : {Box{"dialog", {"alt+h", "a"}, {"Escape"}}, Box{"message box", {"alt+s", "m"}, {"n"}}}) {
        const std::string state = std::string(kind.what) + " minimised";
        const std::set<unsigned long> before = Shown();
        ASSERT_NO_FATAL_FAILURE(Command(kind.keys, [this, before] { return NewBox(before).has_value(); }));
        const std::optional<TopWindow> box = WaitForBox(before);
        ASSERT_TRUE(box);
        ASSERT_NO_FATAL_FAILURE(WaitForCalm());
        EXPECT_TRUE(MinimiseTakesTheMainWindowAlongAndBack(box->id)) << state;
        ASSERT_NO_FATAL_FAILURE(ExpectMainInViewAndKeyboardWith(box->id, state));
        ASSERT_TRUE(Shown().count(box->id)) << "the " << kind.what << " did not come back";
        ExpectInFront(*box);
        x_.Keys(box->id, kind.close);
        for (auto deadline = SteadyClock::now() + 10s; NewBox(before) && SteadyClock::now() < deadline;)
            std::this_thread::sleep_for(100ms);
        ASSERT_FALSE(NewBox(before)) << "the " << kind.what << " did not close";
    }

    // A floating bar: it comes back with the main window, which takes the keyboard.
    {
        const std::optional<TopWindow> bar = Titled(bars_.front());
        ASSERT_TRUE(bar) << bars_.front();
        EXPECT_TRUE(MinimiseTakesTheMainWindowAlongAndBack(bar->id)) << "the bar " << bars_.front() << " minimised";
        ASSERT_NO_FATAL_FAILURE(ExpectMainInViewAndKeyboardWith(0, "bar minimised"));
        ExpectPicture(false, "after the bar came back");
    }
}

INSTANTIATE_TEST_SUITE_P(MillAndLathe, Minimising,
                         ::testing::Values(Program{"zormill", "ZORMILL.INI", false},
                                           Program{"kavlathe", "KAVLATHE.INI", true}),
                         [](const auto& info) { return std::string(info.param.file); });

INSTANTIATE_TEST_SUITE_P(Programs, BoxesInFront,
                         ::testing::Values(Program{"zormill", "ZORMILL.INI", false},
                                           Program{"kavmill", "KAVMILL.INI", false},
                                           Program{"pelrouter", "TVR.INI", false},
                                           Program{"zorlathe", "ZORLATHE.INI", true},
                                           Program{"kavlathe", "KAVLATHE.INI", true}),
                         [](const auto& info) { return std::string(info.param.file); });

// The Kavmill's changer switched on from Tools > Setup Tool Holder and ATC, then Select Tool of another tool, whose
// prompt opens Configure ATC; the Zorlathe's turret switched on from Setup > Setup Tool Turret, the machine homed with
// Set/Check Home's Use Current, then a run, whose prompts open Set Turret Home Position and Configure Turret.
INSTANTIATE_TEST_SUITE_P(
    Changers, ChangerBoxes,
    ::testing::Values(
        Program{"kavmill", "KAVMILL.INI", false,
                {{nullptr, {"alt+t", "e"}},
                 {"Setup Tool Holder & ATC", {"alt+a", "Return"}},
                 {"Runwell for Kavmill", {"y"}}},
                {{nullptr, {"alt+t", "s"}},
                 {"Select Tool For Use", {"alt+t", "Down", "alt+s"}},
                 {"Runwell for Kavmill", {"y"}},
                 {"Configure ATC", {"Escape"}}}},
        Program{"zorlathe", "ZORLATHE.INI", true,
                {{nullptr, {"alt+s", "e", "Return"}},
                 {"Setup Tool Turret", {"alt+t", "Return"}},
                 {"Runwell for Zorlathe", {"y"}}},
                {{nullptr, {"ctrl+h"}},
                 {"Machine Home / Reference Point", {"alt+u"}},
                 {"Runwell for Zorlathe", {"y"}},
                 {nullptr, {"ctrl+o"}},
                 {"Open", {"Return"}, "lathe-turn.nc"},
                 {nullptr, {"F5"}},
                 {"Run Program", {"Return"}},
                 {"Runwell for Zorlathe", {"Return"}},
                 {"Set Turret Home Position", {"Return"}},
                 {"Runwell for Zorlathe", {"Return"}},
                 {"Configure Turret", {"Escape"}}}}),
    [](const auto& info) { return std::string(info.param.file); });

INSTANTIATE_TEST_SUITE_P(MillAndLathe, AlwaysOnTop,
                         ::testing::Values(Program{"zormill", "ZORMILL.INI", false},
                                           Program{"kavlathe", "KAVLATHE.INI", true}),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
