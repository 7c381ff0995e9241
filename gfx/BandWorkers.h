#pragma once
// Helper threads that share out a pass over the rows of an image (the read-back of a frame): the
// pass is cut into bands, and the helpers and the caller take bands until none is left. The
// helpers sleep between passes. When no helper can be started the caller does every band itself.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gfx {

class BandWorkers {
public:
    // Starts up to `helpers` threads (fewer when the system refuses more).
    explicit BandWorkers(int helpers);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    int helpers() const { return int(threads_.size()); }
    // Calls work(band) once for each band in [0, bands) and returns when every call has returned;
    // `work` must not throw.
    void run(int bands, const std::function<void(int)>& work);

private:
    void helperLoop();
    // Takes and does bands of the current pass until none is left; `lock` is held on entry and exit.
    void takeBands(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    const std::function<void(int)>* work_ = nullptr;
    int bands_ = 0, next_ = 0, unfinished_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace gfx
