// The shipped robot cell as a cell controller drives it through the host program: its transcript sent over a
// serial line (a socat pseudo-terminal pair) gives the host's reply log the command intake gives, line by line.
#include "tests/robots/RobotCellTranscript.h"
#include "tests/simhost/HostProcess.h"
#include "tests/simhost/SerialCable.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The replies in the host's log, in order (the lines from the serial line go straight into the control and
// are not logged).
std::vector<std::string> ReplyLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("< ")) lines.push_back(line.substr(2));
    return lines;
}

}  // namespace

TEST(RobotHost, TheTranscriptOverASerialLineGivesTheSameReplies)
{
    char pattern[] = "/tmp/wkav-robothost-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    fs::create_directories(dir / "home");
    std::vector<std::string> environment = {"HOME=" + (dir / "home").string(), "XDG_RUNTIME_DIR=" + (dir / "home").string()};
    if (!std::getenv("DISPLAY")) environment.push_back("QT_QPA_PLATFORM=offscreen");
    const std::string log = (dir / "host.log").string();
    // The host finds its resources and line settings beside itself.
    fs::copy_file(WKAV_SIMHOST, dir / "simhost");
    fs::create_directory_symlink(fs::path(WKAV_SIMHOST).parent_path() / "RESOURCE", dir / "RESOURCE");
    fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/cells/ZORMILLROBOT.3DC", dir / "ZORMILLROBOT.3DC");
    std::ofstream(dir / "WYSER.INI") << "[LineSetting]\nPort=1\nBaudRate=9600\nDataBits=8\nStopBits=1\nParity=None\n"
                                        "FlowControl=None\n[General]\nProtocol=YES\n";
    const std::string line = (dir / "com1").string(), far = (dir / "peer").string();
    SerialCable cable(line, far);
    ASSERT_TRUE(cable.ready()) << "socat made no pseudo-terminals";
    environment.push_back("WKAV_COM1=" + line);
    HostProcess host({(dir / "simhost").string(), "--serial", "--log", log, (dir / "ZORMILLROBOT.3DC").string()},
                     environment);
    ASSERT_TRUE(WaitForText(log, "# serial line open", 60)) << ReadText(log);

    const int peer = ::open(far.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(peer, 0);
    const auto& transcript = robottest::FeederToTableTranscript();
    // Whatever the host said while loading comes before the transcript's replies.
    const std::size_t before = ReplyLines(ReadText(log)).size();
    std::vector<std::string> expected;
    // One line at a time, each sent once the one before it is answered, as a cell controller waits.
    for (const robottest::TranscriptStep& step : transcript) {
        const std::string sent = step.line + "\r\n";
        ASSERT_EQ(::write(peer, sent.data(), sent.size()), ssize_t(sent.size()));
        expected.insert(expected.end(), step.replies.begin(), step.replies.end());
        for (int i = 0; i < 600 && ReplyLines(ReadText(log)).size() < before + expected.size(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_GE(ReplyLines(ReadText(log)).size(), before + expected.size()) << step.line << "\n" << ReadText(log);
    }
    // A part let go falls on the engine's tick: give it time to land, then nothing more has come.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<std::string> replies = ReplyLines(ReadText(log));
    replies.erase(replies.begin(), replies.begin() + std::ptrdiff_t(before));
    EXPECT_EQ(replies, expected) << ReadText(log);

    host.signal(SIGTERM);
    EXPECT_EQ(host.wait(30), 0);
    ::close(peer);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
