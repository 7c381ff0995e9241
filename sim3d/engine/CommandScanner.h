#pragma once
// Reads the fields of a command text the way the engine's formats ("%s %d %ld ...", "%s %f") read
// them: each field skips white space first; a field that cannot be read ends the scan, and the
// fields read so far count. Integers are signed 32-bit values (larger numbers are held to the
// range); reals must be finite numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim3d {

class CommandScanner {
public:
    explicit CommandScanner(std::string_view text) : text_(text) {}
    // The scanner keeps a view of the text: a temporary would be gone before it is read.
    explicit CommandScanner(std::string&&) = delete;

    std::optional<std::string> word();       // "%s": at most 255 characters are kept
    std::optional<std::int32_t> integer();   // "%d", "%ld"
    std::optional<float> real();             // "%f"
    // Fields read so far.
    int fields() const { return fields_; }
    // The text not read yet.
    std::string_view rest() const { return failed_ ? std::string_view() : text_.substr(pos_); }

private:
    void skipSpace();
    std::string_view text_;
    std::size_t pos_ = 0;
    int fields_ = 0;
    bool failed_ = false;
};

}  // namespace sim3d
