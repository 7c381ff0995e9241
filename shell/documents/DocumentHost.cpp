/*
 * Keeps the current host in one atomic pointer; Forget clears it only while it still names that
 * host, so a newer one stays.
 */
#include "shell/documents/DocumentHost.h"

#include <atomic>

namespace {

std::atomic<DocumentHost*> g_host{nullptr};

}  // namespace

DocumentHost* DocumentHost::Current()
{
    return g_host.load();
}

void DocumentHost::SetCurrent(DocumentHost* host)
{
    g_host.store(host);
}

void DocumentHost::Forget(const DocumentHost* host)
{
    DocumentHost* expected = const_cast<DocumentHost*>(host);
    g_host.compare_exchange_strong(expected, nullptr);
}
