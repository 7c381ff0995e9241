// texturegen: writes the 3D control's stand-in textures, drawn here from simple rules (no picture is copied
// from anywhere): texturegen FOLDER writes FOLDER/Textures/<Floor|Wall|Land|Backdrop>/<name>.bmp.
//
// Floors, walls and land repeat once a metre (their texture coordinates count metres), so each of those
// pictures is one square metre of its surface; a backdrop is drawn at its own size behind the scene.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb mix(Rgb a, Rgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(Rgb c, double f)
{
    return {c.r * f, c.g * f, c.b * f};
}

// A repeatable pseudo-random number in [0, 1) for a cell of a grid (and a seed).
double hash(int x, int y, int seed)
{
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xFFFFFF) / double(0x1000000);
}

// Smooth value noise that wraps around a period of cells, so that a picture repeats without a seam.
double noise(double x, double y, int period, int seed)
{
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    auto at = [&](int i, int j) { return hash(((i % period) + period) % period, ((j % period) + period) % period, seed); };
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    const double u = smooth(fx), v = smooth(fy);
    return (a * (1 - u) + b * u) * (1 - v) + (c * (1 - u) + d * u) * v;
}

// Noise of a few octaves over a picture of the given size that repeats across its edges.
double fractal(int px, int py, int size, int cells, int seed)
{
    double sum = 0, weight = 0, amp = 1;
    for (int octave = 0; octave < 4; ++octave) {
        const int n = cells << octave;
        sum += amp * noise(double(px) * n / size, double(py) * n / size, n, seed + octave);
        weight += amp;
        amp *= 0.5;
    }
    return sum / weight;
}

bool writeBmp(const std::filesystem::path& file, int width, int height, const std::function<Rgb(int, int)>& pixel)
{
    std::filesystem::create_directories(file.parent_path());
    const int rowBytes = (width * 3 + 3) & ~3;
    const std::uint32_t dataSize = std::uint32_t(rowBytes) * std::uint32_t(height);
    std::vector<std::uint8_t> out(54 + dataSize, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, std::uint32_t(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(width));
    put32(22, std::uint32_t(height));
    out[26] = 1;
    out[28] = 24;
    put32(34, dataSize);
    put32(38, 2835);  // 72 dots an inch
    put32(42, 2835);
    auto byte = [](double v) { return std::uint8_t(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
    for (int y = 0; y < height; ++y) {
        // Rows are stored from the bottom up.
        std::uint8_t* row = out.data() + 54 + std::size_t(height - 1 - y) * std::size_t(rowBytes);
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            row[3 * x] = byte(c.b);
            row[3 * x + 1] = byte(c.g);
            row[3 * x + 2] = byte(c.r);
        }
    }
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return bool(f);
}

constexpr int kSide = 256;  // one metre of a surface

// Oak boards 12.5 cm wide with a grain along them and staggered joints.
Rgb oak(int x, int y)
{
    const int board = x / 32, along = (y + int(hash(board, 0, 1) * kSide)) % kSide;
    const Rgb light{0.72, 0.52, 0.32}, dark{0.50, 0.33, 0.18};
    const double tone = 0.85 + 0.3 * hash(board, along / 128, 2);
    const double grain = 0.5 + 0.5 * std::sin(x * 0.9 + 6.0 * fractal(x, y, kSide, 2, 3 + board));
    Rgb c = scale(mix(dark, light, 0.35 + 0.5 * grain), tone);
    if (x % 32 == 0 || along % 128 == 0) c = scale(c, 0.45);  // the gaps between boards
    return c;
}

// Grey floor tiles of 25 cm with light joints.
Rgb tiles(int x, int y)
{
    if (x % 64 < 2 || y % 64 < 2) return {0.82, 0.82, 0.80};
    const double shade = 0.50 + 0.08 * hash(x / 64, y / 64, 4) + 0.06 * fractal(x, y, kSide, 8, 5);
    return {shade, shade, shade * 1.02};
}

// Red bricks of 25 x 6.25 cm in mortar, each row shifted by half a brick.
Rgb brick(int x, int y)
{
    const int row = y / 16;
    const int shifted = (x + (row % 2) * 32) % kSide;
    if (y % 16 < 2 || shifted % 64 < 2) return {0.78, 0.76, 0.70};
    const double tone = 0.8 + 0.3 * hash(shifted / 64, row, 6);
    const double grit = 0.9 + 0.2 * fractal(x, y, kSide, 16, 7);
    return scale(Rgb{0.62, 0.25, 0.17}, tone * grit);
}

// Pale plaster with a faint texture.
Rgb plaster(int x, int y)
{
    const double f = 0.92 + 0.08 * fractal(x, y, kSide, 8, 8);
    return scale(Rgb{0.93, 0.90, 0.82}, f);
}

// Short grass.
Rgb grass(int x, int y)
{
    const double f = fractal(x, y, kSide, 16, 9);
    return mix(Rgb{0.20, 0.40, 0.12}, Rgb{0.45, 0.62, 0.22}, f);
}

constexpr int kBackWidth = 1280, kBackHeight = 768;

// A daylight sky with a few clouds over a distant line of hills.
Rgb sky(int x, int y)
{
    const double t = double(y) / kBackHeight;
    Rgb c = mix(Rgb{0.22, 0.42, 0.75}, Rgb{0.75, 0.85, 0.95}, t * 1.3);
    const double cloud = fractal(x, y * 3, kBackWidth, 6, 10);
    if (t < 0.7) c = mix(c, Rgb{0.97, 0.97, 0.98}, (cloud - 0.55) * 3.5 * (0.7 - t));
    const double hill = 0.82 - 0.06 * fractal(x, 0, kBackWidth, 5, 11);
    if (t > hill) c = mix(Rgb{0.38, 0.50, 0.36}, Rgb{0.25, 0.36, 0.22}, (t - hill) * 4);
    return c;
}

// An evening sky, orange below and deep blue above.
Rgb dusk(int x, int y)
{
    const double t = double(y) / kBackHeight;
    Rgb c = mix(Rgb{0.10, 0.12, 0.35}, Rgb{0.95, 0.55, 0.25}, t * t * 1.2);
    const double hill = 0.86 - 0.05 * fractal(x, 0, kBackWidth, 4, 12);
    if (t > hill) c = Rgb{0.12, 0.10, 0.14};
    return c;
}

struct Picture {
    const char* folder;
    const char* name;
    int width, height;
    Rgb (*draw)(int, int);
};

constexpr Picture kPictures[] = {
    {"Floor", "Oak.bmp", kSide, kSide, oak},
    {"Floor", "Tiles.bmp", kSide, kSide, tiles},
    {"Wall", "Brick.bmp", kSide, kSide, brick},
    {"Wall", "Plaster.bmp", kSide, kSide, plaster},
    {"Land", "Grass.bmp", kSide, kSide, grass},
    {"Backdrop", "Sky.bmp", kBackWidth, kBackHeight, sky},
    {"Backdrop", "Dusk.bmp", kBackWidth, kBackHeight, dusk},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: texturegen FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path root = std::filesystem::path(argv[1]) / "Textures";
    for (const Picture& p : kPictures) {
        if (!writeBmp(root / p.folder / p.name, p.width, p.height, p.draw)) {
            std::fprintf(stderr, "texturegen: cannot write %s/%s\n", p.folder, p.name);
            return 1;
        }
    }
    return 0;
}
