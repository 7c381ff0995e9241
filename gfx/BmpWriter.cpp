/*
 * Builds the whole file in memory, a 54-byte header and then the rows from the bottom up in blue,
 * green, red order, and writes it in one go.
 */
#include "gfx/BmpWriter.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace gfx {

bool writeBmp24(const std::string& path, int width, int height, const std::vector<Color>& pixels)
{
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height)) return false;
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15 and takes 16.
    const int row = (width * 3 + 3) & ~3, size = 54 + row * height;
    std::vector<std::uint8_t> b(std::size_t(size), 0);
    auto put = [&](int at, std::uint32_t v, int n) {
        // Lowest byte first, whatever the machine's own byte order.
        for (int i = 0; i < n; ++i) b[std::size_t(at + i)] = std::uint8_t(v >> (8 * i));
    };
    auto byte = [](Real c) { return std::uint8_t(std::clamp(c, Real(0), Real(1)) * 255); };
    b[0] = 'B';
    b[1] = 'M';
    put(2, std::uint32_t(size), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, std::uint32_t(width), 4);
    put(22, std::uint32_t(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Color c = pixels[std::size_t(y * width + x)];
            std::uint8_t* px = b.data() + 54 + (height - 1 - y) * row + x * 3;
            px[0] = byte(c.b);
            px[1] = byte(c.g);
            px[2] = byte(c.r);
        }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    // A file that could not be opened also gives false, as the stream is already in a failed
    // state.
    return bool(out);
}

}  // namespace gfx
