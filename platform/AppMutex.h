#pragma once
// The cross-process application mutex: one running control program at a time, and the
// configuration program refuses to run while a control program holds it.
//
// An advisory lock (flock) on "<name>.lock" in the user's runtime folder. The lock goes with
// the process: a crashed program never leaves it held. Taking it never waits, so a second
// program learns at once that the first is running.
//
//   plat::AppMutex m;                 // "WKAVStepAppMutex" in runtimeFolder()
//   if (!m.tryLock()) { ...already running...; return; }

#include <filesystem>
#include <string>
#include <string_view>

namespace plat {

inline constexpr std::string_view kAppMutexName = "WKAVStepAppMutex";

// $XDG_RUNTIME_DIR when set to an absolute path, else /tmp/korvanta-<uid> (created, mode 0700).
std::filesystem::path runtimeFolder();

class AppMutex {
public:
    explicit AppMutex(std::string_view name = kAppMutexName, std::filesystem::path folder = runtimeFolder());
    ~AppMutex();
    AppMutex(const AppMutex&) = delete;
    AppMutex& operator=(const AppMutex&) = delete;

    // Takes the lock without waiting; true when this object holds it (also when it already
    // did). False when another holder has it or the lock file cannot be opened (openError()
    // then tells why).
    bool tryLock();
    // The system's error number when the last tryLock could not open or lock the lock file for
    // another reason than another holder; 0 otherwise.
    int openError() const { return openError_; }
    void unlock();
    bool isHeld() const { return fd_ >= 0; }

    // True when some other holder (this process or another) has the lock now; never waits
    // and never keeps the lock.
    bool heldElsewhere() const;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;  // open and locked while held
    int openError_ = 0;
};

}  // namespace plat
