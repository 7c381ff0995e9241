/*
 * Keeps lines to send and replies to await in one queue, and releases them against a clock the
 * caller supplies. Next() works from the front: a wait must be met by a reply stored through
 * Replied() before what follows can go. A wait that times out stops the feed for good.
 */
#include "tools/simhost/LineFeed.h"

#include <cstdio>

namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

}  // namespace

void LineFeed::AddLine(std::string line)
{
    entries_.push_back({false, std::move(line)});
}

void LineFeed::AddTranscriptLine(std::string line)
{
    const std::string_view t = trimmed(line);
    if (t.empty() || t.front() == '#') return;
    // A bare "<" gives an empty text, which the first reply of any kind satisfies.
    if (t.front() == '<')
        entries_.push_back({true, std::string(trimmed(t.substr(1)))});
    else
        entries_.push_back({false, std::string(t)});
}

void LineFeed::Replied(std::string_view text)
{
    replies_.emplace_back(trimmed(text));
}

std::optional<std::string> LineFeed::Next(double now)
{
    while (!stopped_ && !entries_.empty()) {
        Entry& e = entries_.front();
        if (e.wait) {
            // A reply of the control since the last line, in order: the first that begins with the text answers, and
            // the replies before it are passed.
            bool found = false;
            for (std::size_t i = 0; i < replies_.size() && !found; ++i)
                if (replies_[i].starts_with(e.text)) {
                    // With replies A, B, C and a wait for B, A and B go and C stays for a
                    // following wait.
                    replies_.erase(replies_.begin(), replies_.begin() + std::ptrdiff_t(i + 1));
                    found = true;
                }
            if (found) {
                waitingSince_.reset();
                entries_.pop_front();
                continue;
            }
            // The wait is timed from the first call that finds it unmet, not from the last send:
            // first seen at 3 with a replyWait of 10, it gives up at 13.
            if (!waitingSince_) waitingSince_ = now;
            if (now - *waitingSince_ < pace_.replyWait) return std::nullopt;
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g", pace_.replyWait);
            notes_.push_back("no reply \"" + e.text + "\" within " + seconds + " s: the rest of the feed is not sent");
            stopped_ = true;
            return std::nullopt;
        }
        if (lastSent_ && now - *lastSent_ < pace_.interval) return std::nullopt;
        std::string line = std::move(e.text);
        entries_.pop_front();
        lastSent_ = now;
        // Earlier replies must not satisfy a later wait, so the caller sends the returned line
        // before reporting its replies.
        replies_.clear();
        return line;
    }
    return std::nullopt;
}

std::vector<std::string> LineFeed::TakeNotes()
{
    std::vector<std::string> out;
    out.swap(notes_);
    return out;
}
