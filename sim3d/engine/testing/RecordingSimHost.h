#pragma once
// A host window for tests: records every reply text, notification and deletion notice in order.
#include "sim3d/engine/ISimHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim3d::testing {

class RecordingSimHost : public ISimHost {
public:
    struct Event {
        enum class Kind { CopyData, Post, Deleted } kind;
        WindowId to = kNoWindow;
        int tag = 0;               // copy data
        std::string text;          // copy data, or the deleted object's name
        std::uint32_t message = 0; // post
        std::intptr_t wParam = 0, lParam = 0;
    };

    void copyData(WindowId to, int tag, std::string_view text) override
    {
        events.push_back({Event::Kind::CopyData, to, tag, std::string(text), 0, 0, 0});
        if (onCopyData) onCopyData(std::string(text));
    }
    void post(WindowId to, std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) override
    {
        events.push_back({Event::Kind::Post, to, 0, {}, message, wParam, lParam});
    }
    void sendObjectDeleted(WindowId to, std::string_view name, int intId) override
    {
        events.push_back({Event::Kind::Deleted, to, 0, std::string(name), kWmSimObjectDeleted, 0, intId});
    }

    // The reply texts (tag kCopyDataSimReply), in order.
    std::vector<std::string> replies() const
    {
        std::vector<std::string> out;
        for (const Event& e : events)
            if (e.kind == Event::Kind::CopyData && e.tag == kCopyDataSimReply) out.push_back(e.text);
        return out;
    }
    // The notifications of one message number.
    std::vector<Event> posts(std::uint32_t message) const
    {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.kind == Event::Kind::Post && e.message == message) out.push_back(e);
        return out;
    }
    std::vector<Event> deletions() const
    {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.kind == Event::Kind::Deleted) out.push_back(e);
        return out;
    }
    void clear() { events.clear(); }

    std::vector<Event> events;
    // Called for each copy-data text, as the host would handle it before the send returns.
    std::function<void(const std::string&)> onCopyData;
};

}  // namespace sim3d::testing
