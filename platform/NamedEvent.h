#pragma once
// Events found by name within the process, so a worker thread reaches the application's exit
// event without being handed it. An event lives while someone holds it; the name then frees.

#include "platform/Event.h"

#include <memory>
#include <string_view>

namespace plat {

// The program-wide manual-reset exit event: set when the application exits, worker threads
// end when they see it.
inline constexpr std::string_view kAppExitEventName = "WKAVStepAppExit";

// The event of that name: created with the given reset mode and state when none exists,
// otherwise the existing one (its mode and state unchanged). Names match exactly.
std::shared_ptr<Event> createNamedEvent(std::string_view name, Event::Reset reset = Event::Reset::Manual,
                                        bool initiallySet = false);

// The existing event of that name, or null.
std::shared_ptr<Event> openNamedEvent(std::string_view name);

// The application's exit event (created manual reset and not set when it does not exist yet).
std::shared_ptr<Event> appExitEvent();

}  // namespace plat
