#pragma once
// What the machine poll sends the 3D control on every pass (its pass hook, on the poll's thread): the digital
// outputs and inputs ("OUTPUT_DIGITAL", "INPUT_DIGITAL") when they changed since they were last sent, then
// "CNCSETPOS" with the published machine positions when the command they make differs from the last one sent.
// The sets go first and on every pass, not on the I/O bars' half-second beat: the cell judges a cut by its
// spindle output, so a plunge that follows M3 reaches it with the spindle already on. Each send waits for the
// user-interface thread; after each the pass ends at once when the poll is being stopped. Only what was
// delivered counts as sent: what a verification without the machine kept from the cell goes at the next pass
// that can deliver it.
#include <atomic>

struct MachineContext;

void Send3DPollUpdates(MachineContext* context, const std::atomic<bool>& stopping);
// Forgets what was sent (a new 3D window sends everything again).
void ResetPollSends();
// The next pass sends the position even when it has not changed: a position the cell answered with an impact that
// the program did not take (a lathe's move out of its stock) is then taken by the cell as where the machine stands,
// and a later impact puts the machine back there rather than where the cell last took it before.
void ResendPollPosition();
