#pragma once
// CJogMonitor: watches the jog dialog's button-state word every 10 ms while jogging is enabled and turns its
// changes into JogAction records (press, repeat, release) on a queue that the dialog's thread empties.
// Buttons 0 to 13 repeat every 150 ms while held; buttons 14 to 24 only report press and release; other bits
// mean nothing.
//
//   CJogMonitor monitor;                          // the thread runs until the application's exit event
//   monitor.SetMonitoring(&dialogButtons, true);  // polling starts
//   int button; while (int code = monitor.PopAction(&button)) ...
//   monitor.SetMonitoring(&dialogButtons, false); // after this the monitor never reads the dialog again

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Clock.h"
#include "platform/Event.h"

enum JogActionCode : std::int32_t { JogPress = 1, JogRepeat = 2, JogRelease = 3 };

struct JogAction {
    std::int32_t action = 0;  // JogActionCode
    std::int32_t button = 0;
    bool operator==(const JogAction&) const = default;
};

// The watched record: bit n of the state is button n held down. Read on the monitor's thread.
class JogButtonSource {
public:
    virtual ~JogButtonSource() = default;
    virtual std::uint32_t JogButtonState() = 0;
};

class CJogMonitor {
public:
    static constexpr std::uint32_t kRepeatMask = 0x3FFF;  // buttons 0 to 13
    static constexpr plat::Duration kPollInterval = std::chrono::milliseconds(10);
    static constexpr plat::Duration kRepeatInterval = std::chrono::milliseconds(150);

    // The thread starts at once and ends with the exit event (by default the application's) or the object.
    explicit CJogMonitor(plat::Clock& clock = plat::SystemClock::instance(),
                         std::shared_ptr<plat::Event> exitEvent = nullptr);
    ~CJogMonitor();
    CJogMonitor(const CJogMonitor&) = delete;
    CJogMonitor& operator=(const CJogMonitor&) = delete;

    // Stores the record and switches polling; 0 when on/off did not change, else 1. Switching off returns only
    // after the pass in progress has ended: the record may be destroyed right after.
    int SetMonitoring(JogButtonSource* record, bool on);
    // The oldest action's code with its button in *button, removed (Pop) or kept (Peek); 0 when none is queued.
    int PopAction(int* button);
    int PeekAction(int* button);
    // 1 while an action is queued or a repeatable button is held.
    int IsJogging();
    void ClearQueue();

    // Polling passes done so far (tests wait on it to step the clock).
    std::uint64_t Passes() const { return passes_.load(); }

private:
    void Body();
    void Pass();
    void Queue(std::int32_t action, std::int32_t button);  // queueMutex_ held

    plat::Clock& clock_;
    std::shared_ptr<plat::Event> exit_;
    plat::Event quit_{plat::Event::Reset::Manual};
    plat::Event wake_{plat::Event::Reset::Manual};

    // Held for a whole pass and by SetMonitoring, so a pass never reads a record that is being withdrawn.
    std::mutex passMutex_;
    JogButtonSource* record_ = nullptr;
    bool monitoring_ = false;
    std::uint32_t last_ = 0;
    int repeating_ = -1;
    plat::TimePoint nextRepeat_{};

    std::mutex queueMutex_;
    std::deque<JogAction> queue_;
    std::atomic<std::uint64_t> passes_{0};
    std::thread thread_;
};
