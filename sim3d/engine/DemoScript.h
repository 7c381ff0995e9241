#pragma once
// The open demo script (".DMO"), read one line per tick; process-wide like the serial intake.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace sim3d {

class DemoScript {
public:
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    // The next line, at most 254 characters (a longer line comes in pieces), without its line end;
    // nothing at the end of the file.
    std::optional<std::string> readLine();
    void rewind();

    std::int64_t pauseDeadline = 0;   // milliseconds; lines wait until the clock reaches it
    bool loadingFromScript = false;   // set while a "LOADFILE" line of the script loads a layout

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace sim3d
