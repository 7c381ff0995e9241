/*
 * Keeps a process-wide map from names to weak references, so callers share an event by name while
 * its lifetime stays with those who hold it. Creating and looking up both run under the registry's
 * mutex, so two threads creating one name at the same moment get the same event.
 */
#include "platform/NamedEvent.h"

#include <map>
#include <mutex>
#include <string>

namespace plat {

namespace {
struct EventRegistry {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<Event>, std::less<>> events;
};

EventRegistry& registry()
{
    static EventRegistry r;
    return r;
}
}  // namespace

std::shared_ptr<Event> createNamedEvent(std::string_view name, Event::Reset reset, bool initiallySet)
{
    EventRegistry& r = registry();
    std::lock_guard g(r.mutex);
    auto it = r.events.find(name);
    if (it != r.events.end()) {
        // lock() tests and takes a share in one step; an expired entry falls through and is
        // replaced below.
        if (auto existing = it->second.lock())
            return existing;
    }
    auto event = std::make_shared<Event>(reset, initiallySet);
    r.events.insert_or_assign(std::string(name), event);
    // Forget names whose events have gone, so the map does not grow with dead entries.
    std::erase_if(r.events, [](const auto& kv) { return kv.second.expired(); });
    return event;
}

std::shared_ptr<Event> openNamedEvent(std::string_view name)
{
    EventRegistry& r = registry();
    std::lock_guard g(r.mutex);
    auto it = r.events.find(name);
    return it == r.events.end() ? nullptr : it->second.lock();
}

std::shared_ptr<Event> appExitEvent()
{
    return createNamedEvent(kAppExitEventName, Event::Reset::Manual, false);
}

}  // namespace plat
