/*
 * Builds small BMP files byte by byte in memory and checks what the decoder makes of them. One
 * helper writes a well-formed header, palette and pixel block, and the tests then overwrite single
 * header fields or change the length to get variants. Good files are judged by three corner
 * pixels, which reveals flipped rows or swapped channels, and bad ones must give no raster but a
 * non-empty error text. The last test writes such a file to a temporary folder, points the
 * process-wide shape path there and loads it through the texture cache, so it has to restore both
 * afterwards.
 */
#include "gfx/Raster.h"
#include "gfx/ShapePath.h"
#include "gfx/Texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace gfx;

namespace {

// Stores the low byte first, as BMP fields are laid out. It overwrites and never grows the vector,
// so `at + 1` must already be inside it.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    // The low half goes first: 100000 is 0x000186A0 and becomes A0 86 01 00.
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A BMP with a 40-byte header; `palette` entries are B, G, R, 0.
std::vector<std::uint8_t> bmp(int w, int h, int bpp, std::vector<std::uint8_t> pixels, std::vector<std::uint8_t> palette = {},
                              int compression = 0)
{
    std::vector<std::uint8_t> b(54 + palette.size());
    b[0] = 'B';
    b[1] = 'M';
    // Pixels start right after the palette, so two palette entries (8 bytes) give an offset of 62.
    put32(b, 10, std::uint32_t(54 + palette.size()));
    put32(b, 14, 40);
    put32(b, 18, std::uint32_t(w));
    put32(b, 22, std::uint32_t(h));
    put16(b, 26, 1);
    put16(b, 28, std::uint32_t(bpp));
    put32(b, 30, std::uint32_t(compression));
    put32(b, 46, std::uint32_t(palette.size() / 4));
    std::copy(palette.begin(), palette.end(), b.begin() + 54);
    b.insert(b.end(), pixels.begin(), pixels.end());
    // The file size field can only be filled once the pixels have been appended.
    put32(b, 2, std::uint32_t(b.size()));
    return b;
}

}  // namespace

TEST(Bmp, DecodesTheCommonLayouts)
{
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        Rgba topLeft, topRight, bottomLeft;
    };
    // 24 bits, 2 x 2, bottom row first, rows padded to 4 bytes.
    std::vector<std::uint8_t> px24 = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    auto topDown = bmp(2, 2, 24, px24);
    // A negative height marks rows stored top first. The same pixel bytes then read upside down
    // compared with the plain case: the red and green row moves from the bottom to the top.
    put32(topDown, 22, std::uint32_t(-2));
    std::vector<std::uint8_t> pal = {255, 0, 0, 0, 0, 0, 255, 0};  // 0 blue, 1 red
    // In the RLE8 data, {2, 1} is a run of two red pixels for the bottom row, {0, 0} ends the row,
    // {1, 0} and {1, 1} give blue and red above it, and {0, 1} ends the image. The 32-bit pixel
    // has a fourth byte of 0 and must still come out opaque.
    const Case cases[] = {
        {"24 bits", bmp(2, 2, 24, px24), blue, white, red},
        {"24 bits top-down", topDown, red, green, blue},
        {"8 bits", bmp(2, 2, 8, {1, 0, 0, 0, 0, 1, 0, 0}, pal), blue, red, red},
        {"4 bits", bmp(2, 1, 4, {0x10, 0, 0, 0}, pal), red, blue, red},
        {"1 bit", bmp(3, 1, 1, {0x80, 0, 0, 0}, pal), red, blue, red},
        {"32 bits", bmp(1, 1, 32, {0, 255, 0, 0}), green, green, green},
        {"RLE8", bmp(2, 2, 8, {2, 1, 0, 0, 1, 0, 1, 1, 0, 1}, pal, 1), blue, red, red},
    };
    for (const auto& c : cases) {
        std::string error;
        auto r = decodeBmp(c.file, &error);
        ASSERT_TRUE(r) << c.name << ": " << error;
        EXPECT_EQ(r->pixel(0, 0), c.topLeft) << c.name;
        EXPECT_EQ(r->pixel(r->width() - 1, 0), c.topRight) << c.name;
        EXPECT_EQ(r->pixel(0, r->height() - 1), c.bottomLeft) << c.name;
    }
}

TEST(Bmp, MalformedFilesAreRefused)
{
    auto good = bmp(2, 2, 24, std::vector<std::uint8_t>(16, 0));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
    };
    auto truncated = good;
    // The whole file has 54 + 16 = 70 bytes, so 6 of the 16 pixel bytes remain.
    truncated.resize(60);
    auto huge = good;
    put32(huge, 18, 100000);
    auto zero = good;
    put32(zero, 22, 0);
    auto badBpp = good;
    put16(badBpp, 28, 7);
    auto offset = good;
    put32(offset, 10, 1u << 30);
    auto hugePalette = bmp(1, 1, 8, {0, 0, 0, 0});
    put32(hugePalette, 46, 100000);
    auto rleRunaway = bmp(2, 2, 8, {2, 0}, {0, 0, 0, 0}, 1);  // no end marker
    // A 56-byte header that declares an alpha mask, cut off before it.
    auto alphaCut = bmp(1, 1, 32, {}, {}, 3);
    put32(alphaCut, 14, 56);
    // This lengthens the 54 bytes to 66 with zeros: the red, green and blue masks at 54 to 65
    // exist, while the alpha mask at 66 to 69 does not.
    alphaCut.resize(14 + 52);
    // More pixels than an image may have, in a file small enough to pass the side limits.
    auto manyPixels = bmp(kMaxBmpSide, kMaxBmpSide, 8, {0, 4}, {0, 0, 0, 0}, 1);
    const Case cases[] = {
        {"empty", {}},
        {"not BM", {'X', 'Y', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"truncated pixels", truncated},
        {"huge width", huge},
        {"zero height", zero},
        {"bit count", badBpp},
        {"pixel offset", offset},
        {"palette size", hugePalette},
        {"RLE without end", rleRunaway},
        {"alpha mask cut off", alphaCut},
        {"too many pixels", manyPixels},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(decodeBmp(c.file, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(Texture, LoadedByNameIgnoringCaseAndShared)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("wkav-gfx-tex-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Textures" / "Backdrop");
    auto file = bmp(1, 1, 24, {10, 20, 30, 0});
    std::ofstream(dir / "Textures" / "Backdrop" / "Sky.BMP", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    std::string saved = shapePath().get();
    shapePath().set(dir.string(), ShapePath::Mode::Replace);
    // Textures are cached across the process, so an entry from an earlier test must not answer for
    // the file just written.
    Texture::clearCache();
    auto a = Texture::load("Textures\\Backdrop\\" + std::string("sky.bmp"));
    auto b = Texture::load("TEXTURES\\BACKDROP\\SKY.BMP");
    ASSERT_TRUE(a);
    // Comparing the pointers shows that both spellings reach one shared texture, not two equal
    // copies.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->raster().pixel(0, 0), (Rgba{30, 20, 10, 255}));
    EXPECT_EQ(Texture::load("Textures\\Backdrop\\none.bmp"), nullptr);
    shapePath().set(saved, ShapePath::Mode::Replace);
    Texture::clearCache();
    fs::remove_all(dir);
}
