#include "shell/base/ShellServices.h"

#include <atomic>

namespace {

// Read from the run thread's listeners as well as the user interface.
std::atomic<ShellServices*> g_current{nullptr};

}  // namespace

ShellServices* ShellServices::Current()
{
    return g_current.load();
}

void ShellServices::SetCurrent(ShellServices* services)
{
    g_current.store(services);
}

void ShellServices::Forget(const ShellServices* services)
{
    ShellServices* expected = const_cast<ShellServices*>(services);
    g_current.compare_exchange_strong(expected, nullptr);
}
