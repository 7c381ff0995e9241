#pragma once
// What the machine poll sends the 3D control on every pass (its pass hook, on the poll's thread): "CNCSETPOS"
// with the published machine positions when the command they make differs from the last one sent, and every
// 500 ms while a program runs (1000 ms otherwise) "OUTPUT_DIGITAL" and "INPUT_DIGITAL" when the sets changed
// since they were last sent. Each send waits for the user-interface thread; after each the pass ends at once
// when the poll is being stopped.
#include <atomic>

struct MachineContext;

void Send3DPollUpdates(MachineContext* context, const std::atomic<bool>& stopping);
// Forgets what was sent (a new 3D window sends everything again).
void ResetPollSends();
