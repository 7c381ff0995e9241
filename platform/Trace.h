#pragma once
// The debug-output channel: trace texts ("Input state changed: 0x%08x\n") go to one sink.
// The default sink writes to standard error when WKAV_TRACE is set in the environment and
// drops the text otherwise; tests install a RecordingTraceSink and read what was written.
//
//   plat::tracef("Input state changed: 0x%08x\n", bits);
//   auto rec = std::make_shared<plat::RecordingTraceSink>();
//   plat::ScopedTraceSink use(rec);   // restores the previous sink when it ends

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class TraceSink {
public:
    virtual ~TraceSink() = default;
    // One text as the caller wrote it (usually ending in a newline). Called from any thread.
    virtual void write(std::string_view text) = 0;
};

void trace(std::string_view text);
void tracef(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs a sink (null: the default one) and returns the one it replaces.
std::shared_ptr<TraceSink> setTraceSink(std::shared_ptr<TraceSink> sink);

// Keeps every text written, in order.
class RecordingTraceSink : public TraceSink {
public:
    void write(std::string_view text) override;
    std::vector<std::string> texts() const;
    std::string joined() const;  // all texts one after the other
    bool contains(std::string_view part) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
};

class ScopedTraceSink {
public:
    explicit ScopedTraceSink(std::shared_ptr<TraceSink> sink) : previous_(setTraceSink(std::move(sink))) {}
    ~ScopedTraceSink() { setTraceSink(std::move(previous_)); }
    ScopedTraceSink(const ScopedTraceSink&) = delete;
    ScopedTraceSink& operator=(const ScopedTraceSink&) = delete;

private:
    std::shared_ptr<TraceSink> previous_;
};

}  // namespace plat
