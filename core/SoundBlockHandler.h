#pragma once
// The sound block (kind 66) and the process's sound thread. The application installs the sound thread that
// plays through its real player; without one, a silent thread (NullSoundPlayer) serves the blocks, so a run
// never depends on an audio device.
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

#include "core/CommandBlock.h"

class CSoundThread;

// Null: the built-in silent thread again. The installed thread must outlive every run.
void InstallSoundThread(CSoundThread* sound);
CSoundThread& RunSoundThread();

// Stops what plays and closes the CD-audio device (the end of a run).
void StopRunSounds();

int SoundBlockHandler(void* context, BlockLink* item, int phase);
