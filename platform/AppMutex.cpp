/*
 * Holds a lock file open and locked for as long as the mutex is held, with fd_ as the only record
 * of that state. The query for other holders uses a descriptor of its own, because flock belongs
 * to the open file: two objects in one process exclude each other too.
 */
#include "platform/AppMutex.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

std::filesystem::path runtimeFolder()
{
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && dir[0] == '/')
        return dir;
    std::filesystem::path fallback = "/tmp/korvanta-" + std::to_string(::getuid());
    // Made private to the user; an existing folder is used as it is.
    ::mkdir(fallback.c_str(), 0700);
    return fallback;
}

namespace {
int openLockFile(const std::filesystem::path& path)
{
    // Close-on-exec keeps the lock out of programs started from here, which could otherwise hold
    // it after this process ends.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}
}  // namespace

AppMutex::AppMutex(std::string_view name, std::filesystem::path folder)
    : path_(std::move(folder) / (std::string(name) + ".lock"))
{
}

AppMutex::~AppMutex()
{
    unlock();
}

bool AppMutex::tryLock()
{
    openError_ = 0;
    if (fd_ >= 0)
        return true;
    const int fd = openLockFile(path_);
    if (fd < 0) {
        openError_ = errno;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Another holder is the normal refusal and leaves openError_ at 0.
        if (errno != EWOULDBLOCK)
            openError_ = errno;
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void AppMutex::unlock()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    // Makes a second unlock, such as the destructor's, do nothing.
    fd_ = -1;
}

bool AppMutex::heldElsewhere() const
{
    if (fd_ >= 0)
        return false;  // ours, so no one else's
    const int fd = openLockFile(path_);
    if (fd < 0)
        return false;
    bool held = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::flock(fd, LOCK_UN);
    else
        held = true;
    ::close(fd);
    return held;
}

}  // namespace plat
