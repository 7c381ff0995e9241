#pragma once
// What the host receives and sends, each line printed on the standard output and appended to the log
// file at once (flushed), so that a reader of the file sees every line as soon as it happened:
//   "< " a reply or LINEMSG text of the control, as it came;
//   "> " a line the host sent the control;
//   "! " a notification of the control, in words ("object 3 created");
//   "# " a note of the host (opening, the serial line, the end of a script).
#include <cstdio>
#include <string>
#include <string_view>

class HostLog {
public:
    // A log file that cannot be opened leaves the printing; ok() then says false.
    explicit HostLog(const std::string& file);
    ~HostLog();
    HostLog(const HostLog&) = delete;
    HostLog& operator=(const HostLog&) = delete;

    bool ok() const { return ok_; }
    void received(std::string_view text) { line("< ", text); }
    void sent(std::string_view text) { line("> ", text); }
    void notice(std::string_view text) { line("! ", text); }
    void note(std::string_view text) { line("# ", text); }

private:
    void line(std::string_view prefix, std::string_view text);

    std::FILE* file_ = nullptr;
    bool ok_ = true;
};
