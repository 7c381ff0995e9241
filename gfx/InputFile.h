#pragma once
// Whole files named by outside input (shape and raster files named in layouts and shapes): only
// regular files are read, and only up to a size, so that a name such as "/dev/zero" or a fifo can
// neither hang the program nor fill its memory.
#include <cstddef>
#include <optional>
#include <string>

namespace gfx {

inline constexpr std::size_t kMaxShapeFileBytes = std::size_t(64) << 20;
inline constexpr std::size_t kMaxRasterFileBytes = std::size_t(256) << 20;

// The file's bytes; none (and a reason in *error, the last error recorded) when it is missing,
// not a regular file, larger than maxBytes or cannot be read.
std::optional<std::string> readInputFile(const std::string& path, std::size_t maxBytes, std::string* error = nullptr);

}  // namespace gfx
