// The shipped welding cell as its cell controller drives it through the host program: the transcript sent over
// a serial line (a socat pseudo-terminal pair) gives the host's reply log the command intake gives, line by
// line; and the cell as a teacher sees it in the host, the robot welding the seam. A shape missing from the
// RESOURCE folder is told in the log and does not stop the host on its message box.
#include "tests/simhost/HostFolder.h"
#include "tests/welding/WeldCellTranscript.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class WeldHost : public HostFixture {
protected:
    WeldHost() : HostFixture("weldhost") {}
    void SetUp() override
    {
        HostFixture::SetUp();
        // The host finds its resources beside itself; the texts are the language file's keys without one.
        InstallHost();
        cell = CopyCell("WELDCELL.3DC");
    }
    std::string cell;
};

}  // namespace

// The host runs on its own clock here: the welding timer's end takes its 11 seconds.
TEST_F(WeldHost, TheTranscriptOverASerialLineGivesTheSameReplies)
{
    ASSERT_TRUE(ConnectSerialLine()) << "socat made no pseudo-terminals";
    HostProcess host({HostPath(), "--serial", "--log", log, cell}, environment, "/dev/null", dir.string());
    ASSERT_TRUE(WaitForText(log, "# serial line open", 60)) << ReadText(log);

    const int peer = OpenFarEnd();
    ASSERT_GE(peer, 0);
    const std::size_t before = Replies().size();
    std::vector<std::string> expected;
    // A line at a time, the next sent once the replies of the one before have come, as a cell controller waits.
    for (const weldtest::TranscriptStep& step : weldtest::WeldCellTranscript()) {
        if (!step.line.empty()) {
            const std::string sent = step.line + "\r\n";
            ASSERT_TRUE(SendOverCable(peer, sent)) << step.line;
        }
        expected.insert(expected.end(), step.replies.begin(), step.replies.end());
        ASSERT_TRUE(WaitForReplies(before + expected.size(), 30 + step.waitMs / 500)) << step.line << "\n" << ReadText(log);
    }
    // Anything more the last line made the cell say comes before the refusal of the closing line.
    ASSERT_TRUE(SendClosingLine(60)) << ReadText(log);
    EXPECT_EQ(RepliesBeforeClosing(before), expected);

    host.signal(SIGTERM);
    EXPECT_EQ(host.wait(30), 0);
}

// The robot welding the seam, flames at the nozzle and the first beads on the plates: the whole cell, and the
// seam seen from close by.
TEST_F(WeldHost, PicturesOfTheCellWhileTheRobotWelds)
{
    std::ofstream lines(dir / "lines.txt");
    for (const weldtest::TranscriptStep& step : weldtest::WeldCellTranscript()) {
        if (step.line.empty()) break;
        lines << step.line << "\n";
    }
    lines.close();
    const char* shots = std::getenv("WKAV_SCREENSHOTS");
    for (const char* picture : {"simhost-welding-cell.png", "simhost-welding-seam.png"}) {
        SCOPED_TRACE(picture);
        if (std::string(picture).find("seam") != std::string::npos) {
            plat::Profile layout(cell);
            for (auto [key, value] : {std::pair{"CameraAngle", "35.0"}, std::pair{"CameraYAngle", "40.0"},
                                      std::pair{"FixedDistance", "0.45"}, std::pair{"Target", "0.17 0.87 0.19"}})
                layout.WriteString("Camera", key, value);
        }
        std::vector<std::string> command = {HostPath(), "--quit-at-end", "--log", log, cell};
        if (shots) command.insert(command.begin() + 1, {"--grab", std::string(shots) + "/" + picture});
        HostProcess host(command, environment, (dir / "lines.txt").string());
        ASSERT_EQ(host.wait(120), 0) << ReadText(log);
        const std::vector<std::string> replies = HostReplyLines(ReadText(log));
        EXPECT_NE(std::find(replies.begin(), replies.end(), "LINEMSG StartWeldingProcess"), replies.end()) << ReadText(log);
        std::filesystem::remove(log);
    }
}

// Nobody sits at the host to close the box about the flames that cannot be read: the host goes on without a
// welding cell and says so to the cell controller.
TEST_F(WeldHost, AMissingShapeDoesNotStopTheHostOnItsMessageBox)
{
    const fs::path shipped = fs::read_symlink(dir / "RESOURCE");
    fs::remove(dir / "RESOURCE");
    fs::create_directory(dir / "RESOURCE");
    for (const auto& e : fs::directory_iterator(shipped))
        if (e.path().filename() != "flames.rwx") fs::create_symlink(e.path(), dir / "RESOURCE" / e.path().filename());
    std::ofstream(dir / "lines.txt") << "INIT 1 2\nOUTPUT_DIGITAL 1 1 0 0 0 0 0 0 0\n";
    HostProcess host({HostPath(), "--quit-at-end", "--log", log, cell}, environment, (dir / "lines.txt").string());
    ASSERT_EQ(host.wait(60), 0) << ReadText(log);
    const std::string text = ReadText(log);
    EXPECT_NE(text.find("# box Wy3DSim: Fatal Error: Cannot locate the RESOURCE directory."), std::string::npos) << text;
    const std::vector<std::string> replies = HostReplyLines(text);
    EXPECT_NE(std::find(replies.begin(), replies.end(), "LINEMSG ErrorInvalidWeldingCell"), replies.end()) << text;
}
