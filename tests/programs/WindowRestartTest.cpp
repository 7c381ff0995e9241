// Every window of a control program where and as it was left, over real restarts: the built program is started from a
// first start (a home folder of its own, nothing written by hand) and started again as a new process each time, the
// user's way. The test is another client of the X server (a window manager's or a pager's view): it reads every
// top-level window of the program, its rectangle, the frame the window manager drew round it and their stacking,
// presses the user's keys and drags with his mouse, and reads the main window's picture.
//
// The top-level windows: after every start each window's frame is the one the first start gave it, or the Preparation
// screen's rectangle worked out from the first start's room: once the tool changer or turret is on (switched from a
// screen of the user's own: Machine Info hidden and shown), its bar at the right edge takes its width from that room
// and the screen is laid out beside it (the bar's place is read from the window state the program writes at each exit,
// and no window may stand over it). A bar dragged by its title bar stands where he put it; the Run screen comes back
// through a workspace saved and opened as it was left. No two floating windows overlap, but those the user dragged
// over another, which come back stacked as they were.
//
// The inside of the main window, left in each layout (Run And Edit with two programs open, the screen after the
// changer's or turret's switch, the Run screen, after Cascade, the Preparation screen; on the lathes with the Verify bar
// shown there and the jog pad dragged onto it): File > Exit and a start bring back the program windows and the 3D
// window at the places, sizes and stacking left (as the program keeps them at its next exit, made without a change),
// and the main window's picture equal to the one before the exit (the 3D window's picture and the clock left out). No
// program window stands in front of the 3D window where it meets it. With WKAV_SCREENSHOTS naming a folder the screen
// after the first start and after the last restart is drawn there, and the pictures of a round that differ.
#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
#include "shell/state/LatheScreenLayout.h"
#include "shell/state/ScreenLayout.h"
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

// How a program's tool changer (or turret) is switched on, if it has one.
enum class Changer { None, Atc, Turret };

struct Program {
    const char* file;        // the program file in the build tree's apps folder
    const char* programIni;  // in the data folder
    bool lathe;
    Changer changer;
};
void PrintTo(const Program& p, std::ostream* os) { *os << p.file; }

// The main window among the windows' places, which the others hold by their titles.
const char* const kMain = "main window";

ScreenRect FromLayout(const LayoutRect& r)
{
    return {r.x, r.y, r.width, r.height};
}

// Every window's place: its frame (title bar included) and the frame's borders, by title ("main window" for the main
// window, whose title may carry the program's state).
struct Place {
    ScreenRect frame;
    int left = 0, right = 0, top = 0, bottom = 0;
    std::string Text() const
    {
        std::ostringstream out;
        out << ::Text(frame) << " borders " << left << "," << right << "," << top << "," << bottom;
        return out.str();
    }
    bool operator==(const Place&) const = default;
};
using Places = std::map<std::string, Place>;

std::string Differences(const Places& expected, const Places& now)
{
    std::ostringstream out;
    for (const auto& [name, place] : expected) {
        const auto it = now.find(name);
        if (it == now.end())
            out << "\n  " << name << ": " << place.Text() << " -> gone";
        else if (it->second.Text() != place.Text())
            out << "\n  " << name << ": " << place.Text() << " -> " << it->second.Text();
    }
    for (const auto& [name, place] : now)
        if (!expected.count(name)) out << "\n  " << name << ": new, " << place.Text();
    return out.str();
}

// The tool changer's or turret's bar as the program wrote it at exit: shown, docked at the right edge, its rectangle
// in the main window.
struct ChangerBar {
    bool found = false, visible = false, atRight = false;
    ScreenRect rect;  // in the main window's own rectangle
};

// The windows inside the main window as the program keeps them at its exit: the program windows from the back to the
// front with their rectangles in the client area, the 3D window's rectangle while it shows, how many program windows
// stand behind it, and the floating bars' stacking ("FloatWindow" names from the back to the front).
struct Inside {
    std::vector<std::pair<std::string, ScreenRect>> programs;
    std::optional<ScreenRect> cell;
    int behindCell = -1;
    std::string bars;
    std::string Text() const
    {
        std::ostringstream out;
        out << "3D window " << (cell ? ::Text(*cell) : std::string("hidden")) << " in front of " << behindCell
            << " program windows; bars " << bars;
        for (const auto& [name, at] : programs) out << "; " << name << " at " << ::Text(at);
        return out.str();
    }
};

// The main window's pictures before an exit, with the window's frame they were taken of.
struct Pictures {
    ScreenRect frame;
    std::vector<QImage> shots;
};

class WindowRestart : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x_.Open()) << "no X display: this test drives the programs on one (tests/support/own-display.sh)";
        char pattern[] = "/tmp/windowrestart-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        user_.emplace(pattern);
    }
    void TearDown() override { user_.reset(); }

    std::string File() const { return GetParam().file; }
    bool Lathe() const { return GetParam().lathe; }
    std::filesystem::path ProgramIni() const { return user_->DataFolder() / GetParam().programIni; }

    std::vector<TopWindow> Windows() const { return x_.ShownWindows(pid_); }
    static bool IsMain(const TopWindow& w) { return XTopWindows::IsMain(w); }
    std::optional<TopWindow> Main() const { return x_.MainWindow(pid_); }
    // A window of the program titled so (not the main window), or one that is neither the main window nor a bar.
    std::optional<TopWindow> Dialog(const std::string& title = {}) const
    {
        for (const TopWindow& w : Windows())
            if (!IsMain(w) && (title.empty() ? !IsBarTitle(w.title) : w.title == title)) return w;
        return std::nullopt;
    }
    // The windows shown now, and a box shown since (none of the bars).
    std::set<unsigned long> Shown() const { return x_.ShownIds(pid_); }
    std::optional<TopWindow> NewBox(const std::set<unsigned long>& before) const
    {
        for (const TopWindow& w : Windows())
            if (!before.count(w.id) && !IsMain(w) && !IsBarTitle(w.title)) return w;
        return std::nullopt;
    }
    Places PlacesNow() const
    {
        Places places;
        for (const TopWindow& w : Windows())
            places[IsMain(w) ? kMain : w.title] = {w.Frame(), w.left, w.right, w.top, w.bottom};
        return places;
    }

    // Starts the program as the user does, or takes the one the restart helper started, and waits until its start is
    // over: the boxes of the start (the first start's notice, the tip of the day) closed as a user closes them, the
    // main window shown, every window framed by the window manager and nothing moving for a while.
    void Start()
    {
        pid_ = user_->Start(File(), {"-MT"});
        ASSERT_GT(pid_, 0) << "the program did not start";
        ASSERT_NO_FATAL_FAILURE(WaitForStart());
    }
    void TakeRestarted()
    {
        const std::optional<int> ended = WaitProcessEnd(pid_, 30s);
        ASSERT_TRUE(ended) << "the program did not end for its restart";
        EXPECT_EQ(*ended, 0);
        pid_ = user_->FindStartedAgain(File(), 60s);
        ASSERT_GT(pid_, 0) << "the restart helper started no program";
        ASSERT_NO_FATAL_FAILURE(WaitForStart());
    }
    void WaitForStart()
    {
        Places last;
        int calm = 0;
        for (auto deadline = SteadyClock::now() + 120s; SteadyClock::now() < deadline;) {
            std::this_thread::sleep_for(250ms);
            bool waiting = false;
            for (const TopWindow& w : x_.Windows(pid_)) {
                if (w.splash) {
                    waiting = true;
                } else if (!IsMain(w) && !IsBarTitle(w.title)) {
                    x_.Close(w.id);
                    waiting = true;
                } else if (x_.Managed() && !w.framed) {
                    waiting = true;
                }
            }
            const Places now = PlacesNow();
            waiting = waiting || !now.count(kMain);
            calm = !waiting && now == last ? calm + 1 : 0;
            last = now;
            if (calm >= 6) return;
        }
        FAIL() << "the start did not settle; windows: " << Differences({}, PlacesNow());
    }
    // A command of the main window's menus by its keys (a letter that names more than one item of a menu only selects
    // the first: Return then chooses it), until what it brings came.
    void Command(std::initializer_list<const char*> keys, const std::function<bool()>& came)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::optional<TopWindow> main = Main();
            ASSERT_TRUE(main) << "no main window";
            x_.Keys(main->id, keys);
            const auto deadline = SteadyClock::now() + 20s;
            while (SteadyClock::now() < deadline && !came()) std::this_thread::sleep_for(100ms);
            if (came()) return;
            // A menu left open by a key the busy program took late goes first.
            Shoot("unanswered-keys-" + std::to_string(attempt));
            x_.Keys(main->id, {"Escape", "Escape"});
        }
        FAIL() << "the command's keys had no effect";
    }
    bool Ended() const { return kill(pid_, 0) != 0 || ZombieOrGone(); }
    bool ZombieOrGone() const
    {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        return close == std::string::npos || text.substr(close + 2, 1) == "Z";
    }
    // The question the program asked since `before` answered Yes.
    void AnswerYes(const std::set<unsigned long>& before)
    {
        std::optional<TopWindow> question;
        for (auto deadline = SteadyClock::now() + 20s; !question && SteadyClock::now() < deadline;
             std::this_thread::sleep_for(100ms))
            question = NewBox(before);
        ASSERT_TRUE(question) << "no question came";
        x_.Keys(question->id, {"y"});
    }
    // File > Exit: the process ends.
    void Exit()
    {
        ASSERT_NO_FATAL_FAILURE(Command({"alt+f", "x"}, [this] { return Ended(); }));
        const std::optional<int> status = WaitProcessEnd(pid_, 30s);
        ASSERT_TRUE(status) << "File > Exit left the process running";
        EXPECT_EQ(*status, 0);
    }
    // The screen layout of the Window menu ("p" Preparation, "r" Run), and the windows settled in it.
    void ChooseScreen(const char* key)
    {
        const Places before = PlacesNow();
        ASSERT_NO_FATAL_FAILURE(Command({"alt+w", key}, [this, before] { return PlacesNow() != before; }));
        ASSERT_NO_FATAL_FAILURE(WaitForStart());
    }
    // The tool changer or turret switched on from its set-up dialog (or Simulation chosen where there is none): the
    // program asks, ends and is started again by the restart helper.
    void SwitchChanger()
    {
        std::set<unsigned long> before = Shown();
        switch (GetParam().changer) {
        case Changer::Turret: {
            ASSERT_NO_FATAL_FAILURE(
                Command({"alt+s", "e", "Return"}, [this] { return Dialog("Setup Tool Turret").has_value(); }));
            before = Shown();
            x_.Keys(Dialog("Setup Tool Turret")->id, {"alt+t", "Return"});
            break;
        }
        case Changer::Atc:
            ASSERT_NO_FATAL_FAILURE(
                Command({"alt+t", "e"}, [this] { return Dialog("Setup Tool Holder & ATC").has_value(); }));
            before = Shown();
            x_.Keys(Dialog("Setup Tool Holder & ATC")->id, {"alt+a", "Return"});
            break;
        case Changer::None:
            ASSERT_NO_FATAL_FAILURE(Command({"alt+s", "m"}, [this, before] { return NewBox(before).has_value(); }));
            break;
        }
        ASSERT_NO_FATAL_FAILURE(AnswerYes(before));
        ASSERT_NO_FATAL_FAILURE(TakeRestarted());
    }
    // File > Save Current Workspace As... "Lesson", then File > Open Workspace... of it and Yes: the program restarts.
    void SaveAndOpenWorkspace(const std::function<void()>& kept = {})
    {
        ASSERT_NO_FATAL_FAILURE(
            Command({"alt+f", "v", "Return"}, [this] { return Dialog("Save Workspace As").has_value(); }));
        x_.Keys(Dialog("Save Workspace As")->id, {});
        x_.Type("Lesson");
        x_.Keys(Dialog("Save Workspace As")->id, {"Return"});
        std::filesystem::path saved;
        for (auto deadline = SteadyClock::now() + 20s; saved.empty() && SteadyClock::now() < deadline;
             std::this_thread::sleep_for(100ms)) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(user_->DataFolder(), error))
                if (entry.path().stem() == "Lesson" && !Dialog("Save Workspace As")) saved = entry.path();
        }
        ASSERT_FALSE(saved.empty()) << "no workspace was saved";
        if (kept) kept();
        ASSERT_NO_FATAL_FAILURE(Command({"alt+f", "w"}, [this] { return Dialog("Load Workspace").has_value(); }));
        const std::set<unsigned long> before = Shown();
        x_.Keys(Dialog("Load Workspace")->id, {});
        x_.Type(saved.filename().string());
        x_.Keys(Dialog("Load Workspace")->id, {"Return"});
        ASSERT_NO_FATAL_FAILURE(AnswerYes(before));
        ASSERT_NO_FATAL_FAILURE(TakeRestarted());
    }

    // A bar dragged by its title bar as a user drags it: the Kavlathe's verification bar (shown from the View menu) to
    // the left, Machine Info up on the other programs (the Zorlathe's verification bar stays where the program puts it).
    void DragABar()
    {
        verifyDragged_ = File() == "kavlathe";
        const char* name = verifyDragged_ ? kVerify : kInfo;
        if (verifyDragged_) {
            ASSERT_NO_FATAL_FAILURE(Command({"alt+v", "v"}, [this] { return PlacesNow().count(kVerify) > 0; }));
            ASSERT_NO_FATAL_FAILURE(WaitForStart());
        }
        const Place before = PlacesNow().at(name);
        const int dx = verifyDragged_ ? -240 : 0, dy = verifyDragged_ ? 0 : -60;
        const int x = before.frame.x + before.frame.width / 2, y = before.frame.y + before.top / 2;
        x_.Drag(x, y, x + dx, y + dy);
        ASSERT_NO_FATAL_FAILURE(WaitForStart());
        ScreenRect moved = before.frame;
        moved.x += dx;
        moved.y += dy;
        EXPECT_EQ(Text(PlacesNow().at(name).frame), Text(moved)) << name << " where the user dragged it";
    }

    // The bar as the program wrote it with its window state.
    ChangerBar ReadChangerBar() const
    {
        ChangerBar bar;
        const DockState state = ReadDockState(plat::Profile(ProgramIni()), "TBMain");
        const int id = Lathe() ? 59406 : 59405;
        if (const ControlBarState* saved = state.Bar(id)) {
            bar.found = true;
            bar.visible = saved->visible;
            bar.rect = {saved->x, saved->y, saved->width, saved->height};
        }
        if (const DockBarState* right = state.DockBar(kDockBarRight))
            for (std::uint32_t entry : right->entries)
                bar.atRight = bar.atRight || entry == static_cast<std::uint32_t>(id);
        return bar;
    }
    // The bar shown at the right edge of the main window, and no window of the program over it.
    void ExpectChangerBarClear(const Places& places, const ChangerBar& bar, const std::string& state) const
    {
        SCOPED_TRACE(state);
        ASSERT_TRUE(bar.found && bar.visible && bar.atRight) << "the tool changer's bar shows at the right edge";
        const Place& main = places.at(kMain);
        const ScreenRect inside{main.frame.x + main.left, main.frame.y + main.top,
                                main.frame.width - main.left - main.right, main.frame.height - main.top - main.bottom};
        const ScreenRect onScreen{inside.x + bar.rect.x, inside.y + bar.rect.y, bar.rect.width, bar.rect.height};
        EXPECT_EQ(onScreen.Right(), inside.Right()) << "the bar at " << Text(onScreen) << " ends at the right edge";
        EXPECT_GE(bar.rect.width, 24) << "a bar, not a strip";
        for (const auto& [name, place] : places) {
            if (name == kMain) continue;
            EXPECT_FALSE(place.frame.Intersects(onScreen))
                << name << " at " << place.Text() << " over the bar at " << Text(onScreen);
        }
    }
    // No floating window over another, each on the screen.
    void ExpectApart(const Places& places, const std::string& state) const
    {
        SCOPED_TRACE(state);
        const ScreenRect screen = x_.Screen();
        for (auto a = places.begin(); a != places.end(); ++a) {
            if (a->first == kMain) continue;
            EXPECT_TRUE(screen.Contains(a->second.frame))
                << a->first << " at " << a->second.Text() << " off the screen";
            for (auto b = std::next(a); b != places.end(); ++b) {
                if (b->first == kMain) continue;
                EXPECT_FALSE(a->second.frame.Intersects(b->second.frame))
                    << a->first << " at " << a->second.Text() << " over " << b->first << " at " << b->second.Text();
            }
        }
    }

    // The Preparation screen worked out from the first start's room, less the width a bar at the right edge takes:
    // the first start's places with the floating windows where the layout then puts them.
    Places PreparationScreen(const Places& first, int barWidth) const
    {
        Places places = first;
        const LayoutRect client = FirstClient(first);
        LayoutRect room = client;
        room.width -= barWidth;
        const ScreenRect screen = x_.Screen();
        const int screenClass = GetScreenClass(screen.width, screen.height);
        std::vector<std::pair<const char*, PlacedWindow>> placed;
        if (Lathe()) {
            const Place& position = first.at(kPosition);
            LatheLayoutInput in;
            in.client = room;
            in.position = {0, 0, position.frame.width, position.frame.height};
            in.jogHeight = first.at(kJog).frame.height;
            in.screenClass = screenClass;
            const LatheScreenLayout out = ComputeLatheScreenLayout(kPreparationScreen, in);
            placed = {{kPosition, out.position}, {kJog, out.jog}, {kPanel, out.panel}, {kInfo, out.info}};
        } else {
            ScreenLayoutInput in;
            in.client = room;
            in.screenClass = screenClass;
            const ScreenLayout out = ComputeScreenLayout(kPreparationScreen, in);
            placed = {{kPanel, out.panel}, {kJog, out.jog}, {kInfo, out.info}, {kVerify, out.verify}};
        }
        for (const auto& [name, window] : placed)
            if (window.placed && places.count(name)) places[name].frame = FromLayout(window.rect);
        return places;
    }
    // The client area the first start laid its windows out in: from the top right corner of the right-hand column
    // (the operator panel; the lathes' position window) to the bottom left corner of the bottom row (Machine Info;
    // the lathes' operator panel).
    LayoutRect FirstClient(const Places& first) const
    {
        const ScreenRect topRight = first.at(Lathe() ? kPosition : kPanel).frame;
        const ScreenRect bottomLeft = first.at(Lathe() ? kPanel : kInfo).frame;
        return {bottomLeft.x, topRight.y, topRight.Right() - bottomLeft.x, bottomLeft.Bottom() - topRight.y};
    }

    // The programs a user opens: written in his home folder and opened with File > Open, the path typed.
    void OpenProgram(const std::string& name)
    {
        const std::filesystem::path file = user_->Home() / name;
        std::ofstream(file) << "(" << name << ")\nG0 X0 Z0\nG1 X1 F10\nM30\n";
        ASSERT_NO_FATAL_FAILURE(Command({"ctrl+o"}, [this] { return Dialog("Open").has_value(); }));
        const std::optional<TopWindow> dialog = Dialog("Open");
        ASSERT_TRUE(dialog);
        x_.Keys(dialog->id, {});
        x_.Type(file.string());
        x_.Keys(dialog->id, {"Return"});
        for (auto deadline = SteadyClock::now() + 20s; Dialog("Open") && SteadyClock::now() < deadline;)
            std::this_thread::sleep_for(100ms);
        ASSERT_FALSE(Dialog("Open")) << name << " did not open";
        ASSERT_NO_FATAL_FAILURE(WaitForStart());
    }
    // Window > Program Screen > Cascade (its "g" first names the Graphic Screen, the item above it).
    void Cascade()
    {
        const Places before = PlacesNow();
        ASSERT_NO_FATAL_FAILURE(
            Command({"alt+w", "g", "Down", "Right", "c"}, [this, before] { return PlacesNow() != before; }));
        ASSERT_NO_FATAL_FAILURE(WaitForStart());
    }
    // The floating bar titled so dragged by its title bar by (dx, dy).
    void Drag(const std::string& name, int dx, int dy)
    {
        const Place before = PlacesNow().at(name);
        const int x = before.frame.x + before.frame.width / 2, y = before.frame.y + before.top / 2;
        x_.Drag(x, y, x + dx, y + dy);
        ASSERT_NO_FATAL_FAILURE(WaitForStart());
    }

    // What the program kept of the inside of its main window at its last exit (or workspace saved).
    Inside ReadInside() const
    {
        plat::Profile::Forget(ProgramIni());
        const plat::Profile ini(ProgramIni());
        Inside inside;
        if (const auto cell = ParsePlacement(ini.GetString("WindowSettings", "GraphicWindowPos", ""));
            cell && cell->first != 0)
            inside.cell = cell->second;
        inside.behindCell = ini.GetInt("WindowSettings", "GraphicWindowOrder", -1);
        inside.bars = ini.GetString("WindowSettings", "FloatWindowOrder", "");
        for (int n = 0;; ++n) {
            const std::string section = "NCDOC" + std::to_string(n);
            const auto place = ParsePlacement(ini.GetString(section, "WindowPos", ""));
            if (!place) break;
            const std::filesystem::path path = ini.GetString(section, "FilePath", "");
            inside.programs.emplace_back(path.filename().string() + (place->first == 0 ? " hidden" : ""),
                                         place->second);
        }
        return inside;
    }
    // No program window stands in front of the 3D window where it meets it.
    static void ExpectNoneOverCell(const Inside& inside, const std::string& state)
    {
        if (!inside.cell) return;
        for (std::size_t n = 0; n < inside.programs.size(); ++n)
            if (int(n) >= inside.behindCell) {
                EXPECT_FALSE(inside.programs[n].second.Intersects(*inside.cell))
                    << state << ": " << inside.programs[n].first << " at " << Text(inside.programs[n].second)
                    << " in front of the 3D window at " << Text(*inside.cell);
            }
    }
    // The floating bars' titles from the back to the front.
    std::vector<std::string> BarStacking() const
    {
        std::vector<std::string> titles;
        for (const TopWindow& w : x_.Stacked(pid_))
            if (IsBarTitle(w.title)) titles.push_back(w.title);
        return titles;
    }

    // The main window's pictures as a user sees it: the main window active, the pointer on its title (where it lights
    // no button and shows no tip); two of them half a second apart (a text cursor blinks).
    void ReadyToLook() const
    {
        const std::optional<TopWindow> main = Main();
        if (!main) return;
        x_.Keys(main->id, {});
        const ScreenRect frame = main->Frame();
        x_.Pointer(frame.x + frame.width / 2, frame.y + std::max(main->top / 2, 2));
        std::this_thread::sleep_for(300ms);
    }
    Pictures Look() const
    {
        Pictures pictures;
        ReadyToLook();
        const std::optional<TopWindow> main = Main();
        if (!main) return pictures;
        pictures.frame = main->Frame();
        for (int shot = 0; shot < 2; ++shot) {
            if (shot) std::this_thread::sleep_for(600ms);
            pictures.shots.push_back(x_.Picture(pictures.frame));
        }
        return pictures;
    }
    // The picture with what changes by itself painted over: the 3D window below its title (its picture is drawn anew)
    // and the clock at the right end of the status bar.
    QImage Masked(const QImage& picture, const ScreenRect& frame, const Inside& inside) const
    {
        QImage masked = picture;
        QPainter painter(&masked);
        const Place& main = first_.at(kMain);
        const int right = frame.width - main.right, bottom = frame.height - main.bottom;
        painter.fillRect(QRect(right - 120, bottom - 28, 120, 28), Qt::black);
        if (inside.cell) {
            const ScreenRect c = *inside.cell;
            painter.fillRect(QRect(client_.x + c.x - frame.x, client_.y + c.y + 22 - frame.y, c.width, c.height - 22),
                             Qt::black);
        }
        return masked;
    }
    // The main window's picture after a start is one of those before the exit.
    void ExpectPictureBack(const Pictures& left, const Inside& inside, const std::string& state) const
    {
        SCOPED_TRACE(state);
        ASSERT_FALSE(left.shots.empty());
        ReadyToLook();
        std::vector<QImage> wanted;
        for (const QImage& shot : left.shots) wanted.push_back(Masked(shot, left.frame, inside));
        QImage now;
        for (int attempt = 0; attempt < 12; ++attempt) {
            if (attempt) std::this_thread::sleep_for(200ms);
            now = Masked(x_.Picture(left.frame), left.frame, inside);
            for (const QImage& picture : wanted)
                if (picture == now) return;
        }
        ADD_FAILURE() << "the main window's picture differs from the one before the exit in "
                      << Regions(wanted.front(), now);
        if (const char* folder = std::getenv("WKAV_SCREENSHOTS")) {
            std::filesystem::create_directories(folder);
            const std::string stem = std::string(folder) + "/restart-" + File() + "-" + FileWord(state);
            wanted.front().save(QString::fromStdString(stem + "-left.png"));
            now.save(QString::fromStdString(stem + "-back.png"));
        }
    }
    // Where two pictures differ, in blocks of 16 pixels gathered into rows.
    static std::string Regions(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size()) return "size";
        std::ostringstream out;
        int found = 0;
        for (int y = 0; y < a.height() && found < 12; y += 16) {
            int from = -1;
            for (int x = 0; x <= a.width(); x += 16) {
                bool differs = false;
                for (int yy = y; x < a.width() && yy < std::min(y + 16, a.height()) && !differs; ++yy)
                    for (int xx = x; xx < std::min(x + 16, a.width()) && !differs; ++xx)
                        differs = a.pixel(xx, yy) != b.pixel(xx, yy);
                if (differs && from < 0) from = x;
                if (!differs && from >= 0) {
                    out << " " << from << "," << y << " " << x - from << "x16";
                    from = -1;
                    ++found;
                }
            }
        }
        return out.str();
    }

    // What is left before an exit: the top-level windows, their stacking and the main window's pictures (the inside as
    // the exit keeps it is read after it).
    struct Left {
        Places places;
        std::vector<std::string> bars;
        Pictures pictures;
        Inside inside;
    };
    Left LookBeforeExit(const std::string& state) const
    {
        Left left{PlacesNow(), BarStacking(), Look(), {}};
        Shoot(state + "-left");
        return left;
    }
    // After a start: the windows as they were left.
    void ExpectBack(const Left& left, const std::string& state) const
    {
        Shoot(state + "-back");
        EXPECT_EQ(Differences(left.places, PlacesNow()), "") << state;
        EXPECT_EQ(BarStacking(), left.bars) << state << ": the floating bars stacked as they were left";
        ExpectPictureBack(left.pictures, left.inside, state);
    }
    // File > Exit without a change: the program keeps the inside of its main window as it was left.
    void ExpectKeptAgain(const Left& left, const std::string& state)
    {
        ASSERT_NO_FATAL_FAILURE(Exit());
        EXPECT_EQ(ReadInside().Text(), left.inside.Text()) << state << ": the inside of the main window as it was left";
    }
    // Left so: File > Exit (and what the exit kept), a start that brings every window back as it was left, and the
    // exit after it without a change that keeps it as it was left; then a start for what comes next.
    void LeaveAndComeBack(const std::string& state)
    {
        Left left = LookBeforeExit(state);
        ASSERT_NO_FATAL_FAILURE(Exit());
        left.inside = ReadInside();
        ExpectNoneOverCell(left.inside, state);
        ASSERT_NO_FATAL_FAILURE(Start());
        ExpectBack(left, state);
        ASSERT_NO_FATAL_FAILURE(ExpectKeptAgain(left, state));
        ASSERT_NO_FATAL_FAILURE(Start());
    }

    // A state's words as a part of a file name.
    static std::string FileWord(std::string state)
    {
        std::replace(state.begin(), state.end(), ' ', '-');
        return state;
    }
    void Shoot(const std::string& state) const
    {
        const char* folder = std::getenv("WKAV_SCREENSHOTS");
        if (!folder) return;
        std::filesystem::create_directories(folder);
        const ScreenRect screen = x_.Screen();
        const std::string name = "restart-" + File() + "-" + std::to_string(screen.width) + "x" +
                                 std::to_string(screen.height) + (x_.Managed() ? "" : "-nowm") + "-" + FileWord(state) +
                                 ".png";
        EXPECT_TRUE(x_.SavePicture(std::filesystem::path(folder) / name));
    }

    XTopWindows x_;
    std::optional<ProgramUser> user_;
    pid_t pid_ = 0;
    Places first_;       // the first start's windows
    bool verifyDragged_ = false;  // the user dragged the lathe's Verify bar to a place of his own
    LayoutRect client_;  // the client area the first start laid its windows out in (on the screen)
};

TEST_P(WindowRestart, EveryWindowComesBackAsItWasLeftOverRealRestarts)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    first_ = PlacesNow();
    const Places& first = first_;
    Shoot("first-start");
    for (const char* bar : {kPanel, kJog, kInfo}) ASSERT_TRUE(first.count(bar)) << bar << " floats at the first start";
    // The first start is the Preparation screen of its room; that room, less the bar's, is the reference later on.
    ASSERT_EQ(Differences(PreparationScreen(first, 0), first), "") << "the first start's Preparation screen";
    ExpectApart(first, "first start");
    client_ = FirstClient(first);

    // 1. Two programs opened (the screen becomes Run And Edit, whose floating bars are the Preparation screen's), File >
    // Exit and a start.
    ASSERT_NO_FATAL_FAILURE(OpenProgram("first.nc"));
    ASSERT_NO_FATAL_FAILURE(OpenProgram("second.nc"));
    EXPECT_EQ(Differences(first, PlacesNow()), "") << "two programs opened";
    ASSERT_NO_FATAL_FAILURE(LeaveAndComeBack("Run And Edit"));
    EXPECT_EQ(Differences(first, PlacesNow()), "") << "after File > Exit and a start";

    // 2. Machine Info hidden and shown again from the View menu (the screen is the user's own then, the windows where
    // they were), and the tool changer or turret switched on (Simulation chosen on the Zormill and the router).
    for (int twice = 0; twice < 2; ++twice) {
        const Places before = PlacesNow();
        ASSERT_NO_FATAL_FAILURE(Command({"alt+v", "n"}, [this, before] { return PlacesNow() != before; }));
    }
    ASSERT_NO_FATAL_FAILURE(WaitForStart());
    EXPECT_EQ(Differences(first, PlacesNow()), "") << "Machine Info hidden and shown again";
    ASSERT_NO_FATAL_FAILURE(SwitchChanger());
    const Places switched = PlacesNow();

    // 3. A bar dragged by its title bar to a place of the user's own (the Kavlathe's verification bar, which the lathes'
    // layouts do not place, shown from the View menu first; Machine Info on the others), File > Exit and a start: it
    // stands where he put it, and the inside of the main window as the switch left it. The exit writes where the tool
    // changer's bar stood since the switch. (Without a window manager there is no title bar to drag.)
    if (x_.Managed()) {
        ASSERT_NO_FATAL_FAILURE(DragABar());
    }
    Left left = LookBeforeExit("after the switch");
    ASSERT_NO_FATAL_FAILURE(Exit());
    left.inside = ReadInside();
    ExpectNoneOverCell(left.inside, "after the switch");
    int barWidth = 0;
    if (GetParam().changer != Changer::None) {
        const ChangerBar bar = ReadChangerBar();
        ExpectChangerBarClear(switched, bar, "after the switch");
        barWidth = bar.rect.width;
    }
    const Places expected = PreparationScreen(first, barWidth);
    EXPECT_EQ(Differences(expected, switched), "") << "after the restart that switched the tool changer on";
    ExpectApart(switched, "after the switch");
    ASSERT_NO_FATAL_FAILURE(Start());
    ExpectBack(left, "after the switch");
    ASSERT_NO_FATAL_FAILURE(ExpectKeptAgain(left, "after the switch"));
    ASSERT_NO_FATAL_FAILURE(Start());

    // 4. The Run screen, a workspace saved (with the window state) and opened: the program comes back as it was.
    ASSERT_NO_FATAL_FAILURE(ChooseScreen("r"));
    ExpectApart(PlacesNow(), "the Run screen");
    left = LookBeforeExit("the Run screen");
    ASSERT_NO_FATAL_FAILURE(SaveAndOpenWorkspace([&] { left.inside = ReadInside(); }));
    ExpectNoneOverCell(left.inside, "the Run screen");
    if (GetParam().changer != Changer::None) ExpectChangerBarClear(left.places, ReadChangerBar(), "the Run screen");
    ExpectBack(left, "after Open Workspace in the Run screen");
    ASSERT_NO_FATAL_FAILURE(ExpectKeptAgain(left, "after Open Workspace in the Run screen"));
    ASSERT_NO_FATAL_FAILURE(Start());

    // 5. The program windows cascaded (the 3D window and the bars the layouts place out of sight).
    ASSERT_NO_FATAL_FAILURE(Cascade());
    ASSERT_NO_FATAL_FAILURE(LeaveAndComeBack("Cascade"));

    // 6. The Preparation screen again; on the lathes the Verify bar shown there, where the layouts leave it room, and
    // the jog pad dragged onto it. File > Exit and a start.
    ASSERT_NO_FATAL_FAILURE(ChooseScreen("p"));
    EXPECT_EQ(Differences(expected, PlacesNow()), "") << "the Preparation screen chosen again";
    if (Lathe()) {
        ASSERT_NO_FATAL_FAILURE(Command({"alt+v", "v"}, [this] { return PlacesNow().count(kVerify) > 0; }));
        ASSERT_NO_FATAL_FAILURE(WaitForStart());
        if (x_.Managed()) {
            const ScreenRect verify = PlacesNow().at(kVerify).frame, jog = PlacesNow().at(kJog).frame;
            ASSERT_NO_FATAL_FAILURE(Drag(kJog, verify.x + verify.width / 2 - (jog.x + jog.width / 2), 60));
            const std::vector<std::string> bars = BarStacking();
            EXPECT_GT(std::find(bars.begin(), bars.end(), kJog) - bars.begin(),
                      std::find(bars.begin(), bars.end(), kVerify) - bars.begin())
                << "the jog pad dragged in front of the Verify bar";
        }
    }
    left = LookBeforeExit("the Preparation screen");
    ASSERT_NO_FATAL_FAILURE(Exit());
    left.inside = ReadInside();
    ExpectNoneOverCell(left.inside, "the Preparation screen");
    // The Verify bar where the program puts it (where the user did not drag it) leaves the 3D window its room.
    if (Lathe() && !verifyDragged_ && left.inside.cell && left.places.count(kVerify)) {
        const ScreenRect cell{client_.x + left.inside.cell->x, client_.y + left.inside.cell->y, left.inside.cell->width,
                              left.inside.cell->height};
        EXPECT_FALSE(left.places.at(kVerify).frame.Intersects(cell))
            << "the Verify bar at " << left.places.at(kVerify).Text() << " over the 3D window at " << Text(cell);
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    ExpectBack(left, "after the last restart");
    if (!Lathe()) {
        EXPECT_EQ(Differences(expected, PlacesNow()), "") << "after the last restart";
    }
    const Places last = PlacesNow();
    Shoot("last-restart");
    ASSERT_NO_FATAL_FAILURE(ExpectKeptAgain(left, "after the last restart"));
    if (GetParam().changer != Changer::None) ExpectChangerBarClear(last, ReadChangerBar(), "after the last restart");
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, WindowRestart,
                         ::testing::Values(Program{"zormill", "ZORMILL.INI", false, Changer::None},
                                           Program{"kavmill", "KAVMILL.INI", false, Changer::Atc},
                                           Program{"pelrouter", "TVR.INI", false, Changer::None},
                                           Program{"zorlathe", "ZORLATHE.INI", true, Changer::Turret},
                                           Program{"kavlathe", "KAVLATHE.INI", true, Changer::Turret}),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
