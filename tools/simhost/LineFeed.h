#pragma once
// LineFeed: the lines the host hands the control, in the order and at the pace a controller sends them. Lines come
// from the standard input or from a file (--feed); a line goes out once the one before it has been out for the
// pace (seconds of the cell's clock, --pace), so the cell has ticked in between. A transcript file may also name a
// reply to wait for: a line "< text" holds the feed until the control has answered a reply that begins with that
// text since the last line went out, for at most the reply wait (--reply-wait); when none comes the rest of the
// feed is not sent. In a transcript file "#" starts a comment line and blank lines are skipped.
//
//   LineFeed feed({0.5, 10});
//   feed.AddTranscriptLine("GRIPPER 1 0");
//   feed.AddTranscriptLine("< SETGRIPPER 1 69.999000 0");
//   ... each tick: while (auto line = feed.Next(now)) send *line; every reply: feed.Replied(text)
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LineFeed {
public:
    struct Pace {
        double interval = 0;    // seconds of the cell's clock between two lines
        double replyWait = 10;  // seconds a "< text" line waits for its reply
    };
    explicit LineFeed(Pace pace) : pace_(pace) {}

    // A line of the standard input: always a line for the control.
    void AddLine(std::string line);
    // A line of a transcript file: a line for the control, "< text" a reply to wait for, "#" a comment.
    void AddTranscriptLine(std::string line);
    // No more lines will be added.
    void EndOfInput() { ended_ = true; }
    // The cell is open from `now` on: the first line waits for the pace from then, as every later one does from the
    // line before it (what the cell does as it loads settles first).
    void Start(double now) { lastSent_ = now; }
    // A reply or message of the control.
    void Replied(std::string_view text);

    // The next line to send at the time `now` (seconds of the cell's clock), or none yet; a line returned counts
    // as sent then.
    std::optional<std::string> Next(double now);
    // Notes for the log since the last call ("no reply ... within ...").
    std::vector<std::string> TakeNotes();

    // Every line has gone out and every awaited reply has come (or the feed stopped) after the input ended.
    bool Finished() const { return ended_ && (stopped_ || entries_.empty()); }
    // An awaited reply did not come: the rest of the feed was not sent.
    bool Stopped() const { return stopped_; }
    bool HasLineDue() const { return !stopped_ && !entries_.empty(); }

private:
    struct Entry {
        bool wait;         // a reply to wait for, else a line to send
        std::string text;
    };

    Pace pace_;
    std::deque<Entry> entries_;
    std::vector<std::string> replies_;  // since the last line went out
    std::vector<std::string> notes_;
    std::optional<double> lastSent_;
    std::optional<double> waitingSince_;
    bool ended_ = false;
    bool stopped_ = false;
};
