/*
 * Passes debug texts to one process-wide sink, which can be swapped at run time. tracef formats
 * and hands over to trace, which fetches the current sink under the slot's lock and writes after
 * releasing it.
 */
#include "platform/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace plat {

namespace {

class DefaultSink : public TraceSink {
public:
    void write(std::string_view text) override
    {
        if (enabled_)
            std::fwrite(text.data(), 1, text.size(), stderr);
    }

private:
    // The environment is read once, when the sink is made, so later changes to the variable have
    // no effect.
    const bool enabled_ = [] {
        const char* v = std::getenv("WKAV_TRACE");
        return v && *v;
    }();
};

struct SinkSlot {
    std::mutex mutex;
    std::shared_ptr<TraceSink> sink;
};

SinkSlot& slot()
{
    static SinkSlot s;
    return s;
}

std::shared_ptr<TraceSink> defaultSink()
{
    static const std::shared_ptr<TraceSink> sink = std::make_shared<DefaultSink>();
    return sink;
}

std::shared_ptr<TraceSink> currentSink()
{
    SinkSlot& s = slot();
    std::lock_guard g(s.mutex);
    // The caller gets shared ownership, so a sink swapped out by another thread lives until the
    // write under way returns.
    return s.sink ? s.sink : defaultSink();
}

}  // namespace

std::shared_ptr<TraceSink> setTraceSink(std::shared_ptr<TraceSink> sink)
{
    SinkSlot& s = slot();
    std::lock_guard g(s.mutex);
    std::shared_ptr<TraceSink> previous = std::move(s.sink);
    s.sink = std::move(sink);
    return previous;
}

void trace(std::string_view text)
{
    // The sink is called outside the slot's lock: a sink may trace or swap sinks itself.
    currentSink()->write(text);
}

void tracef(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the second pass needs its own copy. For "%d" with 42, n
    // is 2 and the buffer size passed is 3, counting the terminator.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<std::size_t>(n));
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    if (n >= 0)
        trace(text);
}

void RecordingTraceSink::write(std::string_view text)
{
    std::lock_guard g(mutex_);
    texts_.emplace_back(text);
}

std::vector<std::string> RecordingTraceSink::texts() const
{
    std::lock_guard g(mutex_);
    return texts_;
}

std::string RecordingTraceSink::joined() const
{
    std::lock_guard g(mutex_);
    std::string all;
    for (const auto& t : texts_)
        all += t;
    return all;
}

bool RecordingTraceSink::contains(std::string_view part) const
{
    // The search runs over the joined texts, so "bc" is found after writes of "ab" and "cd".
    // joined() takes the mutex itself, so it must not be held here.
    return joined().find(part) != std::string::npos;
}

void RecordingTraceSink::clear()
{
    std::lock_guard g(mutex_);
    texts_.clear();
}

}  // namespace plat
