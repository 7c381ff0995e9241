// The host fed lines as a controller feeds them: the tending transcript (tests/robots/TendingTranscript.h) from a
// file with the replies it waits for, piped, and paced on the host's own clock; every reply comes after its own
// line and before the next. A reply that never comes stops the feed; files that are not there stop the host
// before its window opens.
#include "tests/robots/TendingTranscript.h"
#include "tests/simhost/HostFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

class Feed : public HostFixture {
protected:
    Feed() : HostFixture("feed") {}

    // The transcript as a feed file: each line, then its replies as lines to wait for (or none).
    std::string FeedFile(const std::vector<robottest::TranscriptStep>& transcript, bool waits)
    {
        std::ofstream out(dir / "tending.txt");
        if (waits) out << "# the Zormill tended by its robot\n";
        for (const robottest::TranscriptStep& step : transcript) {
            out << step.line << "\n";
            if (waits)
                for (const std::string& reply : step.replies) out << "< " << reply << "\n";
        }
        return (dir / "tending.txt").string();
    }
    // What the log should hold from the first line sent: each line, the replies it draws, and the host's note when
    // it draws none.
    static std::vector<std::string> Interleaved(const std::vector<robottest::TranscriptStep>& transcript)
    {
        std::vector<std::string> lines;
        for (const robottest::TranscriptStep& step : transcript) {
            lines.push_back("> " + step.line);
            for (const std::string& reply : step.replies) lines.push_back("< " + reply);
            if (step.replies.empty()) lines.push_back("# no reply to " + step.line);
        }
        return lines;
    }
    // The log's lines from the first line sent up to the host's leaving.
    std::vector<std::string> Conversation() const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadText(log));
        bool on = false;
        for (std::string line; std::getline(in, line);) {
            on = on || line.starts_with("> ");
            if (on && !line.starts_with("# input ended") && !line.starts_with("! ")) lines.push_back(line);
        }
        return lines;
    }
    int RunHost(const std::vector<std::string>& options, const std::string& input = "/dev/null")
    {
        std::vector<std::string> command = {WKAV_SIMHOST, "--quit-at-end", "--log", log};
        command.insert(command.end(), options.begin(), options.end());
        HostProcess host(command, environment, input, "", (dir / "output.txt").string());
        return host.wait(120);
    }
};

}  // namespace

TEST_F(Feed, TheTendingTranscriptFedOnTheVirtualClockGetsEachReplyBeforeTheNextLine)
{
    const auto& transcript = robottest::MillTendingTranscript();
    const std::string cell = CopyCell("ZORMILLTENDING.3DC");
    ASSERT_EQ(RunHost({"--virtual-clock", "--feed", FeedFile(transcript, true), cell}), 0) << ReadText(log);
    EXPECT_EQ(Conversation(), Interleaved(transcript)) << ReadText(log);
}

// Piped lines at a pace on the virtual clock: the cell ticks six seconds between two lines, time enough for the
// mill's cycle to run while the robot waits beside it. (Without a pace piped lines go out as they come, all before
// the cell's first tick.)
TEST_F(Feed, PipedLinesAtAPaceGiveTheCellTimeBetweenThem)
{
    const auto& transcript = robottest::MillTendingTranscript();
    const std::string cell = CopyCell("ZORMILLTENDING.3DC");
    ASSERT_EQ(RunHost({"--virtual-clock", "--pace", "6", cell}, FeedFile(transcript, false)), 0) << ReadText(log);
    EXPECT_EQ(Conversation(), Interleaved(transcript)) << ReadText(log);
}

// On the host's own clock the mill's cycle takes its three seconds: the transcript waits for its replies. (The first
// line goes once the cell has been open for the pace, when the blank laid on the feeder has come to rest.)
TEST_F(Feed, APacedTranscriptOnTheRealClockWaitsForTheMillsCycle)
{
    const auto& transcript = robottest::MillTendingTranscript();
    const std::string cell = CopyCell("ZORMILLTENDING.3DC");
    ASSERT_EQ(RunHost({"--pace", "0.3", "--feed", FeedFile(transcript, true), cell}), 0) << ReadText(log);
    EXPECT_EQ(Conversation(), Interleaved(transcript)) << ReadText(log);
}

TEST_F(Feed, AReplyThatDoesNotComeStopsTheFeedAndTheHostSaysSo)
{
    const std::string cell = CopyCell("ZORMILLTENDING.3DC");
    std::ofstream(dir / "wrong.txt") << "INIT 1 2\n< INPUT_DIGITAL 1 1\nGRIPPER 1 0\n";
    EXPECT_EQ(RunHost({"--virtual-clock", "--reply-wait", "1", "--feed", (dir / "wrong.txt").string(), cell}), 3);
    EXPECT_EQ(Conversation(), (std::vector<std::string>{
                                  "> INIT 1 2", "< INPUT_DIGITAL 1 0 0 0 0 ",
                                  "# no reply \"INPUT_DIGITAL 1 1\" within 1 s: the rest of the feed is not sent",
                                  "# the transcript stopped: leaving"}))
        << ReadText(log);
}

TEST_F(Feed, FilesThatAreNotThereStopTheHostBeforeItsWindowOpens)
{
    const std::string cell = CopyCell("ZORMILLTENDING.3DC");
    const struct {
        std::vector<std::string> options;
        std::string says;
    } cases[] = {
        {{(dir / "NOCELL.3DC").string()}, (dir / "NOCELL.3DC").string() + " does not exist"},
        {{"--mode", "4", dir.string()}, dir.string() + " is a folder, not a file"},
        {{"--feed", (dir / "none.txt").string(), cell}, (dir / "none.txt").string() + " does not exist"},
        {{"--logo3d", "NOLINE.K5Q"}, "NOLINE.K5Q does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        EXPECT_EQ(RunHost(c.options), 1);
        EXPECT_EQ(ReadText((dir / "output.txt").string()), "simhost: " + c.says + "\n");
        EXPECT_EQ(ReadText(log), "");
    }
    // A bare name not where the shell stands is the one beside the programs, as the control finds it.
    EXPECT_EQ(RunHost({"--virtual-clock", "DEMOCELL.DMO"}), 0) << ReadText(log);
    EXPECT_NE(ReadText(log).find("# demo script ended"), std::string::npos) << ReadText(log);
}
