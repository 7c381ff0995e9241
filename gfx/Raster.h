#pragma once
// An RGBA image, 8 bits a channel, row 0 at the top. Rasters are read from BMP files (backdrops,
// textures, sprites) and hold the image a camera draws into.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gfx {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend constexpr bool operator==(Rgba, Rgba) = default;
};

class Raster {
public:
    Raster() = default;
    Raster(int width, int height, Rgba fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    Rgba pixel(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }
    void setPixel(int x, int y, Rgba c) { pixels_[std::size_t(y) * width_ + x] = c; }
    const std::vector<Rgba>& pixels() const { return pixels_; }
    std::vector<Rgba>& pixels() { return pixels_; }

private:
    int width_ = 0, height_ = 0;
    std::vector<Rgba> pixels_;
};

// The largest width or height a BMP may declare, and the most pixels; larger images are refused
// rather than allocated.
inline constexpr int kMaxBmpSide = 16384;
inline constexpr long long kMaxBmpPixels = 1LL << 26;

// Decodes a Windows BMP (1, 4, 8, 16, 24 and 32 bits, uncompressed, bit fields, RLE4 and RLE8).
// Malformed data gives null and a reason in *error.
std::optional<Raster> decodeBmp(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
// Reads regular files of up to kMaxRasterFileBytes only (see InputFile.h).
std::optional<Raster> readBmpFile(const std::string& path, std::string* error = nullptr);

}  // namespace gfx
