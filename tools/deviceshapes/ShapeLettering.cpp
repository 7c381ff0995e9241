// The stand-ins' lettering: one 5 x 7 dot font for the labels on controllers and machine panels and for the
// glyph shapes of the 3D lettering.
#include "tools/deviceshapes/DeviceShapes.h"

#include "gfx/BmpWriter.h"
#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace deviceshapes {

namespace {

using Dots = std::array<const char*, 7>;

// Dot patterns keyed by character, seven rows from top to bottom, each exactly five characters
// long with '#' for a lit dot. Both drawing loops read columns 0 to 4 without checking the length,
// so a shorter row would be read past its end. Letters are stored as capitals only. Of the
// printable ASCII characters that are not lower-case letters, only the space has no entry.
const std::map<char, Dots>& font()
{
    // Built on the first call and kept for the rest of the run, so the references that GlyphDots
    // hands out stay valid.
    static const std::map<char, Dots> f{
        {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
        {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
        {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
        {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
        {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
        {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"}},
        {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
        {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
        {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
        {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
        {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
        {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
        {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
        {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
        {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
        {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
        {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
        {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
        {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
        {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
        {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
        {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
        {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
        {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
        {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
        {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
        {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
        {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
        {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
        {',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}},
        {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
        {';', {"     ", " ##  ", " ##  ", "     ", " ##  ", "  #  ", " #   "}},
        {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
        {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
        {'=', {"     ", "     ", "#####", "     ", "#####", "     ", "     "}},
        {'_', {"     ", "     ", "     ", "     ", "     ", "     ", "#####"}},
        {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
        {'\\', {"#    ", "#    ", " #   ", "  #  ", "   # ", "    #", "    #"}},
        {'(', {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
        {')', {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
        {'[', {" ### ", " #   ", " #   ", " #   ", " #   ", " #   ", " ### "}},
        {']', {" ### ", "   # ", "   # ", "   # ", "   # ", "   # ", " ### "}},
        {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
        {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
        {'#', {" # # ", " # # ", "#####", " # # ", "#####", " # # ", " # # "}},
        {'*', {"     ", "# # #", " ### ", "#####", " ### ", "# # #", "     "}},
        {'\'', {"  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "}},
        {'"', {" # # ", " # # ", "     ", "     ", "     ", "     ", "     "}},
        {'<', {"   # ", "  #  ", " #   ", "#    ", " #   ", "  #  ", "   # "}},
        {'>', {" #   ", "  #  ", "   # ", "    #", "   # ", "  #  ", " #   "}},
        {'%', {"##  #", "##  #", "   # ", "  #  ", " #   ", "#  ##", "#  ##"}},
        {'&', {" ##  ", "#  # ", "# #  ", " #   ", "# # #", "#  # ", " ## #"}},
        {'$', {"  #  ", " ####", "# #  ", " ### ", "  # #", "#### ", "  #  "}},
        {'@', {" ### ", "#   #", "# ###", "# # #", "# ###", "#    ", " ####"}},
        {'^', {"  #  ", " # # ", "#   #", "     ", "     ", "     ", "     "}},
        {'~', {"     ", "     ", " #   ", "# # #", "   # ", "     ", "     "}},
        {'|', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'{', {"   ##", "  #  ", "  #  ", "##   ", "  #  ", "  #  ", "   ##"}},
        {'}', {"##   ", "  #  ", "  #  ", "   ##", "  #  ", "  #  ", "##   "}},
        {'`', {" #   ", "  #  ", "     ", "     ", "     ", "     ", "     "}},
    };
    return f;
}

}  // namespace

// Folds the character to upper case before the lookup, so 'a' and 'A' give the same dots. A
// character without an entry, the space included, gives a blank pattern rather than an error.
const std::array<const char*, 7>& GlyphDots(char c)
{
    // Static because it is returned by reference.
    static const Dots blank{"     ", "     ", "     ", "     ", "     ", "     ", "     "};
    // The cast matters where char is signed: toupper has undefined behaviour for negative values
    // other than EOF.
    const auto it = font().find(char(std::toupper(static_cast<unsigned char>(c))));
    return it == font().end() ? blank : it->second;
}

// Fills the picture with the back colour, then draws the text as one centred line, each font dot
// becoming a square of dot by dot pixels. Text that is too large is cut off at the edges, and
// empty text leaves the plain background. The result is that of the BMP writer.
bool WriteLabel(const std::string& path, int width, int height, ShapeRgb back, const std::string& text, int dot,
                ShapeRgb ink)
{
    std::vector<gfx::Color> pixels(std::size_t(width * height), gfx::Color{back.r, back.g, back.b});
    // Each character takes six dots, five columns and a gap, and the gap after the last one is
    // taken off. Two characters at dot 4 are 2 * 24 - 4 = 44 pixels wide, so in a picture 64 wide
    // they start at x = 10.
    const int w = int(text.size()) * 6 * dot - dot, h = 7 * dot;
    // Negative when the text is wider than the picture: four characters at dot 4 need 92 pixels,
    // so at width 64 x is -14 and both ends are cut.
    int x = (width - w) / 2;
    const int y = (height - h) / 2;
    for (char ch : text) {
        const Dots& dots = GlyphDots(ch);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c) {
                if (dots[std::size_t(r)][c] != '#') continue;
                // The bounds are clamped to the picture here and in the loop below, which keeps
                // the pixel index in range; a dot wholly outside gives an empty loop.
                for (int py = std::max(0, y + r * dot); py < std::min(height, y + (r + 1) * dot); ++py)
                    for (int px = std::max(0, x + c * dot); px < std::min(width, x + (c + 1) * dot); ++px)
                        pixels[std::size_t(py * width + px)] = {ink.r, ink.g, ink.b};
            }
        x += 6 * dot;
    }
    return gfx::writeBmp24(path, width, height, pixels);
}

namespace {

// One character of the lettering: a block for each lit dot, standing on its origin and facing +z; the
// lower-case letters are the capitals two rows lower. Flat glyphs are 2 mm deep, solid ones 12 mm.
constexpr float kDot = 0.007f;
// Five dot columns and a one-dot gap, 0.042 in all. WriteGlyphs records this same width for every
// character, the smaller lower-case ones included.
constexpr float kAdvance = 6 * kDot;

gfx::ClumpPtr glyph(char c, float depth)
{
    gfx::Modeller m;
    m.beginClump();
    // No block uses this vertex; it gives the clump of a blank character, such as the space, one
    // vertex instead of none.
    m.vertex({0, 0, 0});
    m.setSurface(0.6f, 0.6f, 0.2f);
    m.setColor(0.9f, 0.9f, 0.9f);
    const Dots& dots = GlyphDots(c);
    // Lower-case letters use the capitals' dots at three quarters of the size, 0.03675 high
    // instead of 0.049, and stand on the same base line at y = 0.
    const float scale = std::islower(static_cast<unsigned char>(c)) ? 0.75f : 1.0f;
    const float d = kDot * scale;
    for (int r = 0; r < 7; ++r)
        for (int col = 0; col < 5;) {
            // The loop header has no increment: col moves on by one over an unlit dot, or to the
            // end of the run after a block.
            if (dots[std::size_t(r)][col] != '#') {
                ++col;
                continue;
            }
            // A run of lit dots is one block.
            int end = col;
            while (end < 5 && dots[std::size_t(r)][end] == '#') ++end;
            // The middle of the run. For " ### " col is 1 and end is 4, so the centre lies 2.5
            // dots across and the block is 3 dots wide. Row 0 is centred 6.5 dots up and row 6
            // half a dot up, which puts the glyph's foot at y = 0.
            const gfx::Vec3 at{(float(col + end) / 2) * d, (6.5f - float(r)) * d, 0};
            m.translate(at);
            m.block({float(end - col) * d, d, depth});
            // Undoes the move above, so that the next block is placed from the glyph's origin and
            // not from this block.
            m.translate(-at);
            col = end;
        }
    return m.endClump();
}

}  // namespace

// Writes one shape file for each of the 95 printable ASCII codes into each of two subfolders,
// which differ only in glyph depth. It stops at the first failure and leaves the files already
// written in place.
bool WriteGlyphs(const std::string& folder)
{
    namespace fs = std::filesystem;
    for (const auto& [sub, depth] : {std::pair{"Text", 0.002f}, std::pair{"TextSolid", 0.012f}}) {
        const fs::path dir = fs::path(folder) / sub;
        std::error_code ec;
        // The error code overload does not throw, and ec is not examined: if the folder cannot be
        // made, opening the first file in it fails and the check after the write returns false.
        fs::create_directories(dir, ec);
        for (int code = 32; code <= 126; ++code) {
            gfx::ClumpPtr g = glyph(char(code), depth);
            if (!g) return false;
            char name[16];
            // Pads codes below 100 to three digits: 32 gives "032" and 126 gives "126".
            std::snprintf(name, sizeof name, code < 100 ? "0%d" : "%d", code);
            // The lettering reads a glyph's width as the seventh item of the file's third line.
            std::string text = gfx::formatShape(*g);
            char widthLine[96];
            std::snprintf(widthLine, sizeof widthLine, "# stand-in glyph %s\n# width of glyph %s is %.4f\n", name, name,
                          double(kAdvance));
            // Inserting after the first newline makes these the second and third lines. The third
            // reads "# width of glyph 065 is 0.0420" for 'A', where the number is the seventh item
            // counting the "#", so rewording that line would move the width.
            text.insert(text.find('\n') + 1, widthLine);
            // Binary mode keeps the line ends as written on every platform, and an existing file
            // is replaced.
            std::ofstream out(dir / (std::string(name) + ".RWX"), std::ios::binary | std::ios::trunc);
            out << text;
            if (!out) return false;
        }
    }
    return true;
}

}  // namespace deviceshapes
