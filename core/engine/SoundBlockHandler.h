#pragma once
// The sound block (kind 66) and the process's sound thread. The application installs the sound thread that
// plays through its real player (core/extensions/CSoundThread.h); without one every sound is over as soon as it
// is asked for, so a run never depends on an audio device.
//
//   static QtSoundPlayer player;                // outside the core
//   static CSoundThread sound(player);
//   InstallSoundThread(&sound);
//   ...
//   StopRunSounds();                            // at the end of every run
//
// Kind 66 in the engine: prepare (phase 4) adds "no file" (0x008) for an empty name, holds the pipeline in
// front of a block that waits (0x001 or 0x002: wait-before and exclusive) and starts the thread early for a
// CD track; start (phase 1) asks for the sound; poll (phase 2) completes the block when its sound says so
// (with 0x008 and 0x002: once no sound plays).

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/CommandBlock.h"
#include "core/base/ISoundService.h"

// Null: the built-in silent thread again. The installed thread must outlive every run.
void InstallSoundThread(ISoundService* sound);
ISoundService& RunSoundThread();

// Stops what plays and closes the CD-audio device (the end of a run).
void StopRunSounds();

int SoundBlockHandler(void* context, BlockLink* item, int phase);

// The sound block handler's phases. Prepare (phase 4) gives the block's flags: 0x008 added for an empty file
// name. Start (phase 1) requests the sound unless the block only waits for the current one (0x008 with
// 0x002). Poll (phase 2) gives 1 when the block is done.
std::uint16_t SoundBlockPrepare(std::uint16_t flags, const std::string& file);
int SoundBlockStart(ISoundService& sound, const SoundPlayRequest& request, std::shared_ptr<SoundTicket> ticket);
int SoundBlockPoll(const ISoundService& sound, const SoundPlayRequest& request, const SoundTicket& ticket);
