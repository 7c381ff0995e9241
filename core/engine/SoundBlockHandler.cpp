/*
 * Runs sound blocks through the phases of the engine's queue and passes their requests to the
 * installed sound service, or to a built-in silent one. The handler's start phase puts the node,
 * its request and a new ticket in one shared slot; the poll phase reads that slot to decide
 * whether the block is over, and phase 8 empties it. A mutex guards the slot, while the installed
 * service is an atomic pointer read afresh at each use.
 */
#include "core/engine/SoundBlockHandler.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "core/engine/EngineRecord.h"

namespace {

std::atomic<ISoundService*> g_installed{nullptr};

// Serves the blocks when no sound thread is installed: every sound is over as soon as it is asked for.
class SilentSoundService final : public ISoundService {
public:
    int RequestSound(const SoundPlayRequest&, std::shared_ptr<SoundTicket> ticket) override
    {
        if (ticket) ticket->MarkDone();
        return 1;
    }
    void StopSound(bool) override {}
    void StartSoundThreadEarly() override {}
    bool Busy() const override { return false; }
};

ISoundService& SilentThread()
{
    static SilentSoundService silent;
    return silent;
}

// The sound of the block being run. Only the current block is started and polled, so one slot serves; the
// ticket is shared with the sound thread and outlives the block.
struct CurrentSound {
    const QueueNode* node = nullptr;
    SoundPlayRequest request;
    std::shared_ptr<SoundTicket> ticket;
};
std::mutex g_lock;
CurrentSound g_current;

SoundPlayRequest RequestOf(const SoundData& data)
{
    SoundPlayRequest r;
    r.flags = static_cast<std::uint16_t>(data.sound);
    // Clamped before narrowing, so an out-of-range value does not wrap: 70000 becomes 65535, not
    // 4464, and -5 becomes 0.
    r.count = static_cast<std::uint16_t>(std::clamp(data.number, 0, 0xFFFF));
    r.track = static_cast<std::uint8_t>(std::clamp(data.track, 0, 0xFF));
    r.file = data.file;
    return r;
}

}  // namespace

void InstallSoundThread(ISoundService* sound) { g_installed.store(sound); }

ISoundService& RunSoundThread()
{
    // Read once into a local, so the pointer tested for null is the one used even if another
    // thread installs a different service in between.
    ISoundService* installed = g_installed.load();
    return installed ? *installed : SilentThread();
}

void StopRunSounds() { RunSoundThread().StopSound(true); }

int SoundBlockHandler(void*, BlockLink* item, int phase)
{
    if (phase == 6 || phase == 7) return 1;
    QueueNode* node = static_cast<QueueNode*>(item);
    CommandBlock* block = node->block;
    switch (phase) {
    case 4: {
        const std::uint16_t flags = SoundBlockPrepare(static_cast<std::uint16_t>(block->sound.sound), block->sound.file);
        block->sound.sound = flags;
        if (flags & (SoundWaitStart | SoundWaitEnd)) node->flags |= kNodePause | kNodeExclusive;
        if (flags & SoundCdTrack) RunSoundThread().StartSoundThreadEarly();
        return 1;
    }
    case 1: {
        auto ticket = std::make_shared<SoundTicket>();
        const SoundPlayRequest request = RequestOf(block->sound);
        {
            // The slot is filled before the request goes out, and the lock is released first, so
            // the service is not called with it held.
            std::lock_guard<std::mutex> guard(g_lock);
            g_current = {node, request, ticket};
        }
        // A thread that cannot start plays nothing: the block completes, as with a sound that cannot open.
        if (!SoundBlockStart(RunSoundThread(), request, ticket)) ticket->MarkDone();
        return 1;
    }
    case 2: {
        std::lock_guard<std::mutex> guard(g_lock);
        // A node that does not own the slot counts as done; answering 0 would hold its block with
        // no ticket that could ever complete it.
        if (g_current.node != node || !g_current.ticket) return 1;
        return SoundBlockPoll(RunSoundThread(), g_current.request, *g_current.ticket);
    }
    case 8: {
        std::lock_guard<std::mutex> guard(g_lock);
        // Cleared only by its owner, so a late phase 8 of an earlier node leaves the sound of a
        // newer one alone.
        if (g_current.node == node) g_current = {};
        return 1;
    }
    default:
        return 1;
    }
}

std::uint16_t SoundBlockPrepare(std::uint16_t flags, const std::string& file)
{
    if (file.empty()) flags |= SoundNoFile;
    return flags;
}

int SoundBlockStart(ISoundService& sound, const SoundPlayRequest& request, std::shared_ptr<SoundTicket> ticket)
{
    const std::uint16_t flags = request.flags;
    // Nothing is requested here and the ticket stays unmarked, which is why SoundBlockPoll tests
    // the same two flags and asks Busy() instead of the ticket.
    if ((flags & SoundNoFile) && (flags & SoundWaitEnd)) return 1;
    if (ticket) ticket->flags.store(flags);
    return sound.RequestSound(request, std::move(ticket));
}

int SoundBlockPoll(const ISoundService& sound, const SoundPlayRequest& request, const SoundTicket& ticket)
{
    const std::uint16_t flags = request.flags;
    if ((flags & SoundNoFile) && (flags & SoundWaitEnd)) return sound.Busy() ? 0 : 1;
    return ticket.Done() ? 1 : 0;
}
