#pragma once
// Small modelling steps the per-machine fixture builders share: a shape wrapped in a clump of its own (what gets
// the tag and the transform), an empty anchor, and joints made of a turn followed by a move.
#include "core/base/ProfileRoutines.h"
#include "gfx/Clump.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace plat {
class Profile;
}

namespace sceneparts {

inline constexpr gfx::Vec3 kUpAxis{0, 1, 0};
inline constexpr gfx::Vec3 kZAxis{0, 0, 1};

// A clump of one vertex at its origin with the shape embedded; null when the shape cannot be read.
gfx::ClumpPtr Wrapped(const std::string& shape);
// A block of `size` centred on its origin, in `color` with the lighting of the cells' and set-ups' models.
gfx::ClumpPtr LitBlock(gfx::Vec3 size, gfx::Color color);
// A clump of one vertex at its origin: an anchor other models are placed by.
gfx::ClumpPtr Anchor();
// Turn by `degrees` about `axis`, then move to `at`.
gfx::Matrix TurnThenMove(gfx::Vec3 axis, float degrees, gfx::Vec3 at);
// Every part with the tag below `under` destroyed (never `under` itself).
void DestroyAllTagged(gfx::Clump* under, int tag);

// A real of the program INI as the cells and their set-up dialogs take it: the fallback where the key is missing or
// its text is no finite number ("nan" or "inf" in a hand-edited file, which would turn every pose and limit drawn
// from it to nonsense, shown and written back as such); 0 for another text that is no number.
double SettingReal(const plat::Profile& settings, std::string_view section, std::string_view key, double fallback);

// Where the program INI puts the fixture: "Graphic"/"ViseType", "ViseX" and "ViseY" (mm, here metres),
// "ViseAngle" (degrees) and the stock and spacer in metres.
struct FixturePlace {
    int type = 0;
    float x = 0, y = 0, angle = 0;
    ProfileVector stock{}, spacer{};
};
FixturePlace ReadFixturePlace(const std::filesystem::path& programIni);

}  // namespace sceneparts
