/*
 * Runs sound blocks through the phases of the engine and picks the sound thread that serves them.
 * Phase 4 settles the flags, phase 1 puts request and ticket into the shared slot and starts the
 * sound, phase 2 polls that ticket, and phase 8 empties the slot. The slot is guarded by g_lock,
 * while the installed thread pointer is atomic.
 */
#include "core/SoundBlockHandler.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "core/CSoundThread.h"
#include "core/EngineRecord.h"
#include "core/ISoundPlayer.h"

namespace {

std::atomic<CSoundThread*> g_installed{nullptr};

CSoundThread& SilentThread()
{
    // The player is declared first because the thread refers to it; statics are destroyed in
    // reverse order, so it also outlives the thread.
    static NullSoundPlayer player;
    static CSoundThread sound(player);
    return sound;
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
    // Clamped before narrowing, since a plain cast would wrap: 70000 becomes 65535 instead of
    // 4464, and -3 becomes 0.
    r.count = static_cast<std::uint16_t>(std::clamp(data.number, 0, 0xFFFF));
    r.track = static_cast<std::uint8_t>(std::clamp(data.track, 0, 0xFF));
    r.file = data.file;
    return r;
}

}  // namespace

void InstallSoundThread(CSoundThread* sound) { g_installed.store(sound); }

CSoundThread& RunSoundThread()
{
    CSoundThread* installed = g_installed.load();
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
            std::lock_guard<std::mutex> guard(g_lock);
            // Filled before the start, so a poll finds the ticket; the lock is released before the
            // sound thread is called.
            g_current = {node, request, ticket};
        }
        // A thread that cannot start plays nothing: the block completes, as with a sound that cannot open.
        if (!SoundBlockStart(RunSoundThread(), request, ticket)) ticket->MarkDone();
        return 1;
    }
    case 2: {
        std::lock_guard<std::mutex> guard(g_lock);
        // A node that does not hold the slot has nothing to wait for and counts as complete.
        if (g_current.node != node || !g_current.ticket) return 1;
        return SoundBlockPoll(RunSoundThread(), g_current.request, *g_current.ticket);
    }
    case 8: {
        std::lock_guard<std::mutex> guard(g_lock);
        // Clears only its own entry, so a late clean-up cannot drop the sound of a newer block.
        if (g_current.node == node) g_current = {};
        return 1;
    }
    default:
        return 1;
    }
}
