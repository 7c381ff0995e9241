// A run stopped in the middle of a cut, File > Exit and a new start, with the built program as a user runs it: each
// start a new process from a first start (a home folder of its own, nothing written by hand), under a window manager,
// driven by the user's keys and read from the X server as another client reads it.
//
// The run is the cut a sample begins with, its feed slowed so that Ctrl+Space stops it in the stock whatever the
// machine's speed; the exit keeps where the machine stopped. The next start shows the tip of the day and nothing else,
// however long the program is then left standing, and the stock stands whole round the tool again. With the spindle
// stopped, the jogs out of the stock go without a message: up on a mill; on a lathe away from the axis and towards
// the face. The jog back in is an impact as ever: its stop box shows and the machine is put back where the jogs out
// left it; the first jog away after it goes without a message. A further start then runs a sample's opening from
// where the tool stands, still in the stock on a lathe: its first move, made before the spindle is started, goes
// without an impact. With WKAV_SCREENSHOTS naming a folder the screen after the restart, after the jogs out and with
// the impact's box is drawn there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/Profile.h"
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

struct StoppedCut {
    const char* file;        // the program file in the build tree's apps folder
    const char* programIni;  // in the data folder
    const char* program;     // the run's text
    int upAxis, otherAxis;   // the axis the jog out moves ("Axis%d" of the program INI) and one it leaves alone
    double inStockBelow;     // in the stock the up axis stands below this (the stock's top, the bar's radius)
    const char* out;         // the jog pad's key for the jog out of the stock, and back in
    const char* in;
    const char* along;       // the key of a jog out along the other axis (the lathes' Z+, towards the face), or none
    const char* sample;      // the installed sample whose opening runs at the last start
    double sampleUpAbove;    // where its first move takes the up axis: beyond this
};
void PrintTo(const StoppedCut& c, std::ostream* os) { *os << c.file; }

// pocket.nc's first cut: down 0.1 into the top of the new machine's stock (Z-4.1), then along X at a crawl.
const char* const kMillCut =
    "(Stopped in the cut)\nG20 G90 G17\nG0 Z0\nG0 X2 Y-2\nG0 Z-4\nM3 S2000\nG1 Z-4.2 F5\nG1 X3 F0.1\nG0 Z0\nM5\n"
    "M30\n";
// lathe-turn.nc's bar: into its end at a radius of 0.6, then along it at a crawl.
const char* const kLatheCut =
    "(Stopped in the cut)\nG20 G90 G18\nM3 S800\nG0 Z0.1 X0.6\nG1 Z-0.05 F1\nG1 Z-1 F0.02\nG0 X1.5\nG0 Z0.5\nM5\nM2\n";

// The jog pad's steps: C (0.1) out of the stock and back, B (0.01) along the lathe's bar, still in it.
constexpr double kStepB = 0.01;

// Where the cut is under way, after the rapids to it, whatever the machine's rapid rate.
constexpr auto kStopAfter = 60s;

const char* const kTip = "Tip of the Day";

class StoppedCutRestart : public ::testing::TestWithParam<StoppedCut> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x_.Open()) << "no X display: this test drives the programs on one (tests/support/own-display.sh)";
        char pattern[] = "/tmp/stoppedcut-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        user_.emplace(pattern);
    }
    void TearDown() override { user_.reset(); }

    std::vector<TopWindow> Windows() const { return x_.ShownWindows(pid_); }
    static bool IsMain(const TopWindow& w) { return XTopWindows::IsMain(w); }
    std::optional<TopWindow> Main() const { return x_.MainWindow(pid_); }
    // A window that is neither the main window nor a bar: a dialog or a message box.
    std::optional<TopWindow> Box() const
    {
        for (const TopWindow& w : Windows())
            if (!IsMain(w) && !IsBarTitle(w.title)) return w;
        return std::nullopt;
    }
    std::optional<TopWindow> BoxWaited(std::chrono::milliseconds limit) const
    {
        for (auto deadline = SteadyClock::now() + limit; SteadyClock::now() < deadline;
             std::this_thread::sleep_for(100ms))
            if (std::optional<TopWindow> box = Box()) return box;
        return std::nullopt;
    }

    // Started as the user starts it; the start is over once the main window stands and no box has come for a while.
    // Every box the start shows is noted by its title and closed as a user closes it.
    std::vector<std::string> Start()
    {
        pid_ = user_->Start(GetParam().file, {"-MT"});
        EXPECT_GT(pid_, 0) << "the program did not start";
        std::vector<std::string> boxes;
        std::set<unsigned long> seen;
        int calm = 0;
        for (auto deadline = SteadyClock::now() + 120s; SteadyClock::now() < deadline && calm < 16;) {
            std::this_thread::sleep_for(250ms);
            bool waiting = !Main().has_value();
            for (const TopWindow& w : x_.Windows(pid_)) {
                if (w.splash || IsMain(w) || IsBarTitle(w.title)) {
                    waiting = waiting || w.splash || (x_.Managed() && !w.framed);
                    continue;
                }
                if (seen.insert(w.id).second) {
                    boxes.push_back(w.title);
                    Shoot("start-box-" + std::to_string(boxes.size()));
                }
                x_.Close(w.id);
                waiting = true;
            }
            calm = waiting ? 0 : calm + 1;
        }
        EXPECT_GE(calm, 16) << "the start did not settle";
        return boxes;
    }
    // File > Exit, by its keys: the process ends.
    void Exit()
    {
        const std::optional<TopWindow> main = Main();
        ASSERT_TRUE(main) << "no main window";
        x_.Keys(main->id, {"alt+f", "x"});
        const std::optional<int> status = WaitProcessEnd(pid_, 60s);
        ASSERT_TRUE(status) << "File > Exit left the process running";
        EXPECT_EQ(*status, 0);
    }
    // Keys pressed in the main window (F5, Ctrl+Space, F4 and the jog pad's keys).
    void Keys(std::initializer_list<const char*> keys) const
    {
        const std::optional<TopWindow> main = Main();
        ASSERT_TRUE(main) << "no main window";
        x_.Keys(main->id, keys);
    }
    // The program written in the home folder and opened with File > Open, the path typed.
    void OpenProgram(const std::string& text, const std::string& name = "cut.nc")
    {
        const std::filesystem::path file = user_->Home() / name;
        std::ofstream(file) << text;
        ASSERT_NO_FATAL_FAILURE(Keys({"ctrl+o"}));
        const std::optional<TopWindow> open = BoxWaited(20s);
        ASSERT_TRUE(open && open->title == "Open") << "File > Open showed no Open dialog";
        x_.Keys(open->id, {});
        x_.Type(file.string());
        x_.Keys(open->id, {"Return"});
        for (auto deadline = SteadyClock::now() + 20s; Box() && SteadyClock::now() < deadline;)
            std::this_thread::sleep_for(100ms);
        ASSERT_FALSE(Box()) << "the program did not open";
    }
    // F5, the run's start dialog (and any question before the run) accepted with Return; Ctrl+Space once the cut is
    // under way, and the box the stop may show closed.
    void RunAndStopInTheCut()
    {
        ASSERT_NO_FATAL_FAILURE(Keys({"F5"}));
        const auto started = SteadyClock::now();
        for (auto deadline = started + 10s; SteadyClock::now() < deadline;)
            if (const std::optional<TopWindow> box = BoxWaited(1s)) {
                Shoot("run-" + box->title);
                x_.Keys(box->id, {"Return"});
            }
        std::this_thread::sleep_until(started + kStopAfter);
        ASSERT_FALSE(Box()) << "a box stands over the run: " << Box()->title;
        ASSERT_NO_FATAL_FAILURE(Keys({"ctrl+space"}));
        if (const std::optional<TopWindow> box = BoxWaited(5s)) x_.Keys(box->id, {"Return"});
    }
    // The opening of a sample as installed (in the user's documents, else in the build tree's installation): its
    // lines up to its first rapid move, and the end.
    std::string SampleOpening(const std::string& name) const
    {
        std::filesystem::path file;
        for (const std::filesystem::path& root : {user_->Home(), std::filesystem::path(WKAV_BINARY_DIR) / "share"}) {
            std::error_code error;
            for (auto it = std::filesystem::recursive_directory_iterator(root, error);
                 file.empty() && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
                if (it->path().filename() == name) file = it->path();
        }
        std::ifstream in(file);
        std::string text, line;
        while (!file.empty() && std::getline(in, line)) {
            text += line + "\n";
            if (line.rfind("G0 ", 0) == 0) return text + "M2\n";
        }
        return {};
    }
    // F5 on the program open, its start dialog accepted; the run's end box closed once it shows.
    void RunToItsEnd()
    {
        ASSERT_NO_FATAL_FAILURE(Keys({"F5"}));
        const std::optional<TopWindow> start = BoxWaited(10s);
        ASSERT_TRUE(start) << "F5 showed no start dialog";
        x_.Keys(start->id, {"Return"});
        for (auto deadline = SteadyClock::now() + 10s; Box() && SteadyClock::now() < deadline;)
            std::this_thread::sleep_for(100ms);
        const std::optional<TopWindow> end = BoxWaited(60s);
        ASSERT_TRUE(end) << "the run showed no box at its end";
        Shoot("sample-end");
        x_.Keys(end->id, {"Return"});
        for (auto deadline = SteadyClock::now() + 10s; Box() && SteadyClock::now() < deadline;)
            std::this_thread::sleep_for(100ms);
    }
    // The machine's position as the program kept it at its last exit.
    double Position(int axis) const
    {
        const std::filesystem::path ini = user_->DataFolder() / GetParam().programIni;
        plat::Profile::Forget(ini);
        return plat::Profile(ini).GetDouble("Axis" + std::to_string(axis), "Pos", 1e9);
    }
    void Shoot(const std::string& state) const
    {
        const char* folder = std::getenv("WKAV_SCREENSHOTS");
        if (!folder) return;
        std::filesystem::create_directories(folder);
        std::string name = "stoppedcut-" + std::string(GetParam().file) + "-" + state + ".png";
        for (char& c : name)
            if (c == ' ' || c == '/') c = '-';
        EXPECT_TRUE(x_.SavePicture(std::filesystem::path(folder) / name));
    }

    XTopWindows x_;
    std::optional<ProgramUser> user_;
    pid_t pid_ = 0;
};

TEST_P(StoppedCutRestart, TheNextStartShowsTheTipAloneAndTheJogOutOfTheStockGoesWithoutAWord)
{
    const StoppedCut& c = GetParam();
    Start();
    ASSERT_NO_FATAL_FAILURE(OpenProgram(c.program));
    ASSERT_NO_FATAL_FAILURE(RunAndStopInTheCut());
    ASSERT_NO_FATAL_FAILURE(Exit());
    const double up = Position(c.upAxis), other = Position(c.otherAxis);
    ASSERT_LT(up, c.inStockBelow) << "the run was stopped with the tool in the stock";

    // The new start: the tip, nothing else, and still nothing once the machine has stood there a while.
    EXPECT_EQ(Start(), std::vector<std::string>{kTip});
    std::this_thread::sleep_for(3s);
    Shoot("restarted");
    EXPECT_FALSE(Box()) << Box()->title;

    // The jog pad taken with F4, its largest step, and one step out of the stock; on a lathe one small step towards
    // the face too, which leaves the tool in the bar.
    ASSERT_NO_FATAL_FAILURE(Keys({"F4", "c", c.out}));
    std::this_thread::sleep_for(3s);
    EXPECT_FALSE(Box()) << Box()->title;
    if (c.along) {
        ASSERT_NO_FATAL_FAILURE(Keys({"F4", "b", c.along, "c"}));
        std::this_thread::sleep_for(3s);
        EXPECT_FALSE(Box()) << Box()->title;
    }
    Shoot("jogged-out");

    // One step back in meets the stock: the impact's box, and the machine where the jogs out left it.
    ASSERT_NO_FATAL_FAILURE(Keys({"F4", c.in}));
    const std::optional<TopWindow> impact = BoxWaited(20s);
    ASSERT_TRUE(impact) << "the jog back into the stock showed no box";
    Shoot("impact");
    x_.Keys(impact->id, {"Return"});
    for (auto deadline = SteadyClock::now() + 10s; Box() && SteadyClock::now() < deadline;)
        std::this_thread::sleep_for(100ms);
    // The first jog away after the impact goes without a word.
    ASSERT_NO_FATAL_FAILURE(Keys({"F4", c.out}));
    std::this_thread::sleep_for(3s);
    EXPECT_FALSE(Box()) << Box()->title;
    ASSERT_NO_FATAL_FAILURE(Exit());
    const double along = c.along ? kStepB : 0;
    EXPECT_GT(Position(c.upAxis), up + 0.15) << "both jogs out moved";
    EXPECT_NEAR(Position(c.otherAxis), other + along, 1e-4);

    // The next start runs the sample's opening from there: its first move goes without an impact.
    const std::string opening = SampleOpening(c.sample);
    ASSERT_FALSE(opening.empty()) << c.sample << " is not installed";
    EXPECT_EQ(Start(), std::vector<std::string>{kTip});
    ASSERT_NO_FATAL_FAILURE(OpenProgram(opening, c.sample));
    ASSERT_NO_FATAL_FAILURE(RunToItsEnd());
    ASSERT_NO_FATAL_FAILURE(Exit());
    EXPECT_GT(Position(c.upAxis), c.sampleUpAbove) << "the sample's first move was made";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, StoppedCutRestart,
    ::testing::Values(
        StoppedCut{"zormill", "ZORMILL.INI", kMillCut, 2, 0, -4.1, "KP_Add", "KP_Subtract", nullptr, "pocket.nc", -0.01},
        StoppedCut{"kavmill", "KAVMILL.INI", kMillCut, 2, 0, -4.1, "KP_Add", "KP_Subtract", nullptr, "pocket.nc", -0.01},
        StoppedCut{"pelrouter", "TVR.INI", kMillCut, 2, 0, -4.1, "KP_Add", "KP_Subtract", nullptr, "pocket.nc", -0.01},
        StoppedCut{"zorlathe", "ZORLATHE.INI", kLatheCut, 1, 0, 0.95, "Up", "Down", "Right", "lathe-turret.nc", 1.4},
        StoppedCut{"kavlathe", "KAVLATHE.INI", kLatheCut, 1, 0, 0.95, "Up", "Down", "Right", "lathe-turret.nc", 1.4}),
    [](const ::testing::TestParamInfo<StoppedCut>& info) { return std::string(info.param.file); });

}  // namespace
