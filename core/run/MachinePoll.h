#pragma once
// MachinePoll: the core's half of the machine poll. Every 100 ms on the context's clock it reads the axis
// positions from the controller (UpdateMachinePosition), polls the switches (ResetLimitState) and publishes the
// changed positions to the position server. The simulated controller's moves complete only when their
// positions are read after their end, so a run needs this poll even where no window is open; the shell's
// position window does the rest of its pass (repainting, the 3D view, the I/O bars) on top of PollOnce.
//
//   MachinePoll poll(&context);
//   poll.Start();            // its own thread (on a context's simulated time: joins it, no thread)
//   ...
//   poll.Stop();             // waits at most 5 s for the thread to end

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct MachineContext;

class MachinePoll {
public:
    static constexpr std::chrono::milliseconds kPeriod{100};

    explicit MachinePoll(MachineContext* context);
    ~MachinePoll();
    MachinePoll(const MachinePoll&) = delete;
    MachinePoll& operator=(const MachinePoll&) = delete;

    // One pass: positions read, switches polled, changed positions published.
    void PollOnce();
    void Start();
    // Asks the thread to end and waits (really) up to the time-out; false when it did not end in time.
    bool Stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    bool Running() const;

private:
    void Body();

    MachineContext* context_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
    bool stopRequested_ = false;
    bool ended_ = true;
    int simulatedHandle_ = 0;   // the poll's place in the context's simulated time (0: none)
};
