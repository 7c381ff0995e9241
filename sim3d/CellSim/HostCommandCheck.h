#pragma once
// The host's numeric commands ("CNCSETPOS", "OUTPUT_DIGITAL", "INPUT_DIGITAL"): the command word, an
// index and up to 16 signed 32-bit integers; values not given are 0, and a 17th and later field is
// not read at all, as a controller that sends more channels than the cell has expects. A field among
// the first 16 that is not a whole number ("abc", "1.5", "5;") refuses the line: a scan that stopped
// there would take every value after it as 0 and move a machine to zero or switch channels off.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sim3d {

struct NumericCommand {
    int index = 0;
    std::array<std::int32_t, 16> values{};
    int count = 0;  // values given
};

// None when the text has no index, or the index or one of the first 16 values is no whole number or
// lies outside 32 bits.
std::optional<NumericCommand> ParseNumericCommand(std::string_view text);

}  // namespace sim3d
