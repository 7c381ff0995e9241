// The host's line feed: lines go out at the pace asked, a transcript's "< text" line holds the feed until a
// reply beginning with that text came after the last line, and an awaited reply that never comes stops it.
#include "tools/simhost/LineFeed.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The lines the feed sends at each time, stepping the clock by `step` up to `until`, with the replies the
// control gives to each line sent.
std::vector<std::pair<double, std::string>> Drive(LineFeed& feed, double step, double until,
                                                 const std::map<std::string, std::vector<std::string>>& answers = {})
{
    std::vector<std::pair<double, std::string>> sent;
    for (int i = 0; double(i) * step <= until + 1e-9; ++i)
        for (const double t = double(i) * step;;) {
            std::optional<std::string> line = feed.Next(t);
            if (!line) break;
            sent.emplace_back(t, *line);
            if (const auto it = answers.find(*line); it != answers.end())
                for (const std::string& reply : it->second) feed.Replied(reply);
        }
    return sent;
}

}  // namespace

TEST(LineFeed, LinesGoOutAtThePaceAsked)
{
    LineFeed feed({0.5, 10});
    for (const char* line : {"INIT 1 2", "GRIPPER 1 0", "GRIPPER 1 1"}) feed.AddLine(line);
    feed.EndOfInput();
    const auto sent = Drive(feed, 0.1, 2);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (std::pair<double, std::string>{0, "INIT 1 2"}));
    EXPECT_NEAR(sent[1].first, 0.5, 1e-9);
    EXPECT_NEAR(sent[2].first, 1.0, 1e-9);
    EXPECT_TRUE(feed.Finished());
    EXPECT_FALSE(feed.Stopped());

    // Without a pace every line is due at once; a line of the standard input is sent as it stands, "<" and all.
    LineFeed burst({0, 10});
    burst.AddLine("< not a wait");
    burst.AddLine("# not a comment");
    EXPECT_EQ(burst.Next(0), "< not a wait");
    EXPECT_EQ(burst.Next(0), "# not a comment");
    EXPECT_FALSE(burst.Finished());  // the input has not ended
}

TEST(LineFeed, ATranscriptWaitsForTheRepliesItNames)
{
    LineFeed feed({0, 5});
    for (const char* line : {"# the robot opens and closes its gripper", "", "INIT 1 2", "< INPUT_DIGITAL 1 0",
                             "  GRIPPER 1 0  ", "<SETGRIPPER 1 69.999000 0 ", "GRIPPER 1 1", "< SETGRIPPER 1 20"})
        feed.AddTranscriptLine(line);
    feed.EndOfInput();
    EXPECT_EQ(feed.Next(0), "INIT 1 2");
    EXPECT_EQ(feed.Next(0), std::nullopt);  // waiting
    feed.Replied("LINEMSG Peripherals: ");
    EXPECT_EQ(feed.Next(0.1), std::nullopt);
    feed.Replied("INPUT_DIGITAL 1 0 0 0 0 ");
    EXPECT_EQ(feed.Next(0.2), "GRIPPER 1 0");
    // A reply to the line before the last one sent does not answer: the replies count from the last line on.
    feed.Replied("SETGRIPPER 1 69.999000 0 ");
    EXPECT_EQ(feed.Next(0.3), "GRIPPER 1 1");
    EXPECT_EQ(feed.Next(0.3), std::nullopt);
    feed.Replied("SETGRIPPER 1 20.000000 0 ");
    EXPECT_EQ(feed.Next(0.4), std::nullopt);
    EXPECT_TRUE(feed.Finished());
    EXPECT_TRUE(feed.TakeNotes().empty());
}

TEST(LineFeed, AnAwaitedReplyThatDoesNotComeStopsTheFeed)
{
    LineFeed feed({0, 2});
    for (const char* line : {"GRIPPER 2 1", "< SETGRIPPER 1 20", "JOINT 2 0 0 0 0 0 0 0"}) feed.AddTranscriptLine(line);
    feed.EndOfInput();
    const auto sent = Drive(feed, 0.25, 5, {{"GRIPPER 2 1", {"SETGRIPPER 1 0.000000 0 "}}});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(feed.Stopped());
    EXPECT_TRUE(feed.Finished());
    EXPECT_EQ(feed.TakeNotes(),
              std::vector<std::string>{"no reply \"SETGRIPPER 1 20\" within 2 s: the rest of the feed is not sent"});
    // The wait counted from when the feed came to it, not from the start.
    LineFeed late({1, 2});
    for (const char* line : {"A1", "A2", "< B"}) late.AddTranscriptLine(line);
    late.EndOfInput();
    EXPECT_EQ(Drive(late, 0.5, 2.5).size(), 2u);
    EXPECT_FALSE(late.Stopped());
    EXPECT_EQ(Drive(late, 0.5, 5).size(), 0u);
    EXPECT_TRUE(late.Stopped());
}
