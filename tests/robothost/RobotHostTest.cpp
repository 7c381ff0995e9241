// The shipped robot cells as a cell controller drives them through the host program: their transcripts sent over
// a serial line (a socat pseudo-terminal pair) give the host's reply log the command intake gives, line by line.
#include "tests/robothost/SerialTranscript.h"
#include "tests/robots/SlideRobotTranscript.h"
#include "tests/robots/TendingTranscript.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> AllReplies(const std::vector<robottest::TranscriptStep>& transcript)
{
    std::vector<std::string> all;
    for (const robottest::TranscriptStep& step : transcript) all.insert(all.end(), step.replies.begin(), step.replies.end());
    return all;
}

}  // namespace

// On the host's virtual clock: the part let go over the table lands before the host takes another line.
TEST(RobotHost, TheTranscriptOverASerialLineGivesTheSameReplies)
{
    const auto& transcript = robottest::FeederToTableTranscript();
    const robottest::SerialRun run =
        robottest::RunTranscriptOverSerialLine("ZORMILLROBOT.3DC", transcript, {"--virtual-clock"});
    ASSERT_TRUE(run.ready) << run.failure;
    EXPECT_EQ(run.failure, "");
    EXPECT_EQ(run.replies, AllReplies(transcript));
    EXPECT_EQ(run.exitCode, 0);
}

// The tended Zormill: its cycle runs on the host's own clock (virtual, so the test does not wait for it).
TEST(RobotHost, TheTendedMillOverASerialLineGivesTheSameReplies)
{
    const auto& transcript = robottest::MillTendingTranscript();
    const robottest::SerialRun run =
        robottest::RunTranscriptOverSerialLine("ZORMILLTENDING.3DC", transcript, {"--virtual-clock"});
    ASSERT_TRUE(run.ready) << run.failure;
    EXPECT_EQ(run.failure, "");
    EXPECT_EQ(run.replies, AllReplies(transcript));
    EXPECT_EQ(run.exitCode, 0);
}

// The robot on its slide with the belt and the rotary table on its peripheral axes.
TEST(RobotHost, TheSlideRobotOverASerialLineGivesTheSameReplies)
{
    const auto& transcript = robottest::SlideRobotTranscript();
    const robottest::SerialRun run = robottest::RunTranscriptOverSerialLine("SLIDEROBOT.3DC", transcript, {"--virtual-clock"});
    ASSERT_TRUE(run.ready) << run.failure;
    EXPECT_EQ(run.failure, "");
    EXPECT_EQ(run.replies, AllReplies(transcript));
    EXPECT_EQ(run.exitCode, 0);
}
