/*
 * Keeps one engine state for the whole process, an open flag and a device name under a mutex, and
 * a separate last error for each thread. Opening checks the name against a fixed table before it
 * touches the state; closing resets the state and then drops the texture cache. Failures return
 * false after recording a code.
 */
#include "gfx/Engine.h"

#include "gfx/Texture.h"

#include <array>
#include <mutex>
#include <string_view>

namespace gfx {

namespace {

thread_local int threadLastError = kErrorNone;

constexpr std::array<std::string_view, 3> kDevices{"MSWindows", "MSWindowsWinG", "NullDevice"};

struct EngineState {
    std::mutex mutex;
    bool open = false;
    std::string device;
};

EngineState& state()
{
    static EngineState s;
    return s;
}

}  // namespace

int lastError()
{
    return threadLastError;
}

void setLastError(int code)
{
    threadLastError = code;
}

bool Engine::open(const std::string& device)
{
    bool known = false;
    for (auto d : kDevices) known |= d == device;
    if (!known) {
        setLastError(kErrorBadValue);
        return false;
    }
    EngineState& s = state();
    std::lock_guard lock(s.mutex);
    s.open = true;
    s.device = device;
    return true;
}

bool Engine::close()
{
    EngineState& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (!s.open) {
            setLastError(kErrorNotOpen);
            return false;
        }
        s.open = false;
        s.device.clear();
    }
    // Runs after the lock's scope has ended, so the engine mutex is not held while the cache is
    // cleared.
    Texture::clearCache();
    return true;
}

bool Engine::isOpen()
{
    EngineState& s = state();
    std::lock_guard lock(s.mutex);
    return s.open;
}

std::string Engine::device()
{
    EngineState& s = state();
    std::lock_guard lock(s.mutex);
    return s.device;
}

}  // namespace gfx
