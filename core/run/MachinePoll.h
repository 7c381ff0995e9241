#pragma once
// MachinePoll: the core's half of the machine poll. Every 100 ms on the context's clock it reads the axis
// positions from the controller (UpdateMachinePosition), polls the switches (ResetLimitState) and publishes the
// changed positions to the position server. The simulated controller's moves complete only when their
// positions are read after their end, so a run needs this poll even where no window is open; the shell's
// position window does the rest of its pass (repainting, the I/O bars) on top of PollOnce, and the 3D cell adds
// its sends to every pass through the pass hook.
//
// A pass may wait for the user-interface thread (the 3D sends are delivered there), so the thread that stops the
// poll serves its events while it waits (the serve function of Stop).
//
// A poll stuck in the controller is given up on after the stop's time-out: its thread is left to end by
// itself and, once the call it is stuck in returns, it ends without another pass and without touching the
// MachinePoll object. The context it was in must then stay allocated (the shut-down keeps it).
//
//   MachinePoll poll(&context);
//   poll.Start();            // its own thread (on a context's simulated time: joins it, no thread)
//   ...
//   if (!poll.Stop()) ...    // waited 5 s for the thread to end: given up on

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

struct MachineContext;

// Work added to every pass, on the poll's thread after the positions are published. `stopping` turns true when
// the poll is asked to end: a hook that waits for another thread checks it after each wait and then returns
// without touching the context.
using MachinePollPassHook = void (*)(MachineContext* context, const std::atomic<bool>& stopping);
void SetMachinePollPassHook(MachinePollPassHook hook);

class MachinePoll {
public:
    static constexpr std::chrono::milliseconds kPeriod{100};
    static constexpr std::chrono::milliseconds kStopTimeout{5000};

    explicit MachinePoll(MachineContext* context);
    ~MachinePoll();
    MachinePoll(const MachinePoll&) = delete;
    MachinePoll& operator=(const MachinePoll&) = delete;

    // One pass: positions read, switches polled, changed positions published, then the pass hook.
    void PollOnce();
    void Start();
    // Asks the thread to end and waits (really) up to the time-out, calling serve (when given) about every
    // 10 ms meanwhile; false when it did not end in time, and the thread is then given up on.
    bool Stop(std::chrono::milliseconds timeout = kStopTimeout, const std::function<void()>& serve = {});
    bool Running() const;
    bool GivenUp() const;

    // Threads given up on that have not ended yet (in the whole process).
    static int StrayThreads();

private:
    struct State;

    MachineContext* context_;
    std::shared_ptr<State> state_;
    std::thread thread_;
    int simulatedHandle_ = 0;   // the poll's place in the context's simulated time (0: none)
};
