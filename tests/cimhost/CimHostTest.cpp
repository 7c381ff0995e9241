// The CIM cell as a cell controller drives it through the host program: the transcript of lines over a
// serial line (a socat pseudo-terminal pair) gives the host's reply log, line by line.
#include "tests/simhost/HostFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class CimHost : public HostFixture {
protected:
    CimHost() : HostFixture("cimhost") {}

    // The host run on piped lines with a picture of its window; the log's text.
    std::string RunWithPicture(const std::string& layout, const std::vector<std::string>& options,
                               const std::string& lines, const std::string& picture)
    {
        const std::string cell = CopyCell(layout);
        std::ofstream(dir / "lines.txt") << lines;
        std::vector<std::string> command = {WKAV_SIMHOST, "--quit-at-end", "--virtual-clock", "--log", log, "--grab", picture};
        command.insert(command.end(), options.begin(), options.end());
        command.push_back(cell);
        HostProcess host(command, environment, (dir / "lines.txt").string());
        EXPECT_EQ(host.wait(120), 0) << ReadText(log);
        return ReadText(log);
    }
    std::string PictureFolder() const
    {
        const char* shots = std::getenv("WKAV_SCREENSHOTS");
        return shots ? std::string(shots) : dir.string();
    }
};

}  // namespace

TEST_F(CimHost, TheTranscriptOverASerialLineGivesTheReplyLog)
{
    InstallHost();
    const std::string cell = CopyCell("CIMCELL.K5Q");
    ASSERT_TRUE(ConnectSerialLine()) << "socat made no pseudo-terminals";
    HostProcess host({HostPath(), "--serial", "--log", log, cell}, environment, "/dev/null", dir.string());
    ASSERT_TRUE(WaitForText(log, "# serial line open", 60)) << ReadText(log);

    const int peer = OpenFarEnd();
    ASSERT_GE(peer, 0);
    // A part from the rack onto palette 0 at station 1, round the loop, into the machine station for its
    // cycle and into storage; the storage system hands a template from its cell 5 to palette 1 at station
    // 3; the pneumatic station takes a template from its magazine to its seat, the arm brings it a part
    // (device 217: the station's place 2) and the station fits the part into the template; a line with a
    // wrong place is answered with the refusal.
    const std::vector<std::string> transcript = {
        "CREATE 100 1 4 1",  "STOP 0 10 1",       "MOVE 1 100 4 1",    "CLOSE 1 100 10 0",  "RELEASE 0 10 1",
        "PASS 0 10 3",       "PASS 0 10 2",       "STOP 0 10 1",       "MOVE 1 100 10 0",   "CLOSE 1 100 3 1",
        "START 3",           "END 3",             "MOVE 1 100 3 1",    "CLOSE 1 100 4 5",   "CREATE 50 0 8 5",
        "STOP 1 10 3",       "MOVE 8 50 8 5",     "CLOSE 8 50 10 1",   "CREATE 52 0 17 1",  "CREATE 101 4 4 6",
        "MOVE 17 52 17 1",   "CLOSE 17 52 17 4",  "MOVE 1 101 4 6",    "CLOSE 1 101 217 0", "MOVE 17 101 17 2",
        "CLOSE 17 101 52 0", "CLOSE 1 100 4 12"};
    std::string sent;
    for (const std::string& l : transcript) sent += l + "\r\n";
    ASSERT_TRUE(SendOverCable(peer, sent));
    ASSERT_TRUE(WaitForText(log, "Cannot attach. Index for RACK1 cannot be 12.", 60)) << ReadText(log);

    std::vector<std::string> expected;
    expected.push_back("LINEMSG Loading from " + cell + "...");
    for (const std::string& l : transcript) expected.push_back("LINEMSG " + l);
    expected.push_back("LINEMSG Cannot attach. Index for RACK1 cannot be 12.");
    EXPECT_EQ(Replies(), expected);

    host.signal(SIGTERM);
    EXPECT_EQ(host.wait(30), 0);
}

TEST_F(CimHost, TheCellAndTheProcessDisplayAsPictures)
{
    // The cell's picture is taken after 20 s of the virtual clock, when every line has run and the robots
    // have stopped.
    // Parts in the rack and in the machine station, one carried onto palette 0; the station running, the
    // rack marked with the error sign; templates in the storage system, one handed to palette 2 at station
    // 3; a template on the pneumatic station's seat and a part in its place 2.
    const std::string cim = RunWithPicture("CIMCELL.K5Q", {"--grab-after", "20"},
                                           "CREATE 100 1 4 1\nCREATE 101 3 4 2\nCREATE 102 0 4 9\nSTOP 0 10 1\n"
                                           "PASS 1 10 2\nMOVE 1 100 4 1\nCLOSE 1 100 10 0\nCREATE 103 5 3 1\n"
                                           "START 3\nERROR 4 1\nCREATE 50 0 8 5\nCREATE 51 0 8 8\nCREATE 53 0 8 15\n"
                                           "STOP 2 10 3\nMOVE 8 50 8 5\nCLOSE 8 50 10 2\nCREATE 52 0 17 1\n"
                                           "CREATE 104 4 17 2\nMOVE 17 52 17 1\nCLOSE 17 52 17 4\n",
                                           PictureFolder() + "/cim-cell.png");
    EXPECT_EQ(cim.find("Cannot"), std::string::npos) << cim;
    EXPECT_TRUE(fs::exists(PictureFolder() + "/cim-cell.png")) << cim;
    // The three gauges with their values.
    const std::string process = RunWithPicture("PROCESSCTRL.3DC", {"--mode", "5", "--grab-after", "2"},
                                               "PROCESSCTRL 1 0 0 CURRENTINFO,180,60,40,1\n"
                                               "PROCESSCTRL 2 1 0 CURRENTINFO,20,60,1,150,70,1\n"
                                               "PROCESSCTRL 3 3 0 CURRENTINFO,3,1,60,1\n",
                                               PictureFolder() + "/process-display.png");
    EXPECT_NE(process.find("! object 3 created"), std::string::npos) << process;
    EXPECT_TRUE(fs::exists(PictureFolder() + "/process-display.png")) << process;
    // The welding station: the arm has taken the torch and welds round the pipe, the arc on.
    const std::string weld = RunWithPicture("CIMWELD.K5Q", {"--grab-after", "6"}, "START 1\n",
                                            PictureFolder() + "/cim-welding.png");
    EXPECT_NE(weld.find("! object 2 created"), std::string::npos) << weld;
    EXPECT_EQ(weld.find("Cannot"), std::string::npos) << weld;
    EXPECT_TRUE(fs::exists(PictureFolder() + "/cim-welding.png")) << weld;
}
