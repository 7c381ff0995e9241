#pragma once
// The host's numeric commands ("CNCSETPOS", "OUTPUT_DIGITAL", "INPUT_DIGITAL") read strictly: the
// command word, an index and up to 16 signed 32-bit integers, nothing else. The engine's scan stops
// at the first field it cannot read and leaves the rest 0, which would move a machine to zero or
// switch channels off on a garbled line; such lines are refused instead.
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

// None when the text has no index, a field that is no integer, a number outside 32 bits or more than
// 16 values.
std::optional<NumericCommand> ParseNumericCommand(std::string_view text);

}  // namespace sim3d
