/*
 * Decodes BMP images held in memory or in a file into a Raster of RGBA pixels with row 0 at the
 * top. Decoding runs in order: headers, size limits, channel masks, palette, then pixels, and each
 * stage relies on the checks made before it. Uncompressed rows are measured against the file
 * before the image is allocated, while run-length data is checked piece by piece as it is read.
 * Failures in the decoder record an error code, fill in the caller's message if one was asked for,
 * and return no image.
 */
#include "gfx/Raster.h"

#include "gfx/Engine.h"
#include "gfx/InputFile.h"


namespace gfx {

// Negative sizes become 0, which gives an empty raster. The product is widened to size_t before
// multiplying.
Raster::Raster(int width, int height, Rgba fill)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
      pixels_(std::size_t(width_) * height_, fill)
{
}

namespace {

// Little-endian reads over the file's bytes. u16 and u32 do not check their range, so has() must
// cover it first; has() subtracts instead of adding, so a huge offset cannot wrap round and pass.
struct Reader {
    std::span<const std::uint8_t> b;
    bool has(std::size_t off, std::size_t n) const { return off <= b.size() && n <= b.size() - off; }
    std::uint32_t u16(std::size_t off) const { return b[off] | (b[off + 1] << 8); }
    std::uint32_t u32(std::size_t off) const { return u16(off) | (u16(off + 2) << 16); }
};

std::optional<Raster> fail(std::string* error, const char* why, int code = kErrorBadFile)
{
    if (error) *error = why;
    setLastError(code);
    return std::nullopt;
}

// Scales a masked channel to 8 bits.
std::uint8_t channel(std::uint32_t value, std::uint32_t mask)
{
    // An absent channel counts as full. This return also protects the loop below, which would
    // never end on a zero mask.
    if (mask == 0) return 255;
    int shift = 0;
    while (!(mask & 1u)) { mask >>= 1; ++shift; }
    std::uint32_t v = (value >> shift) & mask;
    // Adding half the mask rounds to nearest: in a 5-bit channel 31 becomes 255 and 16 becomes
    // (4080 + 15) / 31 = 132.
    return std::uint8_t(mask == 255 ? v : (v * 255 + mask / 2) / mask);
}

}  // namespace

std::optional<Raster> decodeBmp(std::span<const std::uint8_t> bytes, std::string* error)
{
    Reader rd{bytes};
    // 18 bytes cover the 14-byte file header and the size field that tells which info header
    // follows.
    if (!rd.has(0, 18) || bytes[0] != 'B' || bytes[1] != 'M') return fail(error, "not a BMP file");
    std::uint32_t dataOffset = rd.u32(10);
    std::uint32_t headerSize = rd.u32(14);
    std::int64_t width, height;
    std::uint32_t bpp, compression = 0, colorsUsed = 0;
    std::size_t paletteEntry = 4;
    // The short header has 16-bit sizes and 3-byte palette entries, with no compression field.
    if (headerSize == 12) {
        if (!rd.has(14, 12)) return fail(error, "truncated header");
        width = std::int16_t(rd.u16(18));
        height = std::int16_t(rd.u16(20));
        bpp = rd.u16(24);
        paletteEntry = 3;
    } else if (headerSize >= 40) {
        if (!rd.has(14, 40)) return fail(error, "truncated header");
        width = std::int32_t(rd.u32(18));
        height = std::int32_t(rd.u32(22));
        bpp = rd.u16(28);
        compression = rd.u32(30);
        colorsUsed = rd.u32(46);
    } else {
        return fail(error, "unknown header");
    }
    bool topDown = height < 0;
    // A negative height marks rows stored from the top down. The 64-bit type lets even the lowest
    // 32-bit value be negated.
    if (topDown) height = -height;
    // Both sides are bounded before they are multiplied for the pixel limit.
    if (width <= 0 || height <= 0 || width > kMaxBmpSide || height > kMaxBmpSide)
        return fail(error, "bad image size");
    if (width * height > kMaxBmpPixels) return fail(error, "image too large", kErrorOutOfMemory);

    std::uint32_t masks[4] = {0, 0, 0, 0};
    if (compression == 3 || compression == 6) {
        if (bpp != 16 && bpp != 32) return fail(error, "bit fields need 16 or 32 bits");
        std::size_t at = 14 + 40;
        std::size_t n = compression == 6 ? 4 : 3;
        if (headerSize >= 52) at = 14 + 40;  // the masks sit inside the longer headers at the same place
        if (!rd.has(at, 4 * n)) return fail(error, "truncated masks");
        for (std::size_t i = 0; i < n; ++i) masks[i] = rd.u32(at + 4 * i);
        // Longer headers carry an alpha mask of their own at byte 66, which is also where a fourth
        // mask would be read above.
        if (headerSize >= 56) {
            if (!rd.has(14 + 52, 4)) return fail(error, "truncated masks");
            masks[3] = rd.u32(14 + 52);
        }
    } else if (compression == 0 && bpp == 16) {
        // Five bits for each channel. The alpha mask stays 0, which the pixel loop takes as
        // opaque.
        masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F;
    } else if (compression == 0 && bpp == 32) {
        masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF;
    } else if (compression == 1 && bpp != 8) {
        return fail(error, "RLE8 needs 8 bits");
    } else if (compression == 2 && bpp != 4) {
        return fail(error, "RLE4 needs 4 bits");
    } else if (compression > 3 && compression != 6) {
        return fail(error, "unsupported compression");
    }

    std::vector<Rgba> palette;
    if (bpp <= 8) {
        if (bpp != 1 && bpp != 4 && bpp != 8) return fail(error, "unsupported bit count");
        // Zero means a full palette, 16 entries at 4 bits. The count is limited before it is
        // multiplied by the entry size.
        std::size_t count = colorsUsed ? colorsUsed : (1u << bpp);
        if (count > 256) return fail(error, "bad palette size");
        std::size_t at = 14 + headerSize;
        if (!rd.has(at, count * paletteEntry)) return fail(error, "truncated palette");
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* p = bytes.data() + at + i * paletteEntry;
            // Entries are stored blue, green, red.
            palette.push_back({p[2], p[1], p[0], 255});
        }
    } else if (bpp != 16 && bpp != 24 && bpp != 32) {
        return fail(error, "unsupported bit count");
    }
    // A palette may be shorter than the bit count allows, so an index past its end gives opaque
    // black.
    auto pal = [&](std::uint32_t index) { return index < palette.size() ? palette[index] : Rgba{0, 0, 0, 255}; };

    // Rows are padded to 4 bytes: 3 pixels of 24 bits make 72 bits, which take 12 bytes.
    std::size_t stride = ((std::size_t(width) * bpp + 31) / 32) * 4;
    if (dataOffset > bytes.size()) return fail(error, "pixel data outside the file");
    const bool rle = compression == 1 || compression == 2;
    // Checked before the image is allocated, so that a short file cannot make a large one.
    if (!rle && !rd.has(dataOffset, stride * std::size_t(height))) return fail(error, "truncated pixel data");
    if (rle && topDown) return fail(error, "compressed images are bottom-up");
    Raster out;
    try {
        out = Raster(static_cast<int>(width), static_cast<int>(height));
    } catch (const std::bad_alloc&) {
        return fail(error, "out of memory", kErrorOutOfMemory);
    }
    // Drops pixels outside the image, since compressed runs and skips may pass its edges. File
    // rows normally run from the bottom up, so in an image 10 high file row 0 lands on y = 9.
    auto put = [&](std::int64_t x, std::int64_t fileRow, Rgba c) {
        if (x < 0 || x >= width || fileRow < 0 || fileRow >= height) return;
        std::int64_t y = topDown ? fileRow : height - 1 - fileRow;
        out.setPixel(int(x), int(y), c);
    };

    if (rle) {
        std::size_t at = dataOffset;
        std::int64_t x = 0, row = 0;
        bool four = compression == 2;
        while (true) {
            // Data comes in byte pairs: a non-zero first byte is a repeat count, and a zero makes
            // the second byte an escape code or a literal count.
            if (!rd.has(at, 2)) return fail(error, "truncated RLE data");
            std::uint8_t n = bytes[at], v = bytes[at + 1];
            at += 2;
            if (n > 0) {
                // With 4 bits the two halves of the byte alternate, high half first: a count of 3
                // with 0x5A gives 5, 10, 5.
                for (int i = 0; i < n; ++i)
                    put(x++, row, pal(four ? ((i & 1) ? v & 15 : v >> 4) : v));
            } else if (v == 0) {
                x = 0; ++row;
            } else if (v == 1) {
                break;
            } else if (v == 2) {
                if (!rd.has(at, 2)) return fail(error, "truncated RLE data");
                // Moves ahead without drawing; the skipped pixels keep the fill the raster was
                // created with.
                x += bytes[at]; row += bytes[at + 1];
                at += 2;
            } else {
                // Here v counts pixels that follow literally, padded to an even number of bytes: 5
                // pixels of 4 bits fill 3 bytes, but `at` moves on by 4.
                std::size_t len = four ? (v + 1) / 2 : v;
                if (!rd.has(at, len)) return fail(error, "truncated RLE data");
                for (int i = 0; i < v; ++i) {
                    std::uint8_t byte = bytes[at + (four ? i / 2 : i)];
                    put(x++, row, pal(four ? ((i & 1) ? byte & 15 : byte >> 4) : byte));
                }
                at += (len + 1) & ~std::size_t(1);
            }
            // Once the rows are used up decoding succeeds even without an end marker; data that
            // runs out earlier is an error.
            if (row >= height) break;
        }
        return out;
    }

    for (std::int64_t row = 0; row < height; ++row) {
        const std::uint8_t* line = bytes.data() + dataOffset + row * stride;
        for (std::int64_t x = 0; x < width; ++x) {
            Rgba c;
            switch (bpp) {
            // The leftmost pixel sits in the highest bit, so x = 0 shifts by 7.
            case 1: c = pal((line[x / 8] >> (7 - x % 8)) & 1); break;
            case 4: c = pal((line[x / 2] >> ((x & 1) ? 0 : 4)) & 15); break;
            case 8: c = pal(line[x]); break;
            case 24: c = {line[3 * x + 2], line[3 * x + 1], line[3 * x], 255}; break;
            case 16: {
                std::uint32_t v = line[2 * x] | (line[2 * x + 1] << 8);
                c = {channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]),
                     masks[3] ? channel(v, masks[3]) : std::uint8_t(255)};
                break;
            }
            // Only 32 bits can reach this case, as other counts were refused above.
            default: {
                std::uint32_t v = line[4 * x] | (line[4 * x + 1] << 8) | (line[4 * x + 2] << 16) |
                                  (std::uint32_t(line[4 * x + 3]) << 24);
                c = {channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]),
                     masks[3] ? channel(v, masks[3]) : std::uint8_t(255)};
            }
            }
            put(x, row, c);
        }
    }
    return out;
}

std::optional<Raster> readBmpFile(const std::string& path, std::string* error)
{
    auto bytes = readInputFile(path, kMaxRasterFileBytes, error);
    if (!bytes) return std::nullopt;
    // The span only views `bytes`, which must stay alive until decoding ends; the raster holds
    // pixels of its own.
    return decodeBmp(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), error);
}

}  // namespace gfx
