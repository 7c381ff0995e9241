#pragma once
// The NC program ncrun runs, read once and held for the run. A regular file is mapped rather than read: its
// pages come from the file cache as the engine reaches them, with no buffer of megabytes cleared and filled
// before a run starts. Anything else (a pipe, a device) is read into memory.

#include <string>
#include <string_view>

class ProgramFile {
public:
    ProgramFile() = default;
    ~ProgramFile();
    ProgramFile(const ProgramFile&) = delete;
    ProgramFile& operator=(const ProgramFile&) = delete;

    // False when the file cannot be opened or read.
    bool Open(const std::string& path);
    std::string_view Text() const { return text_; }

private:
    void* mapped_ = nullptr;
    size_t mappedSize_ = 0;
    std::string read_;   // the text of a file that could not be mapped
    std::string_view text_;
};
