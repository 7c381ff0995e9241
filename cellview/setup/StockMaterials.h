#pragma once
// The stock materials of the 3D verifier's set-up ("Verify"/"Material", 0 to 4) and the colour each gives the
// stock. Colour values are those of the settings: red in the low byte, then green and blue.
#include <array>

namespace stocksetup {

inline constexpr int kPlastic = 4;  // the one material whose colour the user chooses

struct StockMaterial {
    const char* name;
    int red, green, blue;
};

inline constexpr std::array<StockMaterial, 5> kStockMaterials{{
    {"Aluminum", 192, 192, 192},
    {"Steel", 128, 128, 128},
    {"Blue Wax", 0, 0, 255},
    {"Brass", 249, 210, 96},
    {"Plastic", 0, 0, 0},  // the user's colour
}};

constexpr int ColorValue(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }

// The colour value of a metal or wax; for plastic (and anything else) the user's colour.
constexpr int MaterialColor(int material, int userColor)
{
    if (material < 0 || material >= kPlastic) return userColor;
    const StockMaterial& m = kStockMaterials[std::size_t(material)];
    return ColorValue(m.red, m.green, m.blue);
}

}  // namespace stocksetup
