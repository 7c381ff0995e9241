/*
 * Gives access to a PCI card through its sysfs folder. FindSysfsPciDevices picks folders by their
 * identifier files, and a SysfsPciFunction built on one opens nothing until MapBar is called.
 * MapBar maps one resource file and hands it out as a Window that owns the mapping, so the mapping
 * lasts as long as that Window.
 */
#include "driver/SysfsPciFunction.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class MappedWindow final : public kern::Window {
public:
    MappedWindow(void* base, std::size_t length) : base_(static_cast<volatile std::uint8_t*>(base)), length_(length) {}
    ~MappedWindow() override { ::munmap(const_cast<std::uint8_t*>(base_), length_); }

    std::size_t Length() const override { return length_; }

    // One aligned 32-bit access each: the card sees exactly the bus cycle the program asked for.
    bool Read32(std::size_t byteOffset, std::uint32_t& value) override
    {
        // The caller keeps byteOffset a multiple of 4 and the whole word inside Length(). Volatile
        // stops the compiler from merging or dropping accesses.
        value = *reinterpret_cast<volatile std::uint32_t*>(base_ + byteOffset);
        return true;
    }
    bool Write32(std::size_t byteOffset, std::uint32_t value) override
    {
        *reinterpret_cast<volatile std::uint32_t*>(base_ + byteOffset) = value;
        return true;
    }

private:
    volatile std::uint8_t* base_;
    std::size_t length_;
};

}  // namespace

SysfsPciFunction::SysfsPciFunction(std::string deviceFolder) : folder_(std::move(deviceFolder)) {}

std::string SysfsPciFunction::Identity() const
{
    char real[PATH_MAX];
    // Resolves symbolic links, so different paths to one card give one identity; the folder as
    // given serves when it cannot be resolved.
    if (::realpath(folder_.c_str(), real)) return real;
    return folder_;
}

std::unique_ptr<kern::Window> SysfsPciFunction::MapBar(int bar, kern::Status& status)
{
    // Set to failure first, so each early return below reports it; success replaces it only once
    // the window is mapped.
    status = kern::kStatusInsufficientResources;
    const std::string path = folder_ + "/resource" + std::to_string(bar);
    const int fd = ::open(path.c_str(), O_RDWR | O_SYNC | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // The file's size is the window's length, and mmap refuses a length of 0.
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        return nullptr;
    }
    const auto length = static_cast<std::size_t>(st.st_size);
    void* base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);   // the mapping keeps the window
    if (base == MAP_FAILED) return nullptr;
    status = kern::kStatusSuccess;
    return std::make_unique<MappedWindow>(base, length);
}

namespace {

// A sysfs identifier file holds "0x10b5\n"; anything else counts as no match.
long ReadHexFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::string text;
    if (!(in >> text)) return -1;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 16);
    // -1 equals no 16-bit identifier, so an unreadable or malformed file never matches.
    return (end && *end == '\0' && end != text.c_str()) ? value : -1;
}

}  // namespace

std::vector<std::string> FindSysfsPciDevices(const std::string& root, std::uint16_t vendor, std::uint16_t device)
{
    std::vector<std::string> found;
    std::error_code ec;
    // With the error code, a root that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        const auto& dir = entry.path();
        if (ReadHexFile(dir / "vendor") == vendor && ReadHexFile(dir / "device") == device)
            found.push_back(dir.string());
    }
    // Directory order is unspecified. Bus addresses are zero-padded, so sorting the text sorts the
    // slots: "0000:03:00.0" comes before "0000:0a:00.0".
    std::sort(found.begin(), found.end());
    return found;
}
