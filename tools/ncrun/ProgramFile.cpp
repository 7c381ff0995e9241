/*
 * Puts a program's text behind one string view, taken from a private read-only mapping where the
 * file allows it and from a string otherwise. Open picks the source and the destructor gives the
 * mapping back, so the view is good only while the object lives.
 */
#include "tools/ncrun/ProgramFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

ProgramFile::~ProgramFile()
{
    if (mapped_) ::munmap(mapped_, mappedSize_);
}

bool ProgramFile::Open(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    // A folder opens, and reads as nothing: it is no program.
    if (known && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return false;
    }
    const bool regular = known && S_ISREG(info.st_mode);
    // mmap refuses a length of zero, so an empty file gets an empty view and still counts as
    // opened.
    if (regular && info.st_size == 0) {
        ::close(fd);
        text_ = {};
        return true;
    }
    if (regular) {
        void* p = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        // The mapping outlives the descriptor, and a failed mapping falls through to the stream
        // below.
        if (p != MAP_FAILED) {
            ::close(fd);
            mapped_ = p;
            mappedSize_ = static_cast<size_t>(info.st_size);
            // Read from start to end once: the kernel brings the pages in ahead of the reader.
            ::madvise(mapped_, mappedSize_, MADV_SEQUENTIAL);
            text_ = std::string_view(static_cast<const char*>(mapped_), mappedSize_);
            return true;
        }
    }
    ::close(fd);
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return false;
    read_ = s.str();
    text_ = read_;
    return true;
}
