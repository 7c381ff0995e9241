#pragma once
// Stops a run that goes on longer than its time in real time, as the operator's Stop would. ncrun runs the
// program on its own thread (nothing else would do anything but wait for it), so the time is watched from
// beside the run by a thread that only sleeps: it is woken when the run ends but not waited for, so a run's end
// never waits on another thread being scheduled. Where even the stop does not end the run within the grace
// time, the process ends with the time-out's message and status.

#include <chrono>
#include <memory>
#include <string>

struct MachineContext;

class RunWatchdog {
public:
    RunWatchdog(MachineContext* context, std::chrono::milliseconds timeout, std::string message,
                std::chrono::milliseconds grace = std::chrono::seconds(5));
    ~RunWatchdog();
    RunWatchdog(const RunWatchdog&) = delete;
    RunWatchdog& operator=(const RunWatchdog&) = delete;

    // The run is over: nothing is stopped from now on. True where the time-out stopped it.
    bool Finish();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
