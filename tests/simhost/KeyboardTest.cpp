// The host as a user meets it on a desktop: started from the command line with a cell or the demo, its window comes
// up in front (the window manager activates it) and a line typed straight away, without a click anywhere, goes to
// the control through the Command box. Run on an X server of its own with a window manager: the keys are no other
// test's to take.
#include <gtest/gtest.h>

#include "tests/simhost/HostFolder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

const fs::path kPrograms = fs::path(WKAV_SIMHOST).parent_path();

// What a shell command printed (its first line), "" when it failed.
std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
        ::pclose(pipe);
    }
    return text.substr(0, text.find('\n'));
}

// Waits until the window manager has made a window of the process the active one (false when the seconds pass).
bool ActiveWindowIsOf(long pid, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (Output("xdotool getactivewindow getwindowpid") != std::to_string(pid)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

class SimHostKeyboard : public HostFixture {
protected:
    SimHostKeyboard() : HostFixture("simhostkeys") {}
};

TEST_F(SimHostKeyboard, ALineTypedAsTheWindowComesUpReachesTheControl)
{
    const struct {
        std::string layout;
        const char* opened;  // the log's note once the layout is open
    } starts[] = {
        {CopyCell("ZORMILL.3DC"), "# opened "},
        {(kPrograms / "DEMOCELL.DMO").string(), "# demo script started"},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.layout);
        fs::remove(log);
        HostProcess host({WKAV_SIMHOST, "--log", log, start.layout}, environment);
        ASSERT_TRUE(host.started());
        ASSERT_TRUE(WaitForText(log, start.opened, 60)) << ReadText(log);
        ASSERT_TRUE(ActiveWindowIsOf(host.pid(), 30)) << "the host's window never came up active";
        // Typed at once, as a user who has just started it types: no click into the box first.
        ASSERT_EQ(std::system("xdotool type --delay 40 'message hello' && xdotool key Return"), 0);
        EXPECT_TRUE(WaitForText(log, "> message hello\n< LINEMSG MESSAGE HELLO\n", 30)) << ReadText(log);
        host.signal(SIGTERM);
        EXPECT_EQ(host.wait(30), 0);
    }
}

}  // namespace
