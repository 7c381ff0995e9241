#pragma once
// CRunThread: the thread that runs programs. One per process, created on the first run and kept (idle between
// runs) until the process ends. Its loop, per run:
//   - while the run is paused (flag 0x4000000) it sleeps 250 ms;
//   - otherwise one engine step (ExecuteRunStep); then a 10 ms sleep when the pipeline has no room (no other
//     pause: verifications and estimates run flat out); Ctrl+Space held stops the run (stop code 2);
//   - when the step ends the run: the message bar is told (1239), which ends the run on the user-interface
//     thread (EndProgramRun). Where nothing ends it there (no message bar, no window at all), the run thread
//     ends it itself, so a run always ends. It then waits until the end is complete and goes idle.
// Sleeps go through the context's clock. On a context's simulated time (core/context/SimulatedTime.h) the run
// thread moves the time itself in place of each sleep, and also when a step found nothing to do while the
// machine moves: the poll and the controller's service work due meanwhile run on it at their moments.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct MachineContext;

// How a run ends, handed over with each run by the run control (core/run/RunControl.h), which stands above the
// thread: the thread follows the run control's bookkeeping of its runs and, where nothing else ended a run, ends it
// with the run control's own end (EndProgramRun). The thread knows the run control by this alone.
struct RunEnding {
    uint64_t (*openRun)() = nullptr;              // the number of the run begun last
    bool (*endStarted)(uint64_t run) = nullptr;   // the end of run n has started
    bool (*ended)(uint64_t run) = nullptr;        // the end of run n is complete
    void (*end)(MachineContext* context) = nullptr;
};

class CRunThread {
public:
    CRunThread() = default;
    // Ends the thread; a run still going is stopped first.
    ~CRunThread();
    CRunThread(const CRunThread&) = delete;
    CRunThread& operator=(const CRunThread&) = delete;

    // Hands a run of the context to the thread (created on the first run). A run handed over while the thread
    // is still ending the one before (a run started by the end of another) starts once that end is complete.
    void Start(MachineContext* context, const RunEnding& ending);
    // The context of the run in progress (null between runs).
    MachineContext* Context() const;
    // A run was started and has not completely ended yet.
    bool Busy() const;
    // Waits (really) until no run is in progress; false on time-out. For tests and tools.
    bool WaitIdle(std::chrono::milliseconds timeout);
    // On: a run handed over goes on the thread that hands it over, and Start returns once it has ended (with
    // the runs its end started). For a headless tool whose own thread would only wait: no hand-over between two
    // threads, which costs most where the machine is loaded. Set between runs.
    void SetRunOnCaller(bool onCaller);

private:
    void Body();
    // Takes the run handed over and runs it to its end; false where none was handed over.
    bool RunPending();
    void RunLoop(MachineContext* context, const RunEnding& ending);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
    MachineContext* current_ = nullptr;   // the run in progress
    MachineContext* pending_ = nullptr;   // handed over, not yet taken
    RunEnding pendingEnding_;             // how the run handed over ends
    bool exit_ = false;
    bool onCaller_ = false;               // SetRunOnCaller
    bool callerRunning_ = false;          // a caller's Start is running runs
};

// The process's run thread.
CRunThread& RunThread();
