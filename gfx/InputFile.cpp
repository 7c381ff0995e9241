/*
 * Reads a whole regular file into memory, refusing one larger than the caller's limit. Failures go
 * through one helper, which fills the optional message, sets the thread's last error and returns
 * an empty result.
 */
#include "gfx/InputFile.h"

#include "gfx/Engine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace gfx {

std::optional<std::string> readInputFile(const std::string& path, std::size_t maxBytes, std::string* error)
{
    auto fail = [&](const char* why, int code) -> std::optional<std::string> {
        if (error) *error = why;
        setLastError(code);
        return std::nullopt;
    };
    // Opened without blocking, so that a fifo with no writer does not hold the call.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail("cannot open file", kErrorFileNotFound);
    // Closes the descriptor on every return from here on.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    // Asks the open descriptor, not the path, so type and size describe the file that is then
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail("not a regular file", kErrorFileNotFound);
    if (std::size_t(st.st_size) > maxBytes) return fail("file too large", kErrorOutOfMemory);
    std::string bytes;
    try {
        bytes.resize(std::size_t(st.st_size));
    } catch (const std::bad_alloc&) {
        return fail("out of memory", kErrorOutOfMemory);
    }
    std::size_t got = 0;
    // One read may return less than asked, so the loop goes on until the size taken above is
    // reached.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot read file", kErrorFileNotFound);
        if (n == 0) break;  // shrank while read
        got += std::size_t(n);
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace gfx
