#pragma once
// Work run on the user-interface thread for a caller on any thread, which waits for it: the 3D scene belongs to
// the user-interface thread, and the run thread and the machine poll reach it through here. Opened on the
// user-interface thread; from that thread the work runs at once. Once closed (or before it is opened) the work is
// not run and the caller gets false, so no thread stays blocked on a window system that went away.
#include "platform/MessageChannel.h"

#include <atomic>
#include <functional>

class UiThreadCall {
public:
    UiThreadCall() = default;
    ~UiThreadCall();
    UiThreadCall(const UiThreadCall&) = delete;
    UiThreadCall& operator=(const UiThreadCall&) = delete;

    // On the user-interface thread. `wake` (from the waiting thread) has the user-interface thread call Pump().
    void Open(plat::MessageChannel& channel, std::function<void()> wake);
    void Close();
    bool IsOpen() const;

    bool Run(const std::function<void()>& work);
    // On the user-interface thread: runs the work waiting now.
    void Pump();

private:
    plat::MessageChannel* channel_ = nullptr;
    std::atomic<plat::ReceiverHandle> receiver_{plat::kNoReceiver};
};
